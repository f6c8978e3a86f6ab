#include "level_ui/LevelsUIManager.h"

#include "ads/PluginsInitialization.h"
#include "audio/SoundManager.h"
#include "levels/LevelsController.h"
#include "levels/Timer.h"
#include "platform/ads/AdService.h"
#include "run/GameConstants.h"
#include "run/GameController.h"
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
    PlayScreenSounds(_screenName);
}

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
        timer->SetLevelCompleteTime();
    }
}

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

GameObject* LevelsUIManager::getScreenObject(ScreenName _uiName) const {
    for (const DialogScreen& entry : Screens) {
        if (entry._ScreenName == _uiName) {
            return entry.ScreenObject.Get();
        }
    }
    return nullptr;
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

Timer* LevelsUIManager::LevelTimer(const char* forWhat) const {
    Timer* timer = _timerScript.Get();
    if (timer == nullptr) {
        Log::Error("LevelsUIManager: _timerScript is missing; skipped ", forWhat);
    }
    return timer;
}

// --- Pause --------------------------------------------------------------------------------------

void LevelsUIManager::Pause() {
    if (pausePress) {
        return;
    }
    PauseGameforVideo();
    LockScreens(ScreenName::PauseScreen, true);
}

void LevelsUIManager::PauseGameforVideo() {
    if (pausePress) {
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
    engine().SetTimeScale(1.0f);
    LockScreens(ScreenName::none, true);
    if (SoundManager* sound = Sounds("unmuting after the pause")) {
        sound->MuteSounds(false);
    }
}

// --- Leaving the level --------------------------------------------------------------------------

void LevelsUIManager::Restart() {
    engine().SetTimeScale(1.0f);
    if (SceneController* run = Run("Restart")) {
        run->ReloadScene();
    }
}

void LevelsUIManager::GotoMainMenu() {
    engine().SetTimeScale(1.0f);
    if (SceneController* run = Run("GotoMainMenu")) {
        run->GotoMainMenu();
    }
}

void LevelsUIManager::GotoNextLevel() {
    if (SceneController* run = Run("GotoNextLevel")) {
        run->currentLevel += 1;
        // One scene back is the loading scene, which loads the level scene again.
        run->PreviousScene();
    }
}

// --- Prompts ------------------------------------------------------------------------------------

void LevelsUIManager::ShowTurnAheadUI(bool shouldTurnLeft) {
    SetActiveIfPresent(TurnAheadUI, true, "TurnAheadUI");
    SetActiveIfPresent(LeftTurnImage, shouldTurnLeft, "LeftTurnImage");
    SetActiveIfPresent(RightTurnImage, !shouldTurnLeft, "RightTurnImage");
}

void LevelsUIManager::HideTurnAheadUI() {
    SetActiveIfPresent(TurnAheadUI, false, "TurnAheadUI");
}

void LevelsUIManager::SetGameOverText(const std::string& gameoverText) {
    GameObject* holder = GameOverText.Get();
    Text* text = holder != nullptr ? holder->GetComponent<Text>() : nullptr;
    if (text == nullptr) {
        Log::Error("LevelsUIManager: GameOverText has no Text for '", gameoverText, "'");
        return;
    }
    text->text = gameoverText;
}

// --- Rating and links ---------------------------------------------------------------------------

void LevelsUIManager::RateUsScreen() {
    engine().SetTimeScale(0.0f);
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
    // Completed meanwhile: the offer ends silently.
    if (IsScreenShowing(ScreenName::LevelCompleteScreen) ||
        IsScreenShowing(ScreenName::LastLevelCompleteScreen)) {
        return;
    }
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
    if (!ads.InstanceExists()) {
        return;
    }
    if (PluginsInitialization::isPluginInitialized) {
        RewardedVideoHandler::Instance().m_rewardedVideoType = type;
        ads.ShowRewardedVideo(kRewardedVideoPlaceholder);
    }
    // The next completion, from whatever request, is rewarded once.
    PluginsInitialization::isRewarded = false;
}

void LevelsUIManager::DismissRewardedVideoScreen() {
    Resume();
    LockScreens(ScreenName::TimesUpScreen, true);
}

void LevelsUIManager::DismissHealthRewardedVideoScreen() {
    DismissRewardedVideoScreen();
}

void LevelsUIManager::NoRewardForUser() {
    LockScreens(ScreenName::TimesUpScreen, true);
}

void LevelsUIManager::NoHealthRewardForUser() {
    LockScreens(ScreenName::GameOverScreen, true);
}

void LevelsUIManager::RegisterRewardCallBack() {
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
        case RewardedVideoType::HealthReward:
            Resume();
            break;
        default:
            break;  // another screen's purpose: nothing to grant here
    }
}

void LevelsUIManager::GetReward() {
    Log::Warning("LevelsUIManager: time reward granted, ", kTimeReward, " s more");
    GameController* game = GameController::instance.Get();
    LevelsController* levels = game != nullptr ? game->m_levelController.Get() : nullptr;
    Timer* timer = levels != nullptr ? levels->_timerScript.Get() : nullptr;
    if (timer != nullptr) {
        timer->TimesUp = false;  // re-arms the running-out test
        timer->LevelTime = engine().time().timeSinceLevelLoad + kTimeReward;
    } else {
        Log::Error("LevelsUIManager: the sequencer's _timerScript is missing; no time granted");
    }
    Resume();
}

void LevelsUIManager::GetHealthReward() {
    Resume();
}

}  // namespace cl
