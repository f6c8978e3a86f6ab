#include "play/MonkeyChecks.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "content/SceneBuilders.h"
#include "level_ui/LevelsUIManager.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/ObjectiveManager.h"
#include "platform/ads/AdService.h"
#include "platform/audio/Audio.h"
#include "platform/prefs/PrefStore.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"
#include "play/MonkeyWidgets.h"
#include "run/PlayerController.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"
#include "train/TrainInputController.h"

namespace cl::play {

namespace {

constexpr double kAdGrace = 10.0;  // seconds after a finished video in which a reward may land

// A screen without an object counts as hidden, so callers can ask about any ScreenName without a
// null test of their own.
bool Showing(const LevelsUIManager& ui, ScreenName s) {
    GameObject* go = ui.getScreenObject(s);
    return go != nullptr && go->activeInHierarchy();
}

// Takes an int rather than a ScreenName because LevelState::endKind is -1 until the level ends,
// and that must answer false.
bool IsCompletion(int kind) {
    return kind == int(ScreenName::LevelCompleteScreen) ||
           kind == int(ScreenName::LastLevelCompleteScreen);
}

std::string ScreenText(int kind) {
    return std::string(ToLogText(ScreenName(kind)));
}

// The numbered key's number, or -1 when the key is not prefix + number.
int KeyNumber(std::string_view key, std::string_view prefix) {
    // A key equal to the bare prefix has no number. With prefix "P", "P12" gives 12, while "P" and
    // "P1x" both give -1.
    if (key.size() <= prefix.size() || key.substr(0, prefix.size()) != prefix) {
        return -1;
    }
    int n = 0;
    for (char c : key.substr(prefix.size())) {
        // The limit is tested before the multiplication, so n stays near a million at most and a
        // very long run of digits cannot overflow the int.
        if (c < '0' || c > '9' || n > 100000) {
            return -1;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

bool IsDrivingControl(std::string_view name) {
    using namespace content::names;
    return name == kSpeedSlider || name == kTurnSlider || name == kBrakeButton ||
           name == kOpenDoorButton || name == kCloseDoorButton || name == kCameraButton;
}

// The screen over the level's driving controls, or empty: a dialog screen or the objective card.
std::string BlockingScreen(Engine& engine) {
    if (LevelsUIManager* ui = LevelsUIManager::instance.Get()) {
        for (int s = 0; s < kScreenNameCount; ++s) {
            if (Showing(*ui, ScreenName(s))) {
                return ScreenText(s);
            }
        }
    }
    Scene& scene = engine.ActiveScene();
    for (int i = 0; i < scene.rootCount(); ++i) {
        if (auto* om = scene.GetRoot(i)->GetComponent<ObjectiveManager>()) {
            if (om->ObjectiveUI && om->ObjectiveUI->activeInHierarchy()) {
                return "objective card";
            }
        }
    }
    return {};
}

}  // namespace

// --- Setup
// ----------------------------------------------------------------------------------------

MonkeyChecks::MonkeyChecks(const content::Content& content) : levels_(int(content.levels.size())) {
    // The position in each price list is the number at the end of the matching ownership key, so
    // the catalogue's order must be kept.
    for (const auto& t : content.catalogue.trains) {
        trainPrices_.push_back(t.price);
    }
    for (const auto& b : content.catalogue.bikes) {
        bikePrices_.push_back(b.price);
    }
}

// The baseline is read before the subscriptions are made, so values already stored never look like
// changes. The tally, the prices and a pending break survive a restart; everything about the scene
// and the level starts over. The callbacks hold this object and the engine by pointer, so both
// must live as long as the subscriptions can fire.
void MonkeyChecks::Attach(Engine& engine) {
    auto& prefs = engine.System<PrefStore>();
    stored_.clear();
    for (const auto& key : prefs.Keys()) {
        stored_[key] = prefs.GetInt(key);
    }
    changes_.clear();
    // No scene is known yet, so the first EndFrame treats the active scene as a fresh load and
    // runs its entry checks.
    scene_ = nullptr;
    sceneIndex_ = -1;
    level_ = {};
    // The 20 s of CheckStranded count from here, not from the previous engine's clock.
    lastPressable_ = engine.time().unscaledTime;
    // A time far in the past keeps the reward window closed until a video really finishes.
    lastAdCompleted_ = -1e9;
    Engine* e = &engine;
    prefs.OnChanged.Subscribe([this, e](const std::string& key) { OnStored(*e, key); });
    engine.System<UiSystem>().onInput.Subscribe(
        [this, e](const GameObject& go, std::string_view kind) { OnInput(*e, go, kind); });
    Ads(engine).onRewardedVideoCompleted.Subscribe(
        [this, e] { lastAdCompleted_ = e->time().unscaledTime; });
}

void MonkeyChecks::NoteError(std::string_view text) {
    // The first break of a frame wins. EndFrame reports it ahead of its own checks, so later
    // errors in the same frame are dropped.
    if (!pending_) {
        pending_ = "an error was logged: " + std::string(text);
    }
}

void MonkeyChecks::OnInput(Engine& engine, const GameObject& go, std::string_view kind) {
    // sceneIndex_ was set by the last EndFrame, so a press is judged by the scene the player saw
    // when the frame began.
    if (sceneIndex_ != content::kLevelScene) {
        return;
    }
    const std::string& name = go.name();
    const double now = engine.time().unscaledTime;
    // A press on a watch button opens a 10 s window that CheckOffers closes. A second press starts
    // the window again and forgets a video seen since the first.
    if (name == content::names::kWatchTimeVideo || name == "WatchContinueVideo") {
        level_.offerScreen = name == content::names::kWatchTimeVideo
                                 ? int(ScreenName::TimeRewardedVideoScreen)
                                 : int(ScreenName::BulletRewardedVideoScreen);
        level_.watchedAt = now;
        level_.videoShown = false;
    }
    // Lets CheckEndScreens accept that an end screen disappears in this same frame. CheckLevel
    // clears the flag afterwards, so one press excuses one frame.
    if (name == "RestartButton" || name == "MenuButton" ||
        name == content::names::kNextLevelButton) {
        level_.leavePressed = true;
    }
    // The notes above are taken even when a break is already pending; only the search for a new
    // break stops here.
    if (kind == "up" || !IsDrivingControl(name) || pending_) {
        return;
    }
    const std::string over = BlockingScreen(engine);
    if (over.empty() || releasesThisFrame_.count(name) > 0) {
        return;  // letting go of a held control always goes through, so nothing stays held
    }
    // A key must do nothing behind the screen; the pointer only where the screen covers the
    // control (the objective card leaves the speed slider free).
    if (keysThisFrame_.count(name) > 0) {
        pending_ = name + " acted behind the " + over + " (keys must follow the screen)";
        return;
    }
    // The walk over the whole UI is made only once a screen is known to be up. With the objective
    // card showing, a drag on the speed slider finds the slider in this list and passes; a button
    // hidden under a dialog is missing from it and breaks the rule.
    const auto reachable = ReachableWidgets(engine);
    const bool covered = std::none_of(reachable.begin(), reachable.end(),
                                      [&go](const ReachableWidget& w) { return w.object == &go; });
    if (covered) {
        pending_ = name + " acted behind the " + over + ", which covers it";
    }
}

void MonkeyChecks::NoteCommand(const ScriptCommand& c) {
    using namespace content::names;
    // Script verbs on the left, the control each one drives on the right. A driving verb left out
    // would have its key presses judged as pointer presses.
    static const std::pair<const char*, const char*> kKeys[] = {
        {"speed", kSpeedSlider},           {"turn", kTurnSlider},
        {"brake", kBrakeButton},           {"open-doors", kOpenDoorButton},
        {"close-doors", kCloseDoorButton}, {"camera", kCameraButton}};
    // "turn none" lets go of the slider, so it returns before the table and is not also noted as a
    // press. OnInput lets a release through behind any screen.
    if (c.verb == "turn" && c.argument == "none") {
        releasesThisFrame_.insert(kTurnSlider);
        return;
    }
    for (const auto& [verb, control] : kKeys) {
        if (c.verb == verb) {
            keysThisFrame_.insert(control);
        }
    }
}

// --- The frame
// ------------------------------------------------------------------------------------

std::optional<std::string> MonkeyChecks::EndFrame(Engine& engine) {
    // Store changes from here until the next BeginFrame are no longer the game's and only move the
    // baseline.
    inFrame_ = false;
    ++tally_.checks;
    std::optional<std::string> broken = pending_;
    pending_.reset();
    // The order is fixed. CheckScene sets the scene index, resets level_ and opens the reward
    // window; CheckLevel notes the end screen; CheckStored relies on both, so cash stored in the
    // very frame the completion screen appears counts as earned. After a break the remaining
    // checks are skipped for this frame.
    if (!broken) {
        broken = CheckScene(engine);
    }
    if (!broken) {
        broken = CheckLevel(engine);
    }
    if (!broken) {
        broken = CheckStored(engine);
    }
    if (!broken) {
        broken = CheckStranded(engine);
    }
    // Dropped even when a break kept CheckStored from reading them, so no change is held against a
    // later frame.
    changes_.clear();
    keysThisFrame_.clear();
    releasesThisFrame_.clear();
    return broken;
}

// --- Stored values
// --------------------------------------------------------------------------------

int32_t MonkeyChecks::Baseline(const std::string& key) const {
    auto it = stored_.find(key);
    // A key never stored reads as 0, which the rules take as not owned, no best time or no cash.
    return it == stored_.end() ? 0 : it->second;
}

void MonkeyChecks::OnStored(Engine& engine, const std::string& key) {
    auto& prefs = engine.System<PrefStore>();
    const auto value = prefs.Get(key);
    // The rules concern integers only, so a key that now holds a float leaves the baseline.
    if (value && std::holds_alternative<float>(*value)) {
        stored_.erase(key);
        return;
    }
    const int32_t after = prefs.GetInt(key);
    // The change is noted before the baseline moves, so each write is its own step: a value going
    // 0 to 5 to 7 in one frame gives the changes 0 to 5 and 5 to 7.
    if (inFrame_) {
        changes_.push_back({key, Baseline(key), after});
    }
    stored_[key] = after;
}

std::optional<std::string> MonkeyChecks::CheckStored(Engine& engine) {
    auto& prefs = engine.System<PrefStore>();
    // There are two purses whose keys differ in their first letter: PlayerCash buys trains,
    // playerCash buys bicycles. This reads the store itself, not the changes, so a negative value
    // counts whoever wrote it.
    for (std::string_view cash : {PrefKeys::PlayerCash, PrefKeys::playerCash}) {
        if (prefs.GetInt(cash) < 0) {
            return std::string(cash) + " is negative: " + std::to_string(prefs.GetInt(cash));
        }
    }
    const auto& trains = trainPrices_;
    const auto& bikes = bikePrices_;
    for (const Change& c : changes_) {
        std::optional<std::string> broken;
        const int train = KeyNumber(c.key, PrefKeys::VehiclePrefix);
        const int bike = KeyNumber(c.key, PrefKeys::UnlockBikePrefix);
        // Only a 1 means owned. Other values under these keys go on to CheckLevelPay, where no
        // rule matches them.
        if (train >= 0 && c.after == 1) {
            // Numbers start at 0, so with 3 trains a stored 1 for number 3 is already outside the
            // catalogue.
            broken = train < int(trains.size())
                         ? CheckPurchase(c, trains[size_t(train)], PrefKeys::PlayerCash)
                         : "train " + std::to_string(train) + " owned, the catalogue has " +
                               std::to_string(trains.size());
        } else if (bike >= 0 && c.after == 1) {
            broken = bike < int(bikes.size())
                         ? CheckPurchase(c, bikes[size_t(bike)], PrefKeys::playerCash)
                         : "bicycle " + std::to_string(bike) + " owned, the catalogue has " +
                               std::to_string(bikes.size());
        } else {
            broken = CheckLevelPay(c);
        }
        if (broken) {
            return broken;
        }
    }
    return std::nullopt;
}

std::optional<std::string> MonkeyChecks::CheckPurchase(const Change& c, int price,
                                                       std::string_view cashKey) {
    // Storing a 1 over a 1 gives the player nothing new, so no payment is needed.
    if (c.before == 1) {
        return std::nullopt;
    }
    if (price == 0) {
        return std::nullopt;  // the free model, owned from the first visit
    }
    // Counted before the payment is looked for, so the tally includes models unlocked by a video.
    ++tally_.purchases;
    for (const Change& pay : changes_) {
        // The payment must be the exact price, from the right purse, within the same frame;
        // whether it was written before or after the ownership does not matter. For a price of
        // 500, cash going from 1200 to 700 matches.
        if (pay.key == cashKey && pay.before - pay.after == price) {
            return std::nullopt;
        }
    }
    if (videoRewardAllowed_) {
        return std::nullopt;  // unlocked by a watched video
    }
    return c.key + " became owned without paying " + std::to_string(price) + " " +
           std::string(cashKey);
}

// Covers changes that are not a new ownership: the unlock count, best times and cash. Each may be
// earned once per level load, tracked by the paid flags in level_, and keys with no rule here
// pass.
std::optional<std::string> MonkeyChecks::CheckLevelPay(const Change& c) {
    const int levels = levels_;
    const bool inLevel = sceneIndex_ == content::kLevelScene;
    const bool completed = inLevel && IsCompletion(level_.endKind);
    const int timeLevel = KeyNumber(c.key, PrefKeys::LevelTimePrefix);
    if (c.key == PrefKeys::LevelsUnlocked) {
        // Pulling a damaged count back into range is allowed anywhere. With 6 levels, 0 may become
        // 1 and 9 may become 6, but 9 becoming 5 is no repair.
        const bool repair =
            (c.before < 1 || c.before > levels) && c.after == std::clamp(c.before, 1, levels);
        if (repair) {
            return std::nullopt;
        }
        if (c.after < 1 || c.after > levels) {
            return "the unlock count was stored as " + std::to_string(c.after) + " with " +
                   std::to_string(levels) + " levels";
        }
        // Completing level 3 may move the count from 3 to 4, once. With 5 levels open, finishing
        // level 3 again must leave the count alone, which is why the old count has to equal the
        // level played.
        const bool byCompletion = completed && !level_.paidUnlock && c.before == level_.level &&
                                  c.after == level_.level + 1;
        // A video opens one level at a time, and only from the level selection scene.
        const bool byVideo = sceneIndex_ == content::kLevelSelectionScene &&
                             c.after == c.before + 1 && videoRewardAllowed_;
        if (byCompletion) {
            level_.paidUnlock = true;
            return std::nullopt;
        }
        if (byVideo) {
            return std::nullopt;
        }
        return "the unlock count went from " + std::to_string(c.before) + " to " +
               std::to_string(c.after) +
               (inLevel ? " in level " + std::to_string(level_.level)
                        : std::string(" outside a level")) +
               (completed ? " after its completion" : " without a completion");
    }
    if (timeLevel >= 0) {
        // The time must belong to the level being played, come after its completion and be stored
        // once per load.
        if (!completed || timeLevel != level_.level || level_.paidTime) {
            return "a best time " + std::to_string(c.after) + " s stored for level " +
                   std::to_string(timeLevel) + " without a completion" +
                   (level_.endKind >= 0 ? " (after " + ScreenText(level_.endKind) + ")"
                                        : std::string{});
        }
        level_.paidTime = true;
        // A stored 0 means no best time yet, so the first one may be anything. After that, 40 s
        // may become 35 s or stay at 40 s, but not 45 s.
        if (c.before > 0 && c.after > c.before) {
            return "the best time of level " + std::to_string(timeLevel) + " went up from " +
                   std::to_string(c.before) + " s to " + std::to_string(c.after) + " s";
        }
        return std::nullopt;
    }
    if (c.key == PrefKeys::PlayerCash && c.after > c.before) {
        // The reward must arrive as a single rise: a second one in the same level is a break even
        // when the first was earned.
        if (inLevel && (!completed || level_.paidCash)) {
            return "cash paid in level " + std::to_string(level_.level) +
                   (level_.paidCash ? " a second time" : " without a completion");
        }
        // Outside a level the flag stays as it was; there a rise needs a recently finished video
        // instead.
        level_.paidCash = level_.paidCash || inLevel;
        if (!inLevel && !videoRewardAllowed_) {
            return "cash rose from " + std::to_string(c.before) + " to " + std::to_string(c.after) +
                   " outside a level without a video";
        }
    }
    // Cash may fall only in a frame where something of that purse's kind became owned. The amount
    // is not compared here, because CheckPurchase matches the price from the ownership side.
    if ((c.key == PrefKeys::PlayerCash || c.key == PrefKeys::playerCash) && c.after < c.before) {
        const std::string_view prefix =
            c.key == PrefKeys::PlayerCash ? PrefKeys::VehiclePrefix : PrefKeys::UnlockBikePrefix;
        for (const Change& bought : changes_) {
            if (KeyNumber(bought.key, prefix) >= 0 && bought.before != 1 && bought.after == 1) {
                return std::nullopt;
            }
        }
        return c.key + " fell from " + std::to_string(c.before) + " to " + std::to_string(c.after) +
               " without a purchase";
    }
    return std::nullopt;
}

// --- Scenes
// ---------------------------------------------------------------------------------------

int MonkeyChecks::UnlockedLevels() const {
    // Reads the count as the repair would leave it, so a damaged 0 still opens level 1. The inner
    // max keeps the upper bound at 1 or more, as std::clamp needs its bounds in order.
    return std::clamp(Baseline(std::string(PrefKeys::LevelsUnlocked)), 1, std::max(1, levels_));
}

std::optional<std::string> MonkeyChecks::CheckScene(Engine& engine) {
    const double now = engine.time().unscaledTime;
    videoRewardAllowed_ = now - lastAdCompleted_ < kAdGrace;
    if (Ads(engine).CountCalls("initialize") > 1) {
        return std::string("the ads were initialised twice");
    }
    const GameObject* settings = engine.ActiveScene().Find("Canvas/SettingScreen");
    const bool settingsShowing = settings != nullptr && settings->activeInHierarchy();
    tally_.settingsOpened += settingsShowing && !settingsShowing_ ? 1 : 0;
    settingsShowing_ = settingsShowing;
    if (&engine.ActiveScene() == scene_) {
        return std::nullopt;
    }
    scene_ = &engine.ActiveScene();
    const int from = sceneIndex_;
    sceneIndex_ = engine.ActiveSceneIndex();
    ++tally_.sceneLoads;
    tally_.scenesVisited.insert(scene_->name());
    level_ = {};
    if (sceneIndex_ == content::kLevelScene) {
        return CheckLevelStart();
    }
    if (scene_->name() == "ModeSelection" && from == engine.BuildIndexOf("BicycleSelection")) {
        const int bike = Baseline(std::string(PrefKeys::currentPlayer));
        if (bike != 0 && Baseline(PrefKeys::UnlockBikeKey(bike)) != 1) {
            return "bicycle " + std::to_string(bike) + " ridden without owning it";
        }
    }
    return std::nullopt;
}

std::optional<std::string> MonkeyChecks::CheckLevelStart() {
    SceneController* run = SceneController::instance.Get();
    if (run == nullptr) {
        return std::nullopt;
    }
    const int level = run->currentLevel;
    const int levels = levels_;
    // Kept before the checks, as the later messages and payment rules name this level.
    level_.level = level;
    if (level < 1 || level > levels) {
        return "level " + std::to_string(level) + " loaded; the content has " +
               std::to_string(levels);
    }
    if (level > UnlockedLevels()) {
        return "level " + std::to_string(level) + " loaded with " +
               std::to_string(UnlockedLevels()) + " open";
    }
    const int train = run->vehicleNumber;
    // Train 0 is free, and UnlockVehicles set to 1 stands for every train, so either one passes
    // without the train's own key.
    const bool owned = train == 0 || Baseline(PrefKeys::VehicleKey(train)) == 1 ||
                       Baseline(std::string(PrefKeys::UnlockVehicles)) == 1;
    if (train < 0 || train >= int(trainPrices_.size()) || !owned) {
        return "train " + std::to_string(train) + " driven without owning it";
    }
    return std::nullopt;
}

std::optional<std::string> MonkeyChecks::CheckStranded(Engine& engine) {
    const double now = engine.time().unscaledTime;
    // ReachableWidgets walks the whole UI, so this looks at one frame in 30, about twice a second
    // at 60 frames a second.
    if (engine.time().frameCount % 30 != 0) {
        return std::nullopt;
    }
    const SimulatedAdService& ads = Ads(engine);
    // A playing video or an open interstitial counts as something to do, so the wait is measured
    // only while the game itself offers nothing.
    if (ads.videoPlaying() || ads.interstitialShowing() || !ReachableWidgets(engine).empty()) {
        lastPressable_ = now;
        return std::nullopt;
    }
    if (now - lastPressable_ > 20.0) {
        return "nothing to press for 20 s in " + engine.ActiveScene().name();
    }
    return std::nullopt;
}

// --- The level scene
// ------------------------------------------------------------------------------

std::optional<std::string> MonkeyChecks::CheckLevel(Engine& engine) {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    GameController* game = GameController::instance.Get();
    if (sceneIndex_ != content::kLevelScene || ui == nullptr || game == nullptr ||
        !game->m_levelController) {
        return std::nullopt;
    }
    // The settings screen stands in for the pause screen: the level stays paused under it.
    const bool paused =
        Showing(*ui, ScreenName::PauseScreen) || Showing(*ui, ScreenName::SettingsScreen);
    std::optional<std::string> broken = CheckEndScreens(engine, *ui, *game);
    if (!broken) {
        broken = CheckTrainStill(engine, *game, paused);
    }
    if (!broken) {
        broken = CheckSound(engine, paused);
    }
    if (!broken) {
        broken = CheckOffers(engine, *ui);
    }
    level_.pausePrev = paused;
    level_.leavePressed = false;
    return broken;
}

std::optional<std::string> MonkeyChecks::CheckEndScreens(Engine& engine, LevelsUIManager& ui,
                                                         GameController& game) {
    int showing = -1;
    int count = 0;
    for (ScreenName s : kEndScreens) {
        if (Showing(ui, s)) {
            showing = int(s);
            ++count;
        }
    }
    if (count > 1) {
        return std::string("two end screens show at once");
    }
    const int task = game.m_levelController->m_level.currentTaskNo;
    // The first end screen fixes the outcome, the time and the task number for the rest of this
    // scene. Later frames are only compared with them.
    if (level_.endKind < 0) {
        if (showing >= 0) {
            level_.endKind = showing;
            level_.endAt = engine.time().unscaledTime;
            level_.taskAtEnd = task;
            ++(IsCompletion(showing) ? tally_.levelsCompleted : tally_.levelsFailed);
        }
        return std::nullopt;
    }
    const std::string ended = ScreenText(level_.endKind);
    if (showing >= 0 && showing != level_.endKind) {
        return "level " + std::to_string(level_.level) +
               " ended a second time: " + ScreenText(showing) + " after " + ended;
    }
    // An end screen may be hidden by the pause screen, or gone in the frame a leaving button was
    // pressed. In other frames it has to stay.
    if (showing < 0 && !Showing(ui, ScreenName::PauseScreen) && !level_.leavePressed) {
        return "the " + ended + " went away without a press of its buttons";
    }
    // A level that ended at step 4 must still be at step 4; a move to 5 means that play went on
    // behind the screen.
    if (task != level_.taskAtEnd) {
        return "level " + std::to_string(level_.level) + " went on after the " + ended + ": step " +
               std::to_string(level_.taskAtEnd) + " to " + std::to_string(task);
    }
    return std::nullopt;
}

std::optional<std::string> MonkeyChecks::CheckTrainStill(Engine& engine, GameController& game,
                                                         bool paused) {
    PlayerController* player = game.m_playerController.Get();
    auto* drive = player ? player->GetComponent<TrainInputController>() : nullptr;
    // The first spline follower stands for the whole train, so its position alone decides whether
    // the train moved.
    SplineFollower* front = drive && !drive->m_SplineControllers.empty()
                                ? drive->m_SplineControllers.front().Get()
                                : nullptr;
    if (front == nullptr) {
        // Forgets the old position, so a train appearing later is not measured against a place
        // where another one stood.
        level_.hasTrain = false;
        return std::nullopt;
    }
    const glm::vec3 pos = front->transform().position();
    // Setting the train down on its track at a step's start is no drive.
    const bool started = drive->isStarted() && level_.trainStarted;
    const float moved = level_.hasTrain && started ? glm::length(pos - level_.trainPos) : 0.0f;
    level_.hasTrain = true;
    level_.trainStarted = drive->isStarted();
    level_.trainPos = pos;
    const double now = engine.time().unscaledTime;
    // The limit is a distance per frame, which leaves room for rounding in the position.
    if (moved <= 0.01f) {
        return std::nullopt;
    }
    // The pause must have been up in the previous frame too, as the train may have moved earlier
    // in the frame that opened it.
    if (paused && level_.pausePrev) {
        return "the train moves under the pause screen";
    }
    // The train gets one second of unscaled time to come to rest, so slowing down under a fresh
    // end screen is no break.
    if (level_.endKind >= 0 && now - level_.endAt > 1.0) {
        return "the train drives on under the " + ScreenText(level_.endKind);
    }
    return std::nullopt;
}

std::optional<std::string> MonkeyChecks::CheckSound(Engine& engine, bool paused) {
    std::vector<SoundState> now;
    for (const AudioSource* s : engine.System<AudioSystem>().sources()) {
        now.push_back({s, s->volume, s->mute});
    }
    std::optional<std::string> broken;
    const PrefStore& prefs = engine.System<PrefStore>();
    const float soundVolume = prefs.GetFloat(PrefKeys::SoundVolume);
    const float musicVolume = prefs.GetFloat(PrefKeys::MusicVolume);
    if (paused && !level_.pausePrev) {
        level_.soundBeforePause = level_.soundLastFrame;
        level_.soundVolumeAtPause = soundVolume;
        level_.musicVolumeAtPause = musicVolume;
    } else if (!paused && level_.pausePrev) {
        const bool volumesSet =
            soundVolume != level_.soundVolumeAtPause || musicVolume != level_.musicVolumeAtPause;
        for (const SoundState& before : level_.soundBeforePause) {
            for (const SoundState& after : now) {
                if (after.source == before.source &&
                    (after.mute != before.mute || (!volumesSet && after.volume != before.volume))) {
                    broken = "sound " + after.source->gameObject().name() + " was " +
                             (before.mute ? "muted" : "on") + " at volume " +
                             std::to_string(before.volume) + " before the pause, " +
                             (after.mute ? "muted" : "on") + " at " + std::to_string(after.volume) +
                             " after it";
                }
            }
        }
    }
    level_.soundLastFrame = std::move(now);
    return broken;
}

std::optional<std::string> MonkeyChecks::CheckOffers(Engine& engine, LevelsUIManager& ui) {
    const double now = engine.time().unscaledTime;
    // A negative time means no watch button is waiting for its result.
    if (level_.watchedAt < 0) {
        return std::nullopt;
    }
    // Latched over the whole window, so a video that started and was closed within the 10 s still
    // counts as shown.
    level_.videoShown = level_.videoShown || Ads(engine).videoPlaying();
    if (now - level_.watchedAt < 10.0) {
        return std::nullopt;
    }
    // Cleared before the verdict, so each press is judged once and a lingering offer is not
    // reported every frame.
    level_.watchedAt = -1.0;
    // A video closed early may leave the offer up with its buttons; no video at all must not.
    if (!level_.videoShown && Showing(ui, ScreenName(level_.offerScreen))) {
        return "Watch video leaves the player waiting on the " + ScreenText(level_.offerScreen);
    }
    return std::nullopt;
}

}  // namespace cl::play
