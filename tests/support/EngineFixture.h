#pragma once
// The engine fixture: a fresh Engine with a temporary data directory and a captured log.
// Tests build the smallest scene that shows a behaviour, step frames and assert.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/Engine.h"

namespace cl::testing {

// A temporary folder removed when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    // Steps n frames of dt seconds each (the headless runner's 1/60 s by default).
    void StepFrames(int n, float dt = 1.0f / 60.0f);
    // Steps 1/60 s frames until at least `seconds` of unscaled time have passed.
    void StepSeconds(float seconds, float dt = 1.0f / 60.0f);

    LogCapture log;
    TempDir dataDir;
    Engine engine;
};

}  // namespace cl::testing
