#pragma once
// The level selection screen: a horizontal strip of level items, one per level, of which levels 1
// to "LevelsUnlocked" can be played; the first locked level carries a video badge instead of its
// lock, and a rewarded video watched to the end opens it. The selected level goes on to the level
// scene through SceneController::currentLevel.
//
// Only a level that is open and in the strip can be played: a stored "LevelsUnlocked" outside
// 1..number of items reads as the nearest of them (see run/StoredValues.h), and play refuses a
// locked selection. Once play or back has asked for a scene load the screen takes no more presses.
//
// Every level item is a child of Content (child 0 is level 1) and has four children of its own:
// 0 normal button, 1 selected look, 2 lock, 3 video badge.

#include <vector>

#include "menus/MenuHelpers.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace cl {

class LevelMenuController : public Component {
public:
    static constexpr int kRewardedVideoPlaceholder = 2;
    static constexpr float kStripStep = -450.0f;  // local x of Content per level
    // A video opens one more level only while at most this many are open (12 is the last).
    static constexpr int kLastLevelBeforeVideoLimit = 11;

    std::string_view TypeName() const override { return "LevelMenuController"; }
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    void SelectLevel(int levelNo);
    void NextScene();
    void PreviousScene();
    void WatchVideo();
    void CloseVideoNotAvailableScreen();
    void NoRewardForUser();
    void GetReward();
    void LockView();
    // A second advertising network's callbacks; nothing in the game subscribes them.
    void OnNetworkRewardedVideoComplete();
    void OnNetworkRewardedVideoFailedToShow();
    // Writes the time as the game writes times (run/ClockText.h): "2:05".
    static void SetTime(Text& timeText, int _time);

    Ref<GameObject> Content;                  // parent of the level items; scrolls the strip
    Ref<GameObject> SelectLevelButton;        // the play button
    Ref<GameObject> VideoNotAvailableScreen;  // shown when no rewarded video can be offered
    std::vector<Ref<GameObject>> Levels;      // filled from Content's children on the first frame

private:
    void RegisterRewardCallBack();
    void UnRegisterRewardCallBack();
    void onRewardedVideoCompleted();
    // Every item reset, the strip scrolled to the selected level, LockView.
    void BuildStrip();
    // Child `part` of level item i, or nullptr (logged).
    GameObject* ItemPart(int i, int part);
    void SetItemPart(int i, int part, bool active);
    // "LevelsUnlocked" within 1..number of items (a damaged value is logged and repaired).
    [[nodiscard]] int ReadLevelsUnlocked();
    // Open and present in the strip.
    [[nodiscard]] bool IsPlayable(int levelNo) const;

    int button_index = 0;
    int selected_index = 1;
    int locks_index = 2;
    int rewardedVideo_index = 3;
    int levelsUnlocked = 0;
    int selected = 1;
    SubscriptionId rewardSubscription_ = 0;
    menus::PressGate gate_;
};

}  // namespace cl
