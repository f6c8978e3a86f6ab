#pragma once
// The in-level interface: canvases, dialog screens (LockScreens shows them, with their sounds, the
// game-over freeze and the level-time recording), pause and resume, driving prompts, door buttons,
// the leave-the-level buttons, rating and links, and the two rewarded-video offers (extra time when
// the timer runs out, a continue after a video).
//
// A level ends once, on the first end screen shown (level complete, last level complete, time's up,
// game over); the end is recorded in the level's LevelEnd, kept by the sequencer. From then on
// that screen stays until one of its buttons leaves the level: no other screen but the rate-us
// prompt is shown, pause does nothing, the door buttons are gone and no offer or reward changes
// the outcome. Once a button has asked to leave the level (restart, menu,
// next level), the scene is about to be replaced and no further button does anything.
//
// It is also what the level's rules ask of the screens (LevelScreens): the builder hands it to
// them, so they never look it up.
//
// Sections: lifecycle, screens, level end, what the rules ask, pause, leaving, prompts, train and
// camera, rating and links, rewarded-video offers, scene data.
//
// OpenTrainDoor, CloseTrainDoor and ChangeCamera are the train's door and camera calls; they are
// defined in LevelsUIManagerTrain.cpp, next to the train they drive.

#include <string>
#include <vector>

#include "ads/RewardedVideoHandler.h"
#include "level_ui/ScreenName.h"
#include "levels/LevelEnd.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/ui/Ui.h"
#include "run/Singleton.h"
#include "train/LevelScreens.h"

namespace cl {

class ObjectiveManager;
class Timer;
class LevelsController;

class LevelsUIManager : public Singleton<LevelsUIManager, LevelScreens> {
public:
    std::string_view TypeName() const override { return "LevelsUIManager"; }

    // --- Lifecycle ------------------------------------------------------------------------------
    // MakeSingleton() (newest wins), then preloads the level's rewarded video.
    void Awake() override;
    // Hides the turn prompt and subscribes to finished-video reports.
    void OnEnable() override;
    // Ends the finished-video subscription.
    void OnDisable() override;
    // ChangeCamera().
    void Start() override;

    // --- Screens --------------------------------------------------------------------------------
    // Shows every entry named _screenName; with shouldHideOtherScreens every other entry is
    // hidden, otherwise left as it is. Then PlayScreenSounds(_screenName). An end screen ends the
    // level. After the level has ended only the rate-us prompt is still shown; after a button
    // asked to leave the level nothing is.
    void LockScreens(ScreenName _screenName, bool shouldHideOtherScreens);
    // Level complete: its sound and the level time recorded; time's up: the fail sound; game
    // over: time scale 0 and the fail sound; others: nothing. Every end screen shows the level's
    // best time; only a completion records one.
    void PlayScreenSounds(ScreenName _screenName);
    // Hides every entry of that screen; no sound, no change of time scale.
    void DeactiveScreen(ScreenName _screenName);
    // The object of the first entry of that screen, or nullptr.
    [[nodiscard]] GameObject* getScreenObject(ScreenName _uiName) const;
    // getScreenObject of every screen, indexed by ScreenName, in one pass over Screens: for a
    // caller that looks at every screen each frame.
    static constexpr int kScreenCount = kScreenNameCount;
    void GetScreenObjects(GameObject* (&objects)[kScreenCount]) const;
    // Activates or deactivates every canvas and then the manager's own object (which ends the
    // finished-video subscription until it is active again).
    void EnableCanvases(bool shouldEnable);

