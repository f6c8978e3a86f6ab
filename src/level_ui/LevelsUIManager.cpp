#include "level_ui/LevelsUIManager.h"

#include "ads/PluginsInitialization.h"
#include "audio/SoundManager.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/ObjectiveManager.h"
#include "levels/Timer.h"
#include "platform/ads/AdService.h"
#include "run/GameConstants.h"
#include "run/SceneController.h"

namespace cl {

namespace {
// Shows or hides an optional reference; a missing one is scene data gone wrong, so it is named.
void SetActiveIfPresent(const Ref<GameObject>& object, bool active, const char* field) {
    if (GameObject* go = object.Get()) {
        go->SetActive(active);
    } else {
        Log::Error("LevelsUIManager: ", field, " is missing");
    }
}

SoundManager* Sounds(const char* forWhat) {
    SoundManager* sound = SoundManager::instance.Get();
    if (sound == nullptr) {
        Log::Error("LevelsUIManager: no SoundManager.instance for ", forWhat);
    }
    return sound;
}

SceneController* Run(const char* forWhat) {
    SceneController* run = SceneController::instance.Get();
    if (run == nullptr) {
        Log::Error("LevelsUIManager: no SceneController.instance for ", forWhat);
    }
    return run;
}
}  // namespace

// --- Lifecycle ----------------------------------------------------------------------------------

void LevelsUIManager::Awake() {
    MakeSingleton();
    // Queued presses are checked again when delivered: one queued in the frame a screen comes up
    // (pause and camera pressed together) must not drive behind it.
    engine().System<UiSystem>().SetInputGate(&LevelsUIManager::AdmitsInput);
    if (PluginsInitialization::isPluginInitialized) {
        Ads(engine()).LoadRewardedVideo(kRewardedVideoPlaceholder);
    }
}

void LevelsUIManager::OnEnable() {
    HideTurnAheadUI();
    RegisterRewardCallBack();
}

void LevelsUIManager::OnDisable() {
    UnRegisterRewardCallBack();
}

void LevelsUIManager::Start() {
    ChangeCamera();
}

// --- Screens ------------------------------------------------------------------------------------

void LevelsUIManager::LockScreens(ScreenName _screenName, bool shouldHideOtherScreens) {
    if (leaving_) {
        return;  // the scene is about to be replaced
    }
    if (hasLevelEnded() && _screenName != ScreenName::RateUsScreen) {
        // One end per level: a later game over, time's up, offer or pause does not cover it.
        Log::Info("LevelsUIManager: the level ended on ", ToLogText(endScreen()), "; ",
                  ToLogText(_screenName), " is not shown");
        return;
    }
    for (size_t i = 0; i < Screens.size(); ++i) {
        const DialogScreen& entry = Screens[i];
        const bool isThisScreen = entry._ScreenName == _screenName;
        if (!isThisScreen && !shouldHideOtherScreens) {
            continue;
        }
        GameObject* screen = entry.ScreenObject.Get();
        if (screen == nullptr) {
            Log::Error("LevelsUIManager: Screens[", int(i), "] (", ToLogText(entry._ScreenName),
                       ") has no ScreenObject");
            continue;
        }
        screen->SetActive(isThisScreen);
    }
    if (IsEndScreen(_screenName)) {
        MarkEnded(_screenName);
    }
    PlayScreenSounds(_screenName);
}

// Plays the sound of an end screen and fills in its time; other screens leave through `default`
// before the timer is reached. A game over also freezes time, then falls through to the fail sound
// it shares with TimesUpScreen, which leaves the time scale as it was.
void LevelsUIManager::PlayScreenSounds(ScreenName _screenName) {
    switch (_screenName) {
        case ScreenName::LevelCompleteScreen:
        case ScreenName::LastLevelCompleteScreen:
            if (SoundManager* sound = Sounds("the level-complete sound")) {
                sound->SetLevelCompleteSound();
            }
            break;
        case ScreenName::GameOverScreen:
            // A freeze without pausePress: Resume cannot undo a game over.
            engine().SetTimeScale(0.0f);
            [[fallthrough]];
        case ScreenName::TimesUpScreen:
            if (SoundManager* sound = Sounds("the level-fail sound")) {
                sound->SetLevelFailSound();
            }
            break;
        default:
            return;
    }
    if (Timer* timer = LevelTimer("the level time of an end screen")) {
        // Only a completion is a time driven; a lost level shows the best time without one.
        const bool completed = _screenName == ScreenName::LevelCompleteScreen ||
                               _screenName == ScreenName::LastLevelCompleteScreen;
        if (completed) {
            timer->SetLevelCompleteTime();
        } else {
            timer->ShowBestTime();
        }
    }
}

// Hides every entry of that name, duplicates included, and does not ask whether the level has
// ended, so the rating screen can be closed over an end screen.
void LevelsUIManager::DeactiveScreen(ScreenName _screenName) {
    for (size_t i = 0; i < Screens.size(); ++i) {
        if (Screens[i]._ScreenName != _screenName) {
            continue;
        }
        if (GameObject* screen = Screens[i].ScreenObject.Get()) {
            screen->SetActive(false);
        } else {
            Log::Error("LevelsUIManager: Screens[", int(i), "] (", ToLogText(_screenName),
                       ") has no ScreenObject");
        }
    }
}

// The first entry of the name decides: if its object is gone the answer is nullptr, even when a
// later entry has one.
GameObject* LevelsUIManager::getScreenObject(ScreenName _uiName) const {
    for (const DialogScreen& entry : Screens) {
        if (entry._ScreenName == _uiName) {
            return entry.ScreenObject.Get();
        }
    }
    return nullptr;
}

void LevelsUIManager::GetScreenObjects(GameObject* (&objects)[kScreenCount]) const {
    // Walked from the back, so the first entry of a screen is the one that stays.
    const DialogScreen* first[kScreenCount] = {};
    for (auto it = Screens.rbegin(); it != Screens.rend(); ++it) {
        const int s = int(it->_ScreenName);
        if (s >= 0 && s < kScreenCount) {
            first[s] = &*it;
        }
    }
    // Gives the same answers as getScreenObject(), but with one pass over Screens instead of a
    // search per screen.
    for (int s = 0; s < kScreenCount; ++s) {
        objects[s] = first[s] != nullptr ? first[s]->ScreenObject.Get() : nullptr;
    }
}

void LevelsUIManager::EnableCanvases(bool shouldEnable) {
    for (size_t i = 0; i < Canvases.size(); ++i) {
        if (GameObject* canvas = Canvases[i].Get()) {
            canvas->SetActive(shouldEnable);
        } else {
            Log::Error("LevelsUIManager: Canvases[", int(i), "] is missing");
        }
    }
    gameObject().SetActive(shouldEnable);
}

bool LevelsUIManager::IsScreenShowing(ScreenName screen) const {
    GameObject* object = getScreenObject(screen);
    if (object == nullptr) {
        Log::Error("LevelsUIManager: Screens has no object for ", ToLogText(screen),
                   "; counted as not showing");
        return false;
    }
    return object->activeInHierarchy();
}

// --- Level end ----------------------------------------------------------------------------------

namespace {
LevelOutcome OutcomeOf(ScreenName screen) {
    switch (screen) {
        case ScreenName::LevelCompleteScreen:
            return LevelOutcome::Completed;
        case ScreenName::LastLevelCompleteScreen:
            return LevelOutcome::LastCompleted;
        case ScreenName::TimesUpScreen:
            return LevelOutcome::TimesUp;
        default:
            return LevelOutcome::GameOver;
    }
}
}  // namespace

LevelEnd& LevelsUIManager::End() {
    LevelsController* levels = m_levelController.Get();
    return levels != nullptr ? levels->levelEnd : ownEnd_;
}

const LevelEnd& LevelsUIManager::End() const {
    const LevelsController* levels = m_levelController.Get();
    return levels != nullptr ? levels->levelEnd : ownEnd_;
}

ScreenName LevelsUIManager::endScreen() const {
    const LevelEnd& end = End();
    if (!end.outcome) {
        return ScreenName::none;
    }
    switch (*end.outcome) {
        case LevelOutcome::Completed:
            return ScreenName::LevelCompleteScreen;
        case LevelOutcome::LastCompleted:
            return ScreenName::LastLevelCompleteScreen;
        case LevelOutcome::TimesUp:
            return ScreenName::TimesUpScreen;
        case LevelOutcome::GameOver:
            return ScreenName::GameOverScreen;
    }
    return ScreenName::none;
}

void LevelsUIManager::MarkEnded(ScreenName screen) {
    End().Record(OutcomeOf(screen));
    // The last close of the doors shows OPEN DOORS again just before the level completes.
    if (GameObject* open = OpenDoorButton.Get()) {
        open->SetActive(false);
    }
    if (GameObject* close = CloseDoorButton.Get()) {
        close->SetActive(false);
    }
}

// Lets Resume bring back the end screen. LockScreens would turn that call away because the level
// has ended; this swap skips the check, plays no sound and leaves the timer alone.
void LevelsUIManager::ShowOnly(ScreenName screen) {
    for (const DialogScreen& entry : Screens) {
        if (GameObject* object = entry.ScreenObject.Get()) {
            object->SetActive(entry._ScreenName == screen);
        }
    }
}

// --- What the rules ask -------------------------------------------------------------------------

void LevelsUIManager::EndLevel(LevelOutcome outcome, std::string_view reason) {
    switch (outcome) {
        case LevelOutcome::Completed:
            LockScreens(ScreenName::LevelCompleteScreen, false);
            return;
        case LevelOutcome::LastCompleted:
            LockScreens(ScreenName::LastLevelCompleteScreen, true);
            return;
        case LevelOutcome::TimesUp:
            LockScreens(ScreenName::TimesUpScreen, true);
            return;
        case LevelOutcome::GameOver:
            if (hasLevelEnded()) {
                return;  // the level already ended; its screen and message stand
            }
            LockScreens(ScreenName::GameOverScreen, false);
            SetGameOverText(std::string(reason));
            return;
    }
}

void LevelsUIManager::ShowDoorButton(DoorButton button, bool shown) {
    if (GameObject* object =
            (button == DoorButton::Open ? OpenDoorButton : CloseDoorButton).Get()) {
        object->SetActive(shown);
    }
}

void LevelsUIManager::ShowStepControls(bool drivingStep) {
    SetActiveIfAlive(OpenDoorButton, !drivingStep);
    SetActiveIfAlive(CloseDoorButton, false);
    SetActiveIfAlive(PlayerUI, drivingStep);
}

bool LevelsUIManager::ScreenIsUp() const {
    if (hasLevelEnded() || leaving_) {
        return true;
    }
    for (const DialogScreen& entry : Screens) {
        const GameObject* object = entry.ScreenObject.Get();
        if (object != nullptr && object->activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

ObjectiveManager* LevelsUIManager::ObjectiveCard() const {
    const Scene* scene = gameObject().scene();
    for (int i = 0; scene != nullptr && i < scene->rootCount(); ++i) {
        if (auto* objectives = scene->GetRoot(i)->GetComponent<ObjectiveManager>()) {
            return objectives;
        }
    }
    return nullptr;
}

bool LevelsUIManager::BlocksDrivingInput() const {
    if (ScreenIsUp()) {
        return true;
    }
    const ObjectiveManager* objectives = ObjectiveCard();
    return objectives != nullptr && objectives->isObjectiveShowing();
}

void LevelsUIManager::LateUpdate() {
    // The objective card paints over the interface's canvas; a screen shown while it waits
    // (the pause, an offer, an end screen) goes over it instead.
    if (!card_ && !lookedForCard_) {
        lookedForCard_ = true;
        card_ = ObjectiveCard();
    }
    if (ObjectiveManager* card = card_.Get(); card != nullptr && card->isObjectiveShowing()) {
        card->Cover(ScreenIsUp());
    }
}

// A driving control is one of the three buttons, or anything at or below PlayerUI. An unset button
// gives nullptr, which never equals a widget's address; an unset PlayerUI ends the walk before it
// starts.
bool LevelsUIManager::IsDrivingControl(const GameObject& widget) const {
    if (&widget == OpenDoorButton.Get() || &widget == CloseDoorButton.Get() ||
        &widget == CameraButton.Get()) {
        return true;
    }
    const GameObject* controls = PlayerUI.Get();
    for (const GameObject* go = &widget; controls != nullptr && go != nullptr; go = go->parent()) {
        if (go == controls) {
            return true;
        }
    }
    return false;
}

// Only driving controls can be refused, so menu buttons outside PlayerUI keep working while their
// screen blocks driving. Without a live manager everything is admitted. The widget is classified
// first, so the walk over screens and scene roots is made for driving controls only.
bool LevelsUIManager::AdmitsInput(const Component& widget) {
    const LevelsUIManager* ui = instance.Get();
    return ui == nullptr || !ui->IsDrivingControl(widget.gameObject()) || !ui->BlocksDrivingInput();
}

Timer* LevelsUIManager::LevelTimer(const char* forWhat) const {
    Timer* timer = _timerScript.Get();
    if (timer == nullptr) {
        Log::Error("LevelsUIManager: _timerScript is missing; skipped ", forWhat);
    }
    return timer;
}

// --- Pause --------------------------------------------------------------------------------------

void LevelsUIManager::Pause() {
    // Tested here as well as in PauseGameforVideo, which returns nothing to tell that it refused:
    // without this, a Pause during an offer would replace the offer with the pause screen.
    if (pausePress || hasLevelEnded() || leaving_) {
        return;
    }
    PauseGameforVideo();
    LockScreens(ScreenName::PauseScreen, true);
}

void LevelsUIManager::PauseGameforVideo() {
    // A pause after a leave would freeze the scene that is loaded next.
    if (pausePress || hasLevelEnded() || leaving_) {
        return;
    }
    if (SoundManager* sound = Sounds("muting the pause")) {
        sound->MuteSounds(true);
    }
    pausePress = true;
    engine().SetTimeScale(0.0f);
}

void LevelsUIManager::Resume() {
    if (!pausePress) {
        return;
    }
    pausePress = false;
    if (hasLevelEnded()) {
        // The level ended under the pause (a failure screen over an offer): its end stays.
        engine().SetTimeScale(endScreen() == ScreenName::GameOverScreen ? 0.0f : 1.0f);
        ShowOnly(endScreen());
    } else {
        engine().SetTimeScale(1.0f);
        LockScreens(ScreenName::none, true);
    }
    if (SoundManager* sound = Sounds("unmuting after the pause")) {
        sound->MuteSounds(false);
    }
}

void LevelsUIManager::OpenSettings() {
    if (!pausePress || hasLevelEnded() || leaving_ || !IsScreenShowing(ScreenName::PauseScreen)) {
        return;
    }
    ShowOnly(ScreenName::SettingsScreen);
}

void LevelsUIManager::CloseSettings() {
    if (!IsScreenShowing(ScreenName::SettingsScreen)) {
        return;
    }
    ShowOnly(hasLevelEnded() ? endScreen() : ScreenName::PauseScreen);
}

// --- Leaving the level --------------------------------------------------------------------------

bool LevelsUIManager::BeginLeaving() {
    if (leaving_) {
        return false;
    }
    leaving_ = true;
    return true;
}

void LevelsUIManager::Restart() {
    if (!BeginLeaving()) {
        return;
    }
    // The time scale belongs to the engine, not the scene, so a freeze left in place would carry
    // over into the scene loaded next.
    engine().SetTimeScale(1.0f);
    if (SceneController* run = Run("Restart")) {
        run->ReloadScene();
    }
}

void LevelsUIManager::GotoMainMenu() {
    if (!BeginLeaving()) {
        return;
    }
    engine().SetTimeScale(1.0f);
    if (SceneController* run = Run("GotoMainMenu")) {
        run->GotoMainMenu();
    }
}

void LevelsUIManager::GotoNextLevel() {
    if (leaving_) {
        return;
    }
    // The checks come before leaving_ is set, unlike in Restart: a refusal on the last level must
    // leave the screen's other buttons working.
    SceneController* run = Run("GotoNextLevel");
    if (run == nullptr) {
        return;
    }
    GameController* game = GameController::instance.Get();
    const LevelsController* levels = game != nullptr ? game->m_levelController.Get() : nullptr;
    // With 10 levels, level 9 goes on to 10 and level 10 is refused.
    if (levels == nullptr || run->currentLevel >= levels->totalLevels()) {
        Log::Warning("LevelsUIManager: level ", run->currentLevel,
                     " is the last level there is; no next level");
        return;
    }
    leaving_ = true;
    run->currentLevel += 1;
    // One scene back is the loading scene, which loads the level scene again.
    run->PreviousScene();
}

// --- Prompts ------------------------------------------------------------------------------------

void LevelsUIManager::ShowTurnAheadUI(bool shouldTurnLeft) {
    // Both arrows are set on each call, since HideTurnAheadUI switches off TurnAheadUI alone and
    // leaves the arrows as the last turn set them.
    SetActiveIfPresent(TurnAheadUI, true, "TurnAheadUI");
    SetActiveIfPresent(LeftTurnImage, shouldTurnLeft, "LeftTurnImage");
    SetActiveIfPresent(RightTurnImage, !shouldTurnLeft, "RightTurnImage");
}

void LevelsUIManager::HideTurnAheadUI() {
    SetActiveIfPresent(TurnAheadUI, false, "TurnAheadUI");
}

void LevelsUIManager::SetGameOverText(const std::string& gameoverText) {
    End().reason = gameoverText;
    GameObject* holder = GameOverText.Get();
    Text* text = holder != nullptr ? holder->GetComponent<Text>() : nullptr;
    if (text == nullptr) {
        Log::Error("LevelsUIManager: GameOverText has no Text for '", gameoverText, "'");
        return;
    }
    const bool quoted =
        gameoverText.size() >= 2 && gameoverText.front() == '"' && gameoverText.back() == '"';
    text->text = quoted ? gameoverText.substr(1, gameoverText.size() - 2) : gameoverText;
}

// --- Rating and links ---------------------------------------------------------------------------

void LevelsUIManager::RateUsScreen() {
    engine().SetTimeScale(0.0f);
    // Other screens stay as they are, and this is the one name LockScreens still accepts after the
    // level's end, so the rating can be asked over an end screen.
    LockScreens(ScreenName::RateUsScreen, false);
}

void LevelsUIManager::RateUsLikeIt() {
    DeactiveScreen(ScreenName::RateUsScreen);
    isRateUsActive = false;
    GameConstants::RateUs();
}

void LevelsUIManager::RateUsDismiss() {
    DeactiveScreen(ScreenName::RateUsScreen);
    isRateUsActive = false;
}

void LevelsUIManager::RateUs() {
    GameConstants::RateUs();
}

void LevelsUIManager::MoreApp() {
    GameConstants::OpenLink(Ads(engine()).MoreGamesLink(), "more-games");
}

void LevelsUIManager::Game1() {
    GameConstants::Game1();
}

void LevelsUIManager::Game2() {
    GameConstants::Game2();
}

void LevelsUIManager::Game3() {
    GameConstants::Game3();
}

// --- Rewarded-video offers ----------------------------------------------------------------------

void LevelsUIManager::ShowTimeRewardedVideoScreen() {
    // The state is judged when the delay runs out, not here: ShowRewardedScreen drops the offer if
    // the level has ended or is being left by then.
    Invoke("ShowTimeRewardedScreen", kTimeOfferDelay, [this] { ShowTimeRewardedScreen(); });
}

void LevelsUIManager::ShowHealthRewardedVideoScreen() {
    Invoke("ShowHealthRewardedScreen", kContinueOfferDelay, [this] { ShowHealthRewardedScreen(); });
}

void LevelsUIManager::ShowTimeRewardedScreen() {
    ShowRewardedScreen(ScreenName::TimeRewardedVideoScreen);
}

void LevelsUIManager::ShowHealthRewardedScreen() {
    ShowRewardedScreen(ScreenName::BulletRewardedVideoScreen);
}

void LevelsUIManager::ShowRewardedScreen(ScreenName offer) {
    // Completed (or lost) meanwhile: the offer ends silently.
    if (hasLevelEnded() || leaving_ || IsScreenShowing(ScreenName::LevelCompleteScreen) ||
        IsScreenShowing(ScreenName::LastLevelCompleteScreen)) {
        return;
    }
    // If the game is already paused this changes nothing and the offer replaces the screen shown;
    // pausePress stays set, so a single Resume undoes both.
    PauseGameforVideo();
    LockScreens(offer, true);
}

void LevelsUIManager::WatchVideo() {
    RequestVideo(RewardedVideoType::TimeReward);
}

void LevelsUIManager::WatchHealthVideo() {
    RequestVideo(RewardedVideoType::HealthReward);
}

void LevelsUIManager::RequestVideo(RewardedVideoType type) {
    SimulatedAdService& ads = Ads(engine());
    const int64_t frame = engine().time().frameCount;
    if (hasLevelEnded() || leaving_ || lastVideoRequestFrame_ == frame) {
        return;  // one request per press: a second press in the same frame does nothing
    }
    lastVideoRequestFrame_ = frame;
    if (!ads.InstanceExists() || !PluginsInitialization::isPluginInitialized) {
        // No video can come: say so instead of leaving the player on an offer that never pays.
        Log::Debug("LevelsUIManager: no rewarded video is available");
        if (ads.InstanceExists()) {
            PluginsInitialization::isRewarded = false;
        }
        LockScreens(ScreenName::VideoNotAvailableScreen, true);
        return;
    }
    RewardedVideoHandler::Instance().m_rewardedVideoType = type;
    RewardedVideoHandler::Instance().RequestedBy(InstanceId());
    ads.ShowRewardedVideo(kRewardedVideoPlaceholder);
    // The next completion, from whatever request, is rewarded once.
    PluginsInitialization::isRewarded = false;
    if (!ads.videoPlaying()) {
        // The service had no video it could show, and reports nothing more about it.
        Log::Info("LevelsUIManager: the rewarded video could not be shown");
        LockScreens(ScreenName::VideoNotAvailableScreen, true);
    }
}

// Resume goes first: it unmutes, so the fail sound that TimesUpScreen brings is not started under
// the mute, and it clears pausePress before the level ends.
void LevelsUIManager::DismissRewardedVideoScreen() {
    Resume();
    LockScreens(ScreenName::TimesUpScreen, true);
}

void LevelsUIManager::DismissHealthRewardedVideoScreen() {
    DismissRewardedVideoScreen();
}

// Ends the level without Resume, so a pause made for the offer is still set; a later Resume takes
// its ended branch, which keeps this screen and restores the time.
void LevelsUIManager::NoRewardForUser() {
    LockScreens(ScreenName::TimesUpScreen, true);
}

void LevelsUIManager::NoHealthRewardForUser() {
    LockScreens(ScreenName::GameOverScreen, true);
}

void LevelsUIManager::RegisterRewardCallBack() {
    // A second registration would overwrite the subscription's number, and the first could then
    // not be removed; dropping it first keeps at most one.
    UnRegisterRewardCallBack();
    rewardSubscription_ =
        Ads(engine()).onRewardedVideoCompleted.Subscribe([this] { onRewardedVideoCompleted(); });
}

void LevelsUIManager::UnRegisterRewardCallBack() {
    if (rewardSubscription_ == 0) {
        return;
    }
    // The service may already be gone when the engine shuts down.
    if (AdSystem* ads = engine().FindSystem<AdSystem>()) {
        ads->service().onRewardedVideoCompleted.Unsubscribe(rewardSubscription_);
    }
    rewardSubscription_ = 0;
}

void LevelsUIManager::onRewardedVideoCompleted() {
    if (PluginsInitialization::isRewarded) {
        return;
    }
    if (!RewardedVideoHandler::Instance().IsFor(InstanceId())) {
        // Another screen's video (it may have finished after that screen went): it is used up
        // and grants nothing here.
        PluginsInitialization::isRewarded = true;
        return;
    }
    if (hasLevelEnded() || leaving_) {
        // Declined while the video played: the level is over, the video grants nothing.
        PluginsInitialization::isRewarded = true;
        return;
    }
    RewardedVideoComp();
    PluginsInitialization::isRewarded = true;
}

void LevelsUIManager::RewardedVideoComp() {
    Log::Debug("RewardedVideoHandler.Instance.m_rewardedVideoType:",
               ToLogText(RewardedVideoHandler::Instance().m_rewardedVideoType));
    switch (RewardedVideoHandler::Instance().m_rewardedVideoType) {
        case RewardedVideoType::TimeReward:
            GetReward();
            break;
        // The reward is the run itself: Resume lifts the pause and hides the offer, and the level
        // goes on.
        case RewardedVideoType::HealthReward:
            Resume();
            break;
        default:
            break;  // another screen's purpose: nothing to grant here
    }
}

void LevelsUIManager::GetReward() {
    if (hasLevelEnded()) {
        return;  // a declined or failed offer is final
    }
    Log::Debug("LevelsUIManager: time reward granted, ", kTimeReward, " s more");
    GameController* game = GameController::instance.Get();
    LevelsController* levels = game != nullptr ? game->m_levelController.Get() : nullptr;
    Timer* timer = levels != nullptr ? levels->_timerScript.Get() : nullptr;
    if (timer != nullptr) {
        timer->TimesUp = false;  // re-arms the running-out test
        timer->LevelTime = timer->LevelClock() + kTimeReward;
    } else {
        Log::Error("LevelsUIManager: the sequencer's _timerScript is missing; no time granted");
    }
    Resume();
}

void LevelsUIManager::GetHealthReward() {
    Resume();
}

}  // namespace cl
