// A fixture that boots the shipped game on a fresh data folder, for tests that press the widgets a
// player presses.

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "play/Session.h"
#include "support/EngineFixture.h"

namespace cl::testing {

class ShippedGameTest : public ::testing::Test {
protected:
    // Values left in the store by earlier runs (or by a damaged file), before the game starts.
    void Store(const std::vector<std::pair<std::string_view, int32_t>>& values);
    // Boots the shipped game on the data folder at the named scene and runs its first frames.
    void Open(const std::string& scene);

    Engine& engine() { return session->engine(); }
    PrefStore& prefs() { return engine().System<PrefStore>(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine().Step(1.0f / 60.0f);
        }
    }

    TempDir dir;
    LogCapture log;
    std::unique_ptr<play::Session> session;
};

}  // namespace cl::testing