    // --- Level end ------------------------------------------------------------------------------
    // The end screen the level ended on, or none while it is played.
    // Both read the level's end (LevelEnd, kept by the sequencer).
    [[nodiscard]] ScreenName endScreen() const;
    [[nodiscard]] bool hasLevelEnded() const override { return End().ended(); }
    // Whether a button has asked to leave the level (restart, main menu, next level).
    [[nodiscard]] bool isLeaving() const { return leaving_; }
    // Whether a screen that takes the whole interface is up (a dialog screen or the level's
    // objective card) or the level has ended or is being left. The driving and camera controls
    // act only when none of these holds, by key or by pointer.
    [[nodiscard]] bool BlocksDrivingInput() const override;
    // Whether a dialog screen is up or the level has ended or is being left: the pause key
    // acts only when none of these holds (the objective card does not stop it).
    [[nodiscard]] bool ScreenIsUp() const;
    // Puts the objective card aside while a screen is up, so the screen is never under it.
    void LateUpdate() override;
    // Whether the widget is one of the driving controls: under PlayerUI (speed, brake, turn),
    // the door buttons or the camera button.
    [[nodiscard]] bool IsDrivingControl(const GameObject& widget) const;
    // The interface's input gate: queued input reaches a driving control only while
    // BlocksDrivingInput() is false when it is delivered.
    static bool AdmitsInput(const Component& widget);

    // --- What the rules ask (LevelScreens) ------------------------------------------------------
    // Completed: the level-complete screen, the others left as they are (a rate-us prompt stays
    // beside it); last completed: its screen alone; time's up: its screen alone; game over: its
    // screen over the others and the reason, unless the level has already ended.
    void EndLevel(LevelOutcome outcome, std::string_view reason = {}) override;
    void OfferMoreTime() override { ShowTimeRewardedVideoScreen(); }
    void AskForRating() override { LockScreens(ScreenName::RateUsScreen, false); }
    void ShowTurnPrompt(bool left) override { ShowTurnAheadUI(left); }
    void HideTurnPrompt() override { HideTurnAheadUI(); }
    // Shows or hides that door button when the scene has it.
    void ShowDoorButton(DoorButton button, bool shown) override;
    void ShowStepControls(bool drivingStep) override;
    void ShowCanvases() override { EnableCanvases(true); }
    [[nodiscard]] const char* EndedOnText() const override { return ToLogText(endScreen()); }

    // --- Pause ----------------------------------------------------------------------------------
    // Mutes effects, sets pausePress, time scale 0, shows the pause screen alone. Once only; does
    // nothing once the level has ended or a button asked to leave it.
    void Pause();
    // Unpauses a pause of this manager: time scale 1, every screen hidden, effects unmuted. When
    // the level ended during the pause, its end screen is given back and a game over stays
    // frozen.
    void Resume();
    // Pause without a screen (the rewarded-video offers); the same conditions as Pause.
    void PauseGameforVideo();
    // The settings screen in place of the pause screen, the game still paused; nothing unless the
    // pause screen is showing.
    void OpenSettings();
    // Back from the settings screen to the pause screen; nothing unless it is showing.
    void CloseSettings();
    // Whether the game is paused by this manager (pause button or an offer).
    [[nodiscard]] bool isPausePressed() const { return pausePress; }

    // --- Leaving the level ----------------------------------------------------------------------
    // Each acts once per level scene: the first of them to be pressed wins.
    void Restart();
    void GotoMainMenu();
    // currentLevel + 1, then back one scene to the loading scene; nothing on the last level.
    void GotoNextLevel();

    // --- Prompts --------------------------------------------------------------------------------
    void ShowTurnAheadUI(bool shouldTurnLeft);
    void HideTurnAheadUI();
    // Shows the reason on the game-over screen without the quote marks it is stored in; the
    // reason itself, quotes and all, is kept for the run's reports.
    void SetGameOverText(const std::string& gameoverText);
    [[nodiscard]] const std::string& GameOverReason() const { return End().reason; }

    // --- Train and camera (LevelsUIManagerTrain.cpp) --------------------------------------------
    // Hides the open-door button, then opens the train's doors.
    void OpenTrainDoor();
    // Hides the close-door button, then closes the train's doors (which ends the stop step).
    void CloseTrainDoor();
    // The level camera's next view of the train.
    void ChangeCamera();

    // --- Rating and links -----------------------------------------------------------------------
    void RateUsScreen();
    void RateUsLikeIt();
    void RateUsDismiss();
    void RateUs();
    void MoreApp();
    void Game1();
    void Game2();
    void Game3();

