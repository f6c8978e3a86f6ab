#include "play/Simulator.h"

#include <chrono>
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "content/SceneBuilders.h"
#include "level_ui/LevelsUIManager.h"
#include "levels/LevelsController.h"
#include "levels/StarController.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Ui.h"
#include "play/Controls.h"
#include "run/GameController.h"
#include "run/PrefKeys.h"

namespace cl::play {

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class EventLog {
public:
    explicit EventLog(const std::string& path) {
        if (!path.empty()) {
            file_.open(path, std::ios::trunc);
            if (!file_) {
                Log::Error("Cannot write the event log to ", path);
            }
        }
    }
    void Write(const Engine& e, const std::string& event, nlohmann::json fields = {}) {
        if (!file_) {
            return;
        }
        nlohmann::json j = {
            {"t", e.time().unscaledTime}, {"frame", e.time().frameCount}, {"event", event}};
        for (auto& [k, v] : fields.items()) {
            j[k] = v;
        }
        file_ << j.dump() << '\n';
    }

private:
    std::ofstream file_;
};

const char* kScreenEvents[] = {"PauseScreen",
                               "LevelCompleteScreen",
                               "LastLevelCompleteScreen",
                               "RateUsScreen",
                               "TimesUpScreen",
                               "GameOverScreen",
                               "TimeRewardedVideoScreen",
                               "BulletRewardedVideoScreen",
                               "VideoNotAvailableScreen"};

}  // namespace

