// Content loading with validation on arbitrary bytes: the first byte picks which file of the
// shipped content the rest replaces. Content that passes validation must build the level scene
// (every environment, its scenery, the sequencer) in bounded time; anything else is reported.

#include <array>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "content/Content.h"
#include "content/SceneBuilders.h"
#include "platform/core/Engine.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 7> kFiles = {"game.json",
                                               "levels.json",
                                               "train.json",
                                               "catalogue.json",
                                               "environments/city.json",
                                               "environments/coast.json",
                                               "environments/countryside.json"};

const fs::path& Pristine() {
    static const fs::path dir = [] {
        const fs::path d = cl::fuzz::ScratchDir() / "content-shipped";
        fs::copy(cl::content::DefaultContentDir(), d, fs::copy_options::recursive);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const fs::path work = cl::fuzz::ScratchDir() / "content";
    const char* file = kFiles[data[0] % kFiles.size()];
    if (!fs::exists(work)) {
        fs::copy(Pristine(), work, fs::copy_options::recursive);
    }
    cl::fuzz::WriteFile(work / file, data + 1, size - 1);
    const cl::content::LoadResult r = cl::content::LoadContent(work.string());
    fs::copy_file(Pristine() / file, work / file, fs::copy_options::overwrite_existing);
    if (!r.ok()) {
        for (const auto& e : r.errors) {
            if (e.message.empty()) {
                std::abort();  // every fault says what is wrong
            }
        }
        return 0;
    }
    cl::EngineConfig config;
    config.dataDir = (cl::fuzz::ScratchDir() / "content-prefs").string();
    cl::Engine engine(config);
    engine.LoadSceneNow("Level",
                        [&](cl::Scene& scene) { cl::content::BuildLevel(scene, r.content); });
    return 0;
}
