#include "play/GameRun.h"

namespace cl::play {

bool GameRun::Boot(std::string& error) {
    session_ = std::make_unique<Session>(options_);
    if (!session_->Boot(error)) {
        return false;
    }
    if (onBoot) {
        onBoot(session_->engine());
    }
    return true;
}

bool GameRun::Restart(std::string& error) {
    const double at = clock();
    frameOffset_ = frames();
    if (recorder_ != nullptr) {
        recorder_->Record(at - recorder_->timeOffset, "restart");
    }
    // The old engine goes first: its store writes what is pending before the new one reads.
    session_.reset();
    offset_ = at;
    if (recorder_ != nullptr) {
        recorder_->timeOffset = offset_;
    }
    ++restarts_;
    // A restart is the game started again: it always begins at build index 0.
    options_.startScene.clear();
    options_.level = 0;
    return Boot(error);
}

bool GameRun::Apply(const ScriptCommand& c) {
    if (c.verb != "restart") {
        return ApplyCommand(engine(), c);
    }
    std::string error;
    if (!Restart(error)) {
        Log::Error("Restart failed: ", error);
        return false;
    }
    return true;
}

void GameRun::SetRecorder(ScriptRecorder* recorder) {
    recorder_ = recorder;
    if (recorder_ != nullptr) {
        recorder_->timeOffset = offset_;
    }
}

}  // namespace cl::play
