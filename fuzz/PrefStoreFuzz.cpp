// The store's loader on arbitrary bytes in prefs.json: whatever it accepts must write back and
// load again to the same values; whatever it refuses is set aside, never a crash.

#include <bit>
#include <cmath>
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/core/BitCast.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"

namespace {

using cl::PrefValue;

std::map<std::string, PrefValue> ValuesOf(cl::PrefStore& prefs) {
    std::map<std::string, PrefValue> out;
    for (const auto& key : prefs.Keys()) {
        out[key] = *prefs.Get(key);
    }
    return out;
}

bool Same(const std::map<std::string, PrefValue>& a, const std::map<std::string, PrefValue>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.index() != j->second.index()) {
            return false;
        }
        if (const auto* f = std::get_if<float>(&i->second)) {
            if (cl::BitCast<uint32_t>(*f) != cl::BitCast<uint32_t>(std::get<float>(j->second))) {
                return false;
            }
        } else if (std::get<int32_t>(i->second) != std::get<int32_t>(j->second)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = cl::fuzz::ScratchDir() / "prefs";
    fs::remove_all(dir);
    fs::create_directories(dir);
    cl::fuzz::WriteFile(dir / "prefs.json", data, size);
    cl::EngineConfig config;
    config.dataDir = dir.string();

    std::map<std::string, PrefValue> loaded;
    {
        cl::Engine engine(config);
        cl::PrefStore& prefs = engine.System<cl::PrefStore>();
        loaded = ValuesOf(prefs);
        for (const auto& [key, value] : loaded) {
            if (const auto* f = std::get_if<float>(&value); f && !std::isfinite(*f)) {
                std::abort();  // a value the store can never write back
            }
        }
        prefs.SetInt("FuzzTouched", 1);  // forces a write of everything loaded
        engine.Step(0.0f);
        loaded = ValuesOf(prefs);
    }
    cl::Engine again(config);
    if (!Same(ValuesOf(again.System<cl::PrefStore>()), loaded)) {
        std::abort();  // what was written does not load back as it was
    }
    return 0;
}
