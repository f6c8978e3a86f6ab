#include "play/Simulator.h"

#include <chrono>
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "content/SceneBuilders.h"
#include "level_ui/LevelsUIManager.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/StarController.h"
#include "levels/Timer.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Ui.h"
#include "play/Controls.h"
#include "play/Session.h"
#include "run/PrefKeys.h"

namespace cl::play {

namespace {

class EventLog {
public:
    explicit EventLog(const std::string& path) : path_(path) {
        if (!path.empty()) {
            file_.open(path, std::ios::trunc);
            if (!file_) {
                Log::Error("Cannot write the event log to ", path);
            }
        }
    }
    // Whether every line reached the file (a full disk shows only when the buffer is written).
    [[nodiscard]] bool Finish() {
        if (path_.empty()) {
            return true;
        }
        if (file_.is_open()) {
            file_.close();
        }
        return !file_.fail();
    }
    [[nodiscard]] const std::string& path() const { return path_; }
    void Write(Session& run, const std::string& event, nlohmann::json fields = {}) {
        if (!file_) {
            return;
        }
        nlohmann::json j = {{"t", run.clock()}, {"frame", run.frames()}, {"event", event}};
        for (auto& [k, v] : fields.items()) {
            j[k] = v;
        }
        file_ << j.dump() << '\n';
    }

private:
    std::string path_;
    std::ofstream file_;
};

constexpr int kScreens = LevelsUIManager::kScreenCount;

// The state of one simulator run, its sections in the order a frame visits them.
class SimRun {
public:
    // Options and output stream are kept as references, so both must outlive this object.
    SimRun(const SimOptions& options, std::ostream& out)
        : options_(options),
          out_(out),
          run_(options.session),
          events_(options.eventsPath),
          autopilot_(options.autopilot) {}

    int Run(SimSummary* summaryOut);

private:
    void Subscribe(Engine& engine);
    [[nodiscard]] double TimeLimit() const;
    void GiveInput();
    void NoteScene();
    void NoteScreens(LevelsUIManager& ui, LevelsController& seq);
    void NoteEnd(ScreenName s, const std::string& gameOverText, LevelsController& seq);
    [[nodiscard]] bool ShouldStop() const;
    int Report(SimSummary* summaryOut, double wallSeconds);

