#pragma once
// A game session: the engine set up with the shipped content, the build list of every scene, and
// the start-up choices of the simulator and the window (data folder, first scene, level, train,
// the advertising script). Both programs run the real game through it.

#include <functional>
#include <memory>
#include <string>

#include "content/Content.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"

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
    explicit Session(SessionOptions options);
    ~Session();

    // Loads and validates the content, registers the scenes and loads the first one. On failure
    // the message names every fault and nothing is started.
    [[nodiscard]] bool Boot(std::string& error);

    [[nodiscard]] Engine& engine() { return *engine_; }
    [[nodiscard]] const content::Content& content() const { return content_; }
    [[nodiscard]] const SessionOptions& options() const { return options_; }

private:
    SessionOptions options_;
    std::unique_ptr<Engine> engine_;
    content::Content content_;
};

}  // namespace cl::play
