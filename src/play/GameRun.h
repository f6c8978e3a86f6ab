#pragma once
// One run of the game as a player has it: a session on a data folder, started again on the same
// folder when the player restarts the game. The run's clock goes on across restarts, so a script
// of the whole run keeps rising times.

#include <functional>
#include <memory>
#include <string>

#include "play/Script.h"
#include "play/Session.h"

namespace cl::play {

class GameRun {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit GameRun(SessionOptions options) : options_(std::move(options)) {}

    // Boots the first session; false with the message when the content has faults.
    [[nodiscard]] bool Boot(std::string& error);
    // Ends the running session (its stored values reach the disk) and boots a new one on the
    // same data folder from build index 0.
    [[nodiscard]] bool Restart(std::string& error);

    // Applies one script command; a restart is carried out here, everything else by the engine.
    bool Apply(const ScriptCommand& c);
    // One frame of 1/60 s.
    void Step() { session_->engine().Step(kFrame); }

    [[nodiscard]] Engine& engine() { return session_->engine(); }
    [[nodiscard]] const content::Content& content() const { return session_->content(); }
    // Seconds of unscaled time since the run began, across restarts.
    [[nodiscard]] double clock() const {
        return offset_ + double(session_->engine().time().unscaledTime);
    }
    // Frames stepped since the run began, across restarts.
    [[nodiscard]] int64_t frames() const {
        return frameOffset_ + session_->engine().time().frameCount;
    }
    [[nodiscard]] int restarts() const { return restarts_; }

    // Records the restarts and keeps the recorder's clock on the run's clock.
    void SetRecorder(ScriptRecorder* recorder);
    // Called after every boot, with the new engine (subscriptions to its events).
    std::function<void(Engine&)> onBoot;

private:
    SessionOptions options_;
    std::unique_ptr<Session> session_;
    ScriptRecorder* recorder_ = nullptr;
    double offset_ = 0.0;
    int64_t frameOffset_ = 0;
    int restarts_ = 0;
};

}  // namespace cl::play