    // --- Rewarded-video offers ------------------------------------------------------------------
    static constexpr int kRewardedVideoPlaceholder = 5;
    static constexpr float kTimeReward = 75.0f;         // seconds, from the moment of the reward
    static constexpr float kTimeOfferDelay = 0.5f;      // after the time ran out
    static constexpr float kContinueOfferDelay = 1.0f;  // after ShowHealthRewardedVideoScreen

    // Schedule the time offer (0.5 s) or the continue offer (1.0 s).
    void ShowTimeRewardedVideoScreen();
    void ShowHealthRewardedVideoScreen();
    // Unless the level has ended (a completion meanwhile ends the offer silently): pause and show
    // the offer.
    void ShowTimeRewardedScreen();
    void ShowHealthRewardedScreen();
    // Watch buttons: request the video of the level's placeholder for the offer's purpose, once
    // per frame. With no video to show (the ads never started, their object is gone, or the
    // service could not start one) the no-video screen replaces the offer, the game still
    // paused; its button declines.
    void WatchVideo();
    void WatchHealthVideo();
    // Decline buttons: resume under the time's-up screen.
    void DismissRewardedVideoScreen();
    void DismissHealthRewardedVideoScreen();
    // Failure screens: time's up (still paused), game over.
    void NoRewardForUser();
    void NoHealthRewardForUser();
    void RegisterRewardCallBack();
    void UnRegisterRewardCallBack();
    // The finished-video report: grants once per request (isRewarded).
    void onRewardedVideoCompleted();
    void RewardedVideoComp();
    // 75 s more from now, re-arming the timer's running-out test, then Resume. Nothing once the
    // level has ended: a declined offer is final.
    void GetReward();
    void GetHealthReward();

    // --- Scene data -----------------------------------------------------------------------------
    std::vector<Ref<GameObject>> Canvases;
    std::vector<DialogScreen> Screens;  // visited in this order by every screen operation
    bool isRateUsActive = false;        // cleared by the rate-us buttons; nothing reads it
    // The builder hands the driving controls on to the train: the sliders to its drive
    // controller (the turn slider to its turn checks too) and the read-out, whose children carry
    // the speed text.
    Ref<Slider> speedSlider;
    Ref<Slider> turnSlider;
    Ref<GameObject> YourSpeedUI;
    Ref<GameObject> PlayerUI;  // the driving controls
    Ref<GameObject> OpenDoorButton;
    Ref<GameObject> CloseDoorButton;
    Ref<GameObject> CameraButton;
    Ref<GameObject> TurnAheadUI;
    Ref<GameObject> LeftTurnImage;
    Ref<GameObject> RightTurnImage;
    Ref<GameObject> SlowDownUI;
    Ref<GameObject> GameOverText;  // its Text shows the game-over reason
    Ref<Timer> _timerScript;
    // The level's sequencer, handed by the builder: it keeps the level's end.
    Ref<LevelsController> m_levelController;

private:
    // The scene's objective card, or nullptr.
    [[nodiscard]] ObjectiveManager* ObjectiveCard() const;
    // The level timer, or nullptr (logged) when the scene lacks it.
    [[nodiscard]] Timer* LevelTimer(const char* forWhat) const;
    // Whether the first entry of that screen is showing; a missing entry is logged and counts as
    // not showing.
    [[nodiscard]] bool IsScreenShowing(ScreenName screen) const;
    void ShowRewardedScreen(ScreenName offer);
    void RequestVideo(RewardedVideoType type);
    // The level ends on `screen`: the door buttons go and the screen stays.
    void MarkEnded(ScreenName screen);
    // Shows that screen's entries and hides the others, with no sound or other effect.
    void ShowOnly(ScreenName screen);
    // Marks the level as being left; false when a button already did.
    bool BeginLeaving();

    bool pausePress = false;
    SubscriptionId rewardSubscription_ = 0;
    // The level's end: the sequencer's, or (in a scene of screens without one) this manager's own.
    [[nodiscard]] LevelEnd& End();
    [[nodiscard]] const LevelEnd& End() const;
    LevelEnd ownEnd_;
    bool leaving_ = false;
    Ref<ObjectiveManager> card_;  // the objective card, found on the first LateUpdate
    bool lookedForCard_ = false;
    int64_t lastVideoRequestFrame_ = -1;
};

}  // namespace cl
