#include "play/Session.h"

#include <charconv>
#include <csignal>

#include "ads/PluginsInitialization.h"
#include "content/SceneBuilders.h"
#include "platform/prefs/PrefStore.h"
#include "play/Controls.h"
#include "run/GameLinks.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"

namespace cl::play {

namespace {
std::unique_ptr<Engine> MakeEngine(const SessionOptions& options) {
    EngineConfig config;
    config.dataDir = options.dataDir;
    config.randomSeed = options.seed;
    return std::make_unique<Engine>(config);
}
}  // namespace

Session::Session(SessionOptions options) : options_(std::move(options)) {
    // Under a file-size limit a write that reaches it would end the process (SIGXFSZ) with a
    // temp file left behind; ignored, the write fails with EFBIG and the store reports it.
    std::signal(SIGXFSZ, SIG_IGN);
    engine_ = MakeEngine(options_);
}

Session::~Session() = default;

bool Session::Boot(std::string& error) {
    if (!BootEngine(error)) {
        return false;
    }
    if (recorder_ != nullptr) {
        play::SetRecorder(*engine_, recorder_);  // the controls given to the new engine too
    }
    if (onBoot) {
        onBoot(*engine_);
    }
    return true;
}

bool Session::Restart(std::string& error) {
    const double at = clock();
    frameOffset_ = frames();
    if (recorder_ != nullptr) {
        recorder_->Record(at - recorder_->timeOffset, "restart");
    }
    // The old engine goes first: its store writes what is pending before the new one reads.
    engine_.reset();
    offset_ = at;
    if (recorder_ != nullptr) {
        recorder_->timeOffset = offset_;
    }
    ++restarts_;
    // A restart is the game started again: it always begins at build index 0.
    options_.startScene.clear();
    options_.level = 0;
    engine_ = MakeEngine(options_);
    return Boot(error);
}

bool Session::Apply(const ScriptCommand& c) {
    if (c.verb != "restart") {
        return ApplyCommand(*engine_, c);
    }
    std::string error;
    if (!Restart(error)) {
        Log::Error("Restart failed: ", error);
        return false;
    }
    return true;
}

void Session::SetRecorder(ScriptRecorder* recorder) {
    recorder_ = recorder;
    if (recorder_ != nullptr) {
        recorder_->timeOffset = offset_;
    }
    play::SetRecorder(*engine_, recorder);
}

bool Session::BootEngine(std::string& error) {
    // Every run starts from a fresh process's advertising state.
    PluginsInitialization::ResetFlags();
    if (options_.loaded) {
        content_ = *options_.loaded;
    } else {
        const std::string dir =
            options_.contentDir.empty() ? content::DefaultContentDir() : options_.contentDir;
        content::LoadResult loaded = content::LoadContent(dir);
        if (!loaded.ok()) {
            error = "The content in " + dir + " has faults:";
            for (const auto& e : loaded.errors) {
                error += "\n  " + content::FormatError(e);
            }
            return false;
        }
        content_ = std::move(loaded.content);
    }

    const auto& links = content_.catalogue;
    GameLinks& gl = GameLinks::Configured();
    gl.game1 = links.otherGames.at(0);
    gl.game2 = links.otherGames.at(1);
    gl.game3 = links.otherGames.at(2);
    SimulatedAdService& ads = Ads(*engine_);
    ads.script = options_.ads;
    if (!links.rateUs.empty()) {
        ads.script.rateUsLink = links.rateUs;
    }
    if (!links.moreGames.empty()) {
        ads.script.moreGamesLink = links.moreGames;
    }

    content::RegisterScenes(*engine_, content_);

    if (options_.level > 0) {
        if (options_.level > int(content_.levels.size())) {
            error = "There is no level " + std::to_string(options_.level) + "; the game has " +
                    std::to_string(content_.levels.size());
            return false;
        }
        if (options_.train >= int(links.trains.size())) {
            error = "There is no train " + std::to_string(options_.train) +
                    "; the trains are numbered from 0 to " +
                    std::to_string(int(links.trains.size()) - 1);
            return false;
        }
        // Straight into a level: the run state the menus would have set up, carried in the
        // persistent scene, and the ads started as the consent screen would.
        GameObject* run = engine_->CreateObject("SceneController");
        auto* sc = run->AddComponent<SceneController>();
        run->AddComponent<PluginsInitialization>();
        sc->currentLevel = options_.level;
        sc->vehicleNumber = std::max(0, options_.train);
        if (engine_->System<PrefStore>().GetInt(PrefKeys::UserConsent) != 0) {
            Ads(*engine_).Initialize(true);
        }
        engine_->LoadScene(content::kLevelScene);
        return true;
    }
    int index = 0;
    if (!options_.startScene.empty()) {
        int parsed = -1;
        const auto& s = options_.startScene;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), parsed);
        index =
            r.ec == std::errc() && r.ptr == s.data() + s.size() ? parsed : engine_->BuildIndexOf(s);
        if (index < 0 || index >= engine_->sceneCountInBuildList()) {
            error = "There is no scene '" + s + "' in the build list";
            return false;
        }
        if (index != content::kStartUpScene) {
            GameObject* run = engine_->CreateObject("SceneController");
            run->AddComponent<SceneController>();
            run->AddComponent<PluginsInitialization>();
            if (engine_->System<PrefStore>().GetInt(PrefKeys::UserConsent) != 0) {
                Ads(*engine_).Initialize(true);
            }
        }
    }
    engine_->LoadScene(index);
    return true;
}

}  // namespace cl::play
