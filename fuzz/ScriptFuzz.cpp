// The input-script parser on arbitrary text: every command it accepts prints and parses back to
// itself and can be applied (here to an engine without a level, where it finds nothing).

#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Engine.h"
#include "play/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cl::Engine* engine = [] {
        cl::fuzz::ScratchDir();  // quiet log
        cl::EngineConfig config;
        config.dataDir = (cl::fuzz::ScratchDir() / "script").string();
        return new cl::Engine(config);
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    cl::play::ScriptParseError error{};
    const auto commands = cl::play::ParseScript(text, error);
    if (!commands) {
        if (error.line < 1 || error.message.empty()) {
            std::abort();  // a refusal must say where and why
        }
        return 0;
    }
    for (const auto& c : *commands) {
        cl::play::ScriptParseError again{};
        const auto reparsed = cl::play::ParseScript(cl::play::FormatCommand(c), again);
        if (!reparsed || reparsed->size() != 1 || (*reparsed)[0].verb != c.verb ||
            (*reparsed)[0].argument != c.argument) {
            std::abort();  // a recording of this command would not replay
        }
        (void)cl::play::ApplyCommand(*engine, c);
    }
    return 0;
}
