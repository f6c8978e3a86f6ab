/*
 * Seeds preferences through a short-lived engine and then boots a game session on the same data
 * folder, so Store has to run before Open.
 */
#include "support/ShippedGame.h"

namespace cl::testing {

void ShippedGameTest::Store(const std::vector<std::pair<std::string_view, int32_t>>& values) {
    EngineConfig c;
    c.dataDir = dir.path().string();
    Engine earlier(c);
    for (const auto& [key, value] : values) {
        earlier.System<PrefStore>().SetInt(key, value);
    }
    earlier.Step(0.0f);  // written at the end of the frame
}

void ShippedGameTest::Open(const std::string& scene) {
    // The previous session is destroyed before its successor is created, so two never use the
    // folder together.
    session.reset();
    play::SessionOptions o;
    o.dataDir = dir.path().string();
    o.startScene = scene;
    session = std::make_unique<play::Session>(o);
    std::string error;
    ASSERT_TRUE(session->Boot(error)) << error;
    Step(3);
    ASSERT_EQ(engine().ActiveScene().name(), scene);
}

}  // namespace cl::testing
