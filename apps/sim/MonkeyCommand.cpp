#include "MonkeyCommand.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "play/Monkey.h"

namespace cl::sim {

namespace {

int Usage(std::ostream& os, int code) {
    os << "usage:\n"
          "  commuter-sim monkey --seed S --steps N [--data-dir DIR] [--content DIR]\n"
          "                      [--script-out FILE] [--keep-going]\n"
          "  commuter-sim monkey --replay FILE [--steps N] [--data-dir DIR] [--content DIR]\n"
          "The data folder must be new or empty (default: one under the temporary folder).\n"
          "--keep-going goes on after a break and prints the first break of every kind.\n";
    return code;
}

// Succeeds only if the whole text is used up: "12x" fails, though 12 has by then been written to
// `out`.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

int MonkeyCommand(int argc, char** argv) {
    play::MonkeyOptions o;
    std::string replay;
    bool haveSeed = false, haveSteps = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            return Usage(std::cout, 0);
        }
        if (a == "--keep-going") {
            o.keepGoing = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << a << " needs a value\n";
            return Usage(std::cerr, 2);
        }
        const std::string v = argv[++i];
        if (a == "--seed" && ParseNumber(v, o.seed)) {
            haveSeed = true;
        } else if (a == "--steps" && ParseNumber(v, o.steps) && o.steps > 0) {
            haveSteps = true;
        } else if (a == "--data-dir" && !v.empty()) {
            o.dataDir = v;
        } else if (a == "--content") {
            o.contentDir = v;
        } else if (a == "--script-out") {
            o.scriptPath = v;
        } else if (a == "--replay") {
            replay = v;
        } else {
            std::cerr << "bad option or value: " << a << ' ' << v << '\n';
            return Usage(std::cerr, 2);
        }
    }
    if (!replay.empty()) {
        std::string error;
        auto commands = play::LoadScript(replay, error);
        if (!commands) {
            std::cerr << error << '\n';
            return 2;
        }
        o.scriptPath = replay;
        return play::ReplayWithChecks(*commands, o, std::cout);
    }
    if (!haveSeed || !haveSteps) {
        std::cerr << "the monkey needs --seed and --steps\n";
        return Usage(std::cerr, 2);
    }
    if (!o.scriptPath.empty()) {
        // The script is what reproduces a break; a run that cannot write it is not worth making.
        // Appending creates the file without losing one already there until the run starts.
        std::error_code ec;
        std::ofstream probe;
        if (!std::filesystem::is_directory(o.scriptPath, ec)) {
            probe.open(o.scriptPath, std::ios::app);
        }
        if (!probe.is_open()) {
            std::cerr << "cannot write the script to " << o.scriptPath << '\n';
            return 2;
        }
    }
    return play::RunMonkey(o, std::cout);
}

}  // namespace cl::sim
