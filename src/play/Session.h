#pragma once
// A game session, the one host of the game for the simulator and the window: the engine set up
// with the shipped content, the build list of every scene, and the start-up choices (data folder,
// first scene, level, train, the advertising script). A restart ends the running engine (its
// stored values reach the disk) and boots a new one on the same data folder, as a player starting
// the game again has it; the session's clock and frame count go on across restarts, so a script
// of the whole session keeps rising times.

#include <functional>
#include <memory>
#include <string>

#include "content/Content.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "play/Script.h"

namespace cl::play {

struct SessionOptions {
    std::string dataDir;     // preference folder; empty: the user's data directory
    std::string contentDir;  // empty: the shipped content
    std::string startScene;  // a build-list name or index; empty: build index 0 (start-up)
    int level = 0;           // > 0: start that level directly (the level scene with currentLevel)
    int train = -1;          // >= 0: the chosen train for a directly started level
    AdScript ads;            // how the simulated advertising service behaves
    uint64_t seed = 0x5eed;
    // The content of contentDir, when the caller has loaded it without faults already (the
    // simulator's command line checks --level and --train against it); empty: Boot loads it.
    std::shared_ptr<const content::Content> loaded;
};

class Session {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit Session(SessionOptions options);
    ~Session();

    // Loads and validates the content, registers the scenes and loads the first one, then calls
    // onBoot. On failure the message names every fault and nothing is started.
    [[nodiscard]] bool Boot(std::string& error);
    // Ends the running engine (its stored values reach the disk) and boots a new one on the same
    // data folder from build index 0. References to the old engine are dangling from then on:
    // a host re-takes engine() and whatever it installed on it (onBoot is called for that).
    [[nodiscard]] bool Restart(std::string& error);

    // Applies one script command; a restart is carried out here, everything else by the engine.
    bool Apply(const ScriptCommand& c);
    // One frame of 1/60 s.
    void Step() { engine_->Step(kFrame); }

    // The running engine (a new one after each restart).
    [[nodiscard]] Engine& engine() { return *engine_; }
    [[nodiscard]] const content::Content& content() const { return content_; }
    [[nodiscard]] const SessionOptions& options() const { return options_; }
    // Seconds of unscaled time since the session began, across restarts.
    [[nodiscard]] double clock() const { return offset_ + double(engine_->time().unscaledTime); }
    // Frames stepped since the session began, across restarts.
    [[nodiscard]] int64_t frames() const { return frameOffset_ + engine_->time().frameCount; }
    [[nodiscard]] int restarts() const { return restarts_; }

    // The session's one recorder: the controls given to its engines (play/Controls.h) and the
    // restarts, on the session's clock. Null stops recording.
    void SetRecorder(ScriptRecorder* recorder);
    // Called after every boot, with the new engine (subscriptions to its events).
    std::function<void(Engine&)> onBoot;

private:
    [[nodiscard]] bool BootEngine(std::string& error);

    SessionOptions options_;
    std::unique_ptr<Engine> engine_;
    content::Content content_;
    ScriptRecorder* recorder_ = nullptr;
    double offset_ = 0.0;
    int64_t frameOffset_ = 0;
    int restarts_ = 0;
};

}  // namespace cl::play