    const SimOptions& options_;
    std::ostream& out_;
    Session run_;
    EventLog events_;
    Autopilot autopilot_;
    ScriptRecorder recorder_;
    std::optional<ScriptPlayer> script_;
    SimSummary summary_;
    size_t adCalls_ = 0;
    const Scene* lastScene_ = nullptr;
    int lastTask_ = -2;
    bool shown_[kScreens] = {};
    // This and scriptDoneAt_ are times on the run's clock; a negative value means not set yet.
    double endAt_ = -1.0;
    double scriptDoneAt_ = -1.0;
};

void SimRun::Subscribe(Engine& engine) {
    // Called at boot with the engine to watch. Setting these back makes NoteScene read that
    // engine's ad calls from the first and report its first scene, after closing any screens still
    // marked as shown.
    adCalls_ = 0;
    lastScene_ = nullptr;
    auto& prefs = engine.System<PrefStore>();
    prefs.OnChanged.Subscribe([this, &prefs](const std::string& key) {
        // Stays null, and is logged as null, when the key no longer has a value.
        nlohmann::json value;
        if (auto v = prefs.Get(key)) {
            value = std::holds_alternative<int32_t>(*v) ? nlohmann::json(std::get<int32_t>(*v))
                                                        : nlohmann::json(std::get<float>(*v));
        }
        events_.Write(run_, "stored", {{"key", key}, {"value", value}});
    });
    engine.System<UiSystem>().onInput.Subscribe(
        [this](const GameObject& go, std::string_view what) {
            events_.Write(run_, "input", {{"object", go.name()}, {"kind", std::string(what)}});
        });
    Ads(engine).onRewardedVideoCompleted.Subscribe([this] { events_.Write(run_, "ad completed"); });
}

double SimRun::TimeLimit() const {
    if (options_.maxSeconds > 0.0) {
        return options_.maxSeconds;
    }
    // A script ending at 30 s gets a limit of 35.5 s. ShouldStop normally ends the run just after
    // 35 s, so this limit is only the backstop.
    if (options_.script) {
        // A script plays to its last command, then 5 s more.
        return (options_.script->empty() ? 0.0 : options_.script->back().time) + 5.5;
    }
    // Sums over all levels, even if only one is played: levels of 100 and 200 s give 120 + 250 +
    // 500 = 870 s.
    double limit = 120.0;
    for (const auto& l : run_.content().levels) {
        limit += l.time * 2.5;
    }
    return limit;
}

void SimRun::GiveInput() {
    const double now = run_.clock();
    // With a script the autopilot is never ticked, so the two cannot both give input.
    if (!script_) {
        autopilot_.Tick(run_.engine());
        return;
    }
    // Commands go through GameRun and not straight to ApplyCommand, which does not know "restart".
    script_->Tick(now, [this](const ScriptCommand& c) { run_.Apply(c); });
    // Noted once, in the frame the last command is handed out. An empty script is finished at the
    // first call.
    if (script_->finished() && scriptDoneAt_ < 0) {
        scriptDoneAt_ = now;
    }
}

void SimRun::NoteScene() {
    Engine& engine = run_.engine();
    if (&engine.ActiveScene() != lastScene_) {
        // The screens of the scene left are gone with it.
        for (int s = 0; s < kScreens; ++s) {
            if (shown_[s]) {
                events_.Write(run_, "screen-hidden", {{"screen", ToLogText(ScreenName(s))}});
            }
        }
        lastScene_ = &engine.ActiveScene();
        lastTask_ = -2;
        std::fill(std::begin(shown_), std::end(shown_), false);
        events_.Write(
            run_, "scene",
            {{"index", engine.ActiveSceneIndex()}, {"name", engine.ActiveScene().name()}});
    }
    SimulatedAdService& ads = Ads(engine);
    for (; adCalls_ < ads.calls().size(); ++adCalls_) {
        events_.Write(run_, "ad",
                      {{"call", ads.calls()[adCalls_].what},
                       {"placeholder", ads.calls()[adCalls_].placeholder}});
    }
}

void SimRun::NoteScreens(LevelsUIManager& ui, LevelsController& seq) {
    if (seq.m_level.currentTaskNo != lastTask_) {
        lastTask_ = seq.m_level.currentTaskNo;
        events_.Write(run_, "step", {{"level", seq.currentLevel}, {"slot", lastTask_}});
    }
    GameObject* screens[LevelsUIManager::kScreenCount];
    ui.GetScreenObjects(screens);
    for (int s = 0; s < kScreens; ++s) {
        GameObject* go = screens[s];
        const bool on = go != nullptr && go->activeInHierarchy();
        if (on == shown_[s]) {
            continue;
        }
        shown_[s] = on;
        nlohmann::json fields = {{"screen", ToLogText(ScreenName(s))}, {"level", seq.currentLevel}};
        if (!on) {
            events_.Write(run_, "screen-hidden", fields);
            continue;
        }
        std::string text;
        if (ScreenName(s) == ScreenName::GameOverScreen && ui.GameOverText) {
            if (ui.GameOverText->GetComponent<Text>() != nullptr) {
                text = ui.GameOverReason();  // as stored, quotes and all
                fields["text"] = text;
            }
        }
        events_.Write(run_, "screen", fields);
        if (IsEndScreen(ScreenName(s))) {
            NoteEnd(ScreenName(s), text, seq);
        }
    }
}

void SimRun::NoteEnd(ScreenName s, const std::string& gameOverText, LevelsController& seq) {
    Engine& engine = run_.engine();
    LevelResult r;
    r.level = seq.currentLevel;
    r.seconds = Timer::RunningLevelClock(engine);  // the level's clock, as the game records it
    r.result = s == ScreenName::GameOverScreen  ? "game over: " + gameOverText
               : s == ScreenName::TimesUpScreen ? "time's up"
                                                : "complete";
    GameController* game = GameController::instance.Get();
    StarController* stars =
        game ? game->gameObject().GetComponentInChildren<StarController>(true) : nullptr;
    r.stars = stars ? stars->StarCount : 0;
    // The level pays after the screen appears; the cash is read a frame later.
    summary_.levels.push_back(r);
    const bool lastLevel = s == ScreenName::LastLevelCompleteScreen;
    const bool more = r.result == "complete" && !lastLevel && options_.all;
    // A script goes on to its last command: it may press what the end screen offers.
    if (!more && endAt_ < 0 && !script_) {
        endAt_ = run_.clock() + 1.0;
    }
}

bool SimRun::ShouldStop() const {
    const double now = run_.clock();
    // endAt_ is set only in runs without a script, and scriptDoneAt_ only in runs with one, so
    // just one of the two tests can apply to a run.
    if (endAt_ >= 0 && now >= endAt_) {
        return true;
    }
    return scriptDoneAt_ >= 0 && now - scriptDoneAt_ > 5.0;
}

int SimRun::Run(SimSummary* summaryOut) {
    Log::SetQuiet(options_.quiet);
    Log::SetVerbose(options_.verbose);
    run_.onBoot = [this](Engine& engine) { Subscribe(engine); };
    std::string error;
    if (!run_.Boot(error)) {
        out_ << error << '\n';
        return 2;
    }
    if (const auto& prefs = run_.engine().System<PrefStore>();
        prefs.folder() == PrefStore::Folder::InUse || prefs.folder() == PrefStore::Folder::NoLock) {
        out_ << prefs.notice() << '\n';
        return 2;  // another game may have the folder: change nothing
    }
    if (!options_.recordPath.empty()) {
        run_.SetRecorder(&recorder_);
    }
    if (options_.script) {
        script_.emplace(*options_.script);
    }
    const double limit = TimeLimit();
    const auto wallStart = std::chrono::steady_clock::now();
    while (run_.clock() < limit) {
        GiveInput();
        if (run_.engine().quitRequested()) {
            break;
        }
        run_.Step();
        if (options_.onFrame) {
            options_.onFrame(run_.engine());
        }
        NoteScene();
        LevelsUIManager* ui = LevelsUIManager::instance.Get();
        GameController* game = GameController::instance.Get();
        if (ui != nullptr && game != nullptr && game->m_levelController) {
            NoteScreens(*ui, *game->m_levelController);
            if (!summary_.levels.empty() && summary_.levels.back().cash == 0) {
                summary_.levels.back().cash =
                    run_.engine().System<PrefStore>().GetInt(PrefKeys::PlayerCash);
            }
        }
        if (ShouldStop()) {
            break;
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return Report(summaryOut, wall);
}

int SimRun::Report(SimSummary* summaryOut, double wall) {
    bool outputLost = false;
    if (!options_.recordPath.empty()) {
        run_.SetRecorder(nullptr);
        if (!recorder_.Save(options_.recordPath)) {
            out_ << "could not write the recording to " << options_.recordPath << '\n';
            outputLost = true;
        }
    }
    if (!events_.Finish()) {
        out_ << "could not write the event log to " << events_.path() << '\n';
        outputLost = true;
    }
    auto& prefs = run_.engine().System<PrefStore>();
    // What the run ends with is what counts: a save that failed earlier may succeed now.
    prefs.Flush();
    summary_.simulatedSeconds = run_.clock();
    summary_.frames = run_.frames();
    summary_.finalState = script_ ? "script" : autopilot_.state();
    int complete = 0;
    for (const auto& r : summary_.levels) {
        out_ << "level " << r.level << ": " << r.result << " in " << int(r.seconds) << " s, "
             << r.stars << (r.stars == 1 ? " star" : " stars") << ", cash " << r.cash << '\n';
        complete += r.result == "complete" ? 1 : 0;
    }
    out_ << "summary: " << complete << " of " << summary_.levels.size() << " levels complete, cash "
         << prefs.GetInt(PrefKeys::PlayerCash) << ", open levels "
         << prefs.GetInt(PrefKeys::LevelsUnlocked) << ", " << summary_.frames << " frames, "
         << int(summary_.simulatedSeconds) << " simulated s in " << wall << " s wall";
    if (wall > 0) {
        out_ << " (" << int(summary_.simulatedSeconds / wall) << "x)";
    }
    out_ << ", ended at " << summary_.finalState << '\n';
    if (summaryOut) {
        *summaryOut = summary_;
    }
    if (prefs.saveFailed()) {
        out_ << prefs.notice() << '\n';
        return 3;
    }
    if (outputLost) {
        return 3;
    }
    const bool allOk = !summary_.levels.empty() && complete == int(summary_.levels.size());
    return allOk ? 0 : 1;
}

}  // namespace

// Each call builds its own SimRun, so no results carry over between runs. When the run stops early
// with code 2, `summaryOut` is left untouched. The quiet and verbose log settings stay as this run
// set them.
int RunSimulation(const SimOptions& options, std::ostream& out, SimSummary* summaryOut) {
    SimRun run(options, out);
    return run.Run(summaryOut);
}

}  // namespace cl::play
