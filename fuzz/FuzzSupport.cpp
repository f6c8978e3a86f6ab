#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "platform/core/Log.h"

namespace cl::fuzz {

namespace {
struct Scratch {
    Scratch() {
        // Every process under node has the same id: a random part keeps parallel replays apart.
        path = std::filesystem::temp_directory_path() /
               ("commuter-fuzz-" + std::to_string(::getpid()) + "-" +
                std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
        // Most inputs are refused with an error line; they would drown the fuzzer's own output.
        Log::SetSink([](LogLevel, std::string_view) {});
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};
}  // namespace

const std::filesystem::path& ScratchDir() {
    static Scratch scratch;
    return scratch.path;
}

void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    // Truncating keeps the tail of a longer earlier input out of a shorter one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace cl::fuzz
