#include "menus/LevelMenuController.h"

#include <algorithm>
#include <string>

#include "ads/PluginsInitialization.h"
#include "ads/RewardedVideoHandler.h"
#include "menus/MenuHelpers.h"
#include "platform/ads/AdService.h"
#include "platform/prefs/PrefStore.h"
#include "run/ClockText.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"
#include "run/StoredValues.h"

namespace cl {

void LevelMenuController::Awake() {
    if (PluginsInitialization::isPluginInitialized) {
        Ads(engine()).LoadRewardedVideo(kRewardedVideoPlaceholder);
    }
}

void LevelMenuController::OnEnable() {
    RegisterRewardCallBack();
}

void LevelMenuController::OnDisable() {
    UnRegisterRewardCallBack();
}

void LevelMenuController::RegisterRewardCallBack() {
    rewardSubscription_ =
        Ads(engine()).onRewardedVideoCompleted.Subscribe([this] { onRewardedVideoCompleted(); });
}

void LevelMenuController::UnRegisterRewardCallBack() {
    // The handler captures this, so a subscription left in place could call into a component that
    // is disabled or gone.
    Ads(engine()).onRewardedVideoCompleted.Unsubscribe(rewardSubscription_);
    rewardSubscription_ = 0;
}

void LevelMenuController::Start() {
    CloseVideoNotAvailableScreen();
    Levels.clear();
    if (GameObject* content = Content.Get()) {
        Levels.reserve(size_t(content->childCount()));
        for (int i = 0; i < content->childCount(); ++i) {
            Levels.emplace_back(content->GetChild(i));
        }
    } else {
        Log::Error(TypeName(), ": Content is not set; assign the parent of the level items");
    }
    auto& prefs = engine().System<PrefStore>();
    if (!prefs.HasKey(PrefKeys::LevelsUnlocked)) {
        prefs.SetInt(PrefKeys::LevelsUnlocked, 1);
    }
    levelsUnlocked = ReadLevelsUnlocked();
    Log::Debug("LevelsUnlocked: ", levelsUnlocked);
    selected = levelsUnlocked;
    BuildStrip();
}

// With no items the range is 1 to 1, which keeps the upper bound from dropping below the lower
// one.
int LevelMenuController::ReadLevelsUnlocked() {
    // Level 1 is always open, and no stored count opens a level the strip does not have.
    return stored::ReadInt(engine().System<PrefStore>(), PrefKeys::LevelsUnlocked, 1,
                           std::max(1, int(Levels.size())));
}

bool LevelMenuController::IsPlayable(int levelNo) const {
    // The size test matters for an empty strip, where levelsUnlocked is still 1.
    return levelNo >= 1 && levelNo <= levelsUnlocked && levelNo <= int(Levels.size());
}

void LevelMenuController::BuildStrip() {
    for (int i = 0; i < int(Levels.size()); ++i) {
        SetItemPart(i, selected_index, false);
        SetItemPart(i, button_index, true);
        // Item i is level i + 1: with 3 levels open, items 0 to 2 lose their lock and the rest
        // show it, until LockView swaps the lock of item 3 for the badge.
        SetItemPart(i, locks_index, i >= levelsUnlocked);
        SetItemPart(i, rewardedVideo_index, false);
    }
    if (GameObject* content = Content.Get()) {
        glm::vec3 p = content->transform().localPosition();
        // Level 1 sits at x 0 and level 4 at 3 * -450 = -1350; y and z are kept.
        p.x = float(selected - 1) * kStripStep;
        content->transform().SetLocalPosition(p);
    }
    LockView();
}

GameObject* LevelMenuController::ItemPart(int i, int part) {
    // The caller must pass an i inside Levels, as it is not checked here.
    GameObject* item = Levels[size_t(i)].Get();
    return menus::ChildOf(item, part, TypeName(), "Levels[" + std::to_string(i) + "]");
}

void LevelMenuController::SetItemPart(int i, int part, bool active) {
    if (GameObject* go = ItemPart(i, part)) {
        go->SetActive(active);
    }
}

void LevelMenuController::LockView() {
    for (int i = 0; i < int(Levels.size()); ++i) {
        SetItemPart(i, rewardedVideo_index, false);
        SetItemPart(i, selected_index, i + 1 == selected);
        SetItemPart(i, button_index, i + 1 != selected);
    }
    // Also when the selected level is locked: the play button decides whether it can be played.
    // Once play has been pressed the level on its way is not changed any more.
    if (SceneController* run = menus::RunState(TypeName(), "LockView"); run && gate_.open()) {
        run->currentLevel = selected;
    }
    menus::SetActiveField(SelectLevelButton, false, TypeName(), "SelectLevelButton");
    if (IsPlayable(selected)) {
        menus::SetActiveField(SelectLevelButton, true, TypeName(), "SelectLevelButton");
    }
    if (levelsUnlocked >= 0 && levelsUnlocked < int(Levels.size())) {
        // The count of open levels is also the zero-based index of the first locked item: 3 open
        // levels lead to item 3, which is level 4. With all levels open there is no such item and
        // no badge appears.
        SetItemPart(levelsUnlocked, locks_index, false);
        SetItemPart(levelsUnlocked, rewardedVideo_index, true);
    }
}

void LevelMenuController::SelectLevel(int levelNo) {
    if (!gate_.open()) {
        return;  // play was pressed: the level on its way stays the one played
    }
    Log::Debug("level", levelNo);
    selected = levelNo;
    LockView();
}

void LevelMenuController::NextScene() {
    // The play button is hidden for a locked level; a press that still arrives (queued before
    // the selection changed) must not start a level that is locked or not in the strip.
    if (!IsPlayable(selected) || !gate_.Take(menus::PressGate::Move, engine().time().frameCount)) {
        return;
    }
    if (SceneController* run = menus::RunState(TypeName(), "NextScene")) {
        run->currentLevel = selected;
        // The gate closes only when the load is accepted, so after a refusal the player can press
        // again.
        if (run->NextScene()) {
            gate_.Close();
        }
    }
}

void LevelMenuController::PreviousScene() {
    if (!gate_.Take(menus::PressGate::Move, engine().time().frameCount)) {
        return;
    }
    // Back leads to the main menu, not one build index back.
    if (SceneController* run = menus::RunState(TypeName(), "PreviousScene")) {
        if (run->GotoMainMenu()) {
            gate_.Close();
        }
    }
}

void LevelMenuController::WatchVideo() {
    if (!gate_.Take(menus::PressGate::Video, engine().time().frameCount)) {
        return;
    }
    auto& ads = Ads(engine());
    if (!ads.InstanceExists()) {
        NoRewardForUser();
        return;
    }
    if (PluginsInitialization::isPluginInitialized) {
        RewardedVideoHandler::Instance().RequestedBy(InstanceId());
        ads.ShowRewardedVideo(kRewardedVideoPlaceholder);
    }
    PluginsInitialization::isRewarded = false;
}

void LevelMenuController::NoRewardForUser() {
    menus::SetActiveField(VideoNotAvailableScreen, true, TypeName(), "VideoNotAvailableScreen");
}

void LevelMenuController::CloseVideoNotAvailableScreen() {
    menus::SetActiveField(VideoNotAvailableScreen, false, TypeName(), "VideoNotAvailableScreen");
}

void LevelMenuController::onRewardedVideoCompleted() {
    if (PluginsInitialization::isRewarded) {
        return;
    }
    if (!RewardedVideoHandler::Instance().IsFor(InstanceId())) {
        // Another screen's video (it may have finished after that screen went): it is used up
        // and grants nothing here.
        PluginsInitialization::isRewarded = true;
        return;
    }
    GetReward();
    PluginsInitialization::isRewarded = true;
}

void LevelMenuController::GetReward() {
    Log::Debug("LevelMenuController: rewarded video watched, opening one more level");
    auto& prefs = engine().System<PrefStore>();
    // Never past the last level of the strip either, whatever the video limit says.
    if (levelsUnlocked <= kLastLevelBeforeVideoLimit && levelsUnlocked < int(Levels.size()) &&
        prefs.GetInt(PrefKeys::LevelsUnlocked) < levelsUnlocked + 1) {
        prefs.SetInt(PrefKeys::LevelsUnlocked, levelsUnlocked + 1);
    }
    levelsUnlocked = ReadLevelsUnlocked();
    selected = levelsUnlocked;
    BuildStrip();
}

void LevelMenuController::OnNetworkRewardedVideoComplete() {
    GetReward();
}

void LevelMenuController::OnNetworkRewardedVideoFailedToShow() {
    NoRewardForUser();
}

void LevelMenuController::SetTime(Text& timeText, int _time) {
    timeText.text = ClockText(_time);
}

}  // namespace cl