int RunSimulation(const SimOptions& options, std::ostream& out, SimSummary* summaryOut) {
    Log::SetQuiet(options.quiet);
    Log::SetVerbose(options.verbose);
    play::Session session(options.session);
    std::string error;
    if (!session.Boot(error)) {
        out << error << '\n';
        return 2;
    }
    Engine& engine = session.engine();
    EventLog events(options.eventsPath);
    auto& prefs = engine.System<PrefStore>();
    if (prefs.folder() == PrefStore::Folder::InUse) {
        out << prefs.notice() << '\n';
        return 2;
    }
    prefs.OnChanged.Subscribe([&](const std::string& key) {
        nlohmann::json value;
        if (auto v = prefs.Get(key)) {
            value = std::holds_alternative<int32_t>(*v) ? nlohmann::json(std::get<int32_t>(*v))
                                                        : nlohmann::json(std::get<float>(*v));
        }
        events.Write(engine, "stored", {{"key", key}, {"value", value}});
    });
    engine.System<UiSystem>().onInput.Subscribe([&](const GameObject& go, std::string_view what) {
        events.Write(engine, "input", {{"object", go.name()}, {"kind", std::string(what)}});
    });
    SimulatedAdService& ads = Ads(engine);
    ads.onRewardedVideoCompleted.Subscribe([&] { events.Write(engine, "ad completed"); });
    size_t adCalls = 0;

    play::Autopilot autopilot(options.autopilot);
    play::ScriptRecorder recorder;
    if (!options.recordPath.empty()) {
        play::SetRecorder(&recorder);
    }
    std::optional<play::ScriptPlayer> script;
    if (options.script) {
        script.emplace(*options.script);
    }

    double limit = options.maxSeconds;
    if (limit <= 0.0) {
        limit = 120.0;
        for (const auto& l : session.content().levels) {
            limit += l.time * 2.5;
        }
    }

    SimSummary summary;
    const Scene* lastScene = nullptr;
    int lastTask = -2;
    bool shown[9] = {};
    double endAt = -1.0;
    double scriptDoneAt = -1.0;
    const auto wallStart = std::chrono::steady_clock::now();

    while (engine.time().unscaledTime < limit && !engine.quitRequested()) {
        const double now = engine.time().unscaledTime;
        if (script) {
            script->Tick(engine, now);
            if (script->finished() && scriptDoneAt < 0) {
                scriptDoneAt = now;
            }
        } else {
            autopilot.Tick(engine);
        }
        engine.Step(kFrame);
        if (options.onFrame) {
            options.onFrame(engine);
        }

        if (&engine.ActiveScene() != lastScene) {
            lastScene = &engine.ActiveScene();
            lastTask = -2;
            std::fill(std::begin(shown), std::end(shown), false);
            events.Write(
                engine, "scene",
                {{"index", engine.ActiveSceneIndex()}, {"name", engine.ActiveScene().name()}});
        }
        for (; adCalls < ads.calls().size(); ++adCalls) {
            events.Write(engine, "ad",
                         {{"call", ads.calls()[adCalls].what},
                          {"placeholder", ads.calls()[adCalls].placeholder}});
        }
        LevelsUIManager* ui = LevelsUIManager::instance.Get();
        GameController* game = GameController::instance.Get();
        if (ui == nullptr || game == nullptr || !game->m_levelController) {
            if (scriptDoneAt >= 0 && now - scriptDoneAt > 5.0) {
                break;
            }
            continue;
        }
        LevelsController& seq = *game->m_levelController;
        if (seq.m_level.currentTaskNo != lastTask) {
            lastTask = seq.m_level.currentTaskNo;
            events.Write(engine, "step", {{"level", seq.currentLevel}, {"slot", lastTask}});
        }
        for (int s = 0; s < 9; ++s) {
            GameObject* go = ui->getScreenObject(ScreenName(s));
            const bool on = go != nullptr && go->activeInHierarchy();
            if (on && !shown[s]) {
                nlohmann::json fields = {{"screen", kScreenEvents[s]}, {"level", seq.currentLevel}};
                std::string text;
                if (ScreenName(s) == ScreenName::GameOverScreen && ui->GameOverText) {
                    if (auto* t = ui->GameOverText->GetComponent<Text>()) {
                        text = t->text;
                        fields["text"] = text;
                    }
                }
                events.Write(engine, "screen", fields);
                const bool end = ScreenName(s) == ScreenName::LevelCompleteScreen ||
                                 ScreenName(s) == ScreenName::LastLevelCompleteScreen ||
                                 ScreenName(s) == ScreenName::GameOverScreen ||
                                 ScreenName(s) == ScreenName::TimesUpScreen;
                if (end) {
                    LevelResult r;
                    r.level = seq.currentLevel;
                    r.seconds = engine.time().timeSinceLevelLoad;
                    r.result = ScreenName(s) == ScreenName::GameOverScreen  ? "game over: " + text
                               : ScreenName(s) == ScreenName::TimesUpScreen ? "time's up"
                                                                            : "complete";
                    StarController* stars =
                        game->gameObject().GetComponentInChildren<StarController>(true);
                    r.stars = stars ? stars->StarCount : 0;
                    // The level pays after the screen appears; read the cash a frame later.
                    summary.levels.push_back(r);
                    const bool lastLevel = ScreenName(s) == ScreenName::LastLevelCompleteScreen;
                    const bool more = r.result == "complete" && !lastLevel && options.all;
                    if (!more && endAt < 0) {
                        endAt = now + 1.0;
                    }
                }
            }
            shown[s] = on;
        }
        if (!summary.levels.empty() && summary.levels.back().cash == 0) {
            summary.levels.back().cash = prefs.GetInt(PrefKeys::PlayerCash);
        }
        if (endAt >= 0 && now >= endAt) {
            break;
        }
        if (scriptDoneAt >= 0 && now - scriptDoneAt > 5.0) {
            break;
        }
    }
    if (!options.recordPath.empty()) {
        play::SetRecorder(nullptr);
        if (!recorder.Save(options.recordPath)) {
            out << "could not write the recording to " << options.recordPath << '\n';
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    summary.simulatedSeconds = engine.time().unscaledTime;
    summary.frames = engine.time().frameCount;
    summary.finalState = script ? "script" : autopilot.state();
    int complete = 0;
    for (const auto& r : summary.levels) {
        out << "level " << r.level << ": " << r.result << " in " << int(r.seconds) << " s, "
            << r.stars << (r.stars == 1 ? " star" : " stars") << ", cash " << r.cash << '\n';
        complete += r.result == "complete" ? 1 : 0;
    }
    out << "summary: " << complete << " of " << summary.levels.size() << " levels complete, cash "
        << prefs.GetInt(PrefKeys::PlayerCash) << ", open levels "
        << prefs.GetInt(PrefKeys::LevelsUnlocked) << ", " << summary.frames << " frames, "
        << int(summary.simulatedSeconds) << " simulated s in " << wall << " s wall";
    if (wall > 0) {
        out << " (" << int(summary.simulatedSeconds / wall) << "x)";
    }
    out << ", ended at " << summary.finalState << '\n';
    if (summaryOut) {
        *summaryOut = summary;
    }
    if (prefs.saveFailed()) {
        out << prefs.notice() << '\n';
        return 3;
    }
    const bool allOk = !summary.levels.empty() && complete == int(summary.levels.size());
    return allOk ? 0 : 1;
}

}  // namespace cl::play
