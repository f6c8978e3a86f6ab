#include "menus/LevelMenuController.h"

#include <string>

#include "ads/PluginsInitialization.h"
#include "menus/MenuHelpers.h"
#include "platform/ads/AdService.h"
#include "platform/prefs/PrefStore.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"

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
    Ads(engine()).onRewardedVideoCompleted.Unsubscribe(rewardSubscription_);
    rewardSubscription_ = 0;
}

void LevelMenuController::Start() {
    CloseVideoNotAvailableScreen();
    auto& prefs = engine().System<PrefStore>();
    if (!prefs.HasKey(PrefKeys::LevelsUnlocked)) {
        prefs.SetInt(PrefKeys::LevelsUnlocked, 1);
    }
    Log::Debug("LevelsUnlocked: ", prefs.GetInt(PrefKeys::LevelsUnlocked));
    levelsUnlocked = prefs.GetInt(PrefKeys::LevelsUnlocked);
    selected = levelsUnlocked;
    Levels.clear();
    if (GameObject* content = Content.Get()) {
        Levels.reserve(size_t(content->childCount()));
        for (int i = 0; i < content->childCount(); ++i) {
            Levels.emplace_back(content->GetChild(i));
        }
    } else {
        Log::Error(TypeName(), ": Content is not set; assign the parent of the level items");
    }
    BuildStrip();
}

void LevelMenuController::BuildStrip() {
    for (int i = 0; i < int(Levels.size()); ++i) {
        SetItemPart(i, selected_index, false);
        SetItemPart(i, button_index, true);
        SetItemPart(i, locks_index, i >= levelsUnlocked);
        SetItemPart(i, rewardedVideo_index, false);
    }
    if (GameObject* content = Content.Get()) {
        glm::vec3 p = content->transform().localPosition();
        p.x = float(selected - 1) * kStripStep;
        content->transform().SetLocalPosition(p);
    }
    LockView();
}

GameObject* LevelMenuController::ItemPart(int i, int part) {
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
    if (SceneController* run = menus::RunState(TypeName(), "LockView")) {
        run->currentLevel = selected;
    }
    menus::SetActiveField(SelectLevelButton, false, TypeName(), "SelectLevelButton");
    if (selected <= levelsUnlocked) {
        menus::SetActiveField(SelectLevelButton, true, TypeName(), "SelectLevelButton");
    }
    if (levelsUnlocked >= 0 && levelsUnlocked < int(Levels.size())) {
        SetItemPart(levelsUnlocked, locks_index, false);
        SetItemPart(levelsUnlocked, rewardedVideo_index, true);
    }
}

void LevelMenuController::SelectLevel(int levelNo) {
    Log::Debug("level", levelNo);
    selected = levelNo;
    LockView();
}

void LevelMenuController::NextScene() {
    if (SceneController* run = menus::RunState(TypeName(), "NextScene")) {
        run->NextScene();
    }
}

void LevelMenuController::PreviousScene() {
    // Back leads to the main menu, not one build index back.
    if (SceneController* run = menus::RunState(TypeName(), "PreviousScene")) {
        run->GotoMainMenu();
    }
}

void LevelMenuController::WatchVideo() {
    auto& ads = Ads(engine());
    if (!ads.InstanceExists()) {
        NoRewardForUser();
        return;
    }
    if (PluginsInitialization::isPluginInitialized) {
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
    GetReward();
    PluginsInitialization::isRewarded = true;
}

void LevelMenuController::GetReward() {
    Log::Warning("LevelMenuController: rewarded video watched, opening one more level");
    auto& prefs = engine().System<PrefStore>();
    if (levelsUnlocked <= kLastLevelBeforeVideoLimit &&
        prefs.GetInt(PrefKeys::LevelsUnlocked) < levelsUnlocked + 1) {
        prefs.SetInt(PrefKeys::LevelsUnlocked, levelsUnlocked + 1);
    }
    levelsUnlocked = prefs.GetInt(PrefKeys::LevelsUnlocked);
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
    timeText.text = std::to_string(_time / 60) + " : " + std::to_string(_time % 60);
}

}  // namespace cl
