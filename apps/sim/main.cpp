// commuter-sim: the game without a window.
//   commuter-sim play [options]     play the real game with the autopilot or an input script
//   commuter-sim validate [DIR]     check a content folder
//   commuter-sim monkey [options]   random play that checks the game's rules (MonkeyCommand.cpp)

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "MonkeyCommand.h"
#include "content/Content.h"
#include "platform/core/CharConv.h"
#include "play/Simulator.h"

namespace {

int Usage(std::ostream& os, int code) {
    os << "usage:\n"
          "  commuter-sim validate [DIR]\n"
          "  commuter-sim play [--data-dir DIR] [--content DIR] [--level N | --all] [--train I]\n"
          "                    [--ads complete|fail|close|twice|none] [--seed S]\n"
          "                    [--miss-turn] [--skip-stop] [--idle] [--decline-video]\n"
          "                    [--script FILE] [--record FILE] [--events FILE] [--max-seconds S] "
          "[--verbose]\n"
          "  commuter-sim monkey --seed S --steps N [--data-dir DIR]   (monkey --help)\n"
          "exit status of play: 0 every level played was completed, 1 otherwise, 2 a bad command\n"
          "line or content, or the data folder is in use by another game or cannot be locked,\n"
          "3 progress, the event log or the recording could not be written\n";
    return code;
}

// The whole text as a number of type T; nothing for "3abc", "", or a value out of range.
template <class T>
std::optional<T> Number(const std::string& text) {
    T v{};
    const auto r = cl::FromChars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return v;
}

// --level and --train against the content that will be played; an invalid content folder is
// left for the run itself to report. Content without faults is handed to the run, which then
// does not read it again.
bool CheckChoices(cl::play::SimOptions& o, bool levelGiven, bool trainGiven) {
    auto r = cl::content::LoadContent(
        o.session.contentDir.empty() ? cl::content::DefaultContentDir() : o.session.contentDir);
    if (!r.ok()) {
        return true;
    }
    const int levels = int(r.content.levels.size());
    // Levels count from 1 and trains from 0, so the two limits differ: with 10 levels, 10 passes
    // and 11 is refused; with 4 trains, 3 passes and 4 is refused. The lower bounds were already
    // checked while the options were parsed.
    if (levelGiven && o.session.level > levels) {
        std::cerr << "--level takes a level number from 1 to " << levels << '\n';
        return false;
    }
    const int trains = int(r.content.catalogue.trains.size());
    if (trainGiven && o.autopilot.train >= trains) {
        std::cerr << "--train takes a train number from 0 to " << trains - 1 << '\n';
        return false;
    }
    // Moving empties r.content, so the counts above must be taken before this.
    o.session.loaded = std::make_shared<const cl::content::Content>(std::move(r.content));
    return true;
}

// An output file named on the command line: refused at once when it cannot be a file we write
// (a directory, an empty name), before anything is played.
bool WritablePath(const char* option, const std::string& path) {
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(path, ec)) {
        std::cerr << option << " takes a file to write, not "
                  << (path.empty() ? "an empty name" : "the directory " + path) << '\n';
        return false;
    }
    return true;
}

// Prints every fault to standard output and returns 1 if the content did not load cleanly, else 0.
int Validate(const std::string& dir) {
    const auto r = cl::content::LoadContent(dir);
    for (const auto& e : r.errors) {
        std::cout << cl::content::FormatError(e) << '\n';
    }
    if (r.ok()) {
        std::cout << dir << ": content is valid (" << r.content.environments.size()
                  << " environments, " << r.content.levels.size() << " levels)\n";
        return 0;
    }
    std::cout << r.errors.size() << (r.errors.size() == 1 ? " fault" : " faults") << " found\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage(std::cerr, 2);
    }
    const std::string command = argv[1];
    if (command == "validate") {
        return Validate(argc > 2 ? argv[2] : cl::content::DefaultContentDir());
    }
    if (command == "--help" || command == "-h" || command == "help") {
        return Usage(std::cout, 0);
    }
    if (command == "monkey") {
        return cl::sim::MonkeyCommand(argc, argv);
    }
    if (command != "play") {
        std::cerr << "unknown command '" << command << "'\n";
        return Usage(std::cerr, 2);
    }
    cl::play::SimOptions o;
    bool levelGiven = false, trainGiven = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            return Usage(std::cout, 0);
        } else if (a == "--data-dir") {
            o.session.dataDir = value();
            if (o.session.dataDir.empty()) {
                // Empty would mean the player's own data folder.
                std::cerr << "--data-dir takes a folder, not an empty name\n";
                return 2;
            }
        } else if (a == "--content") {
            o.session.contentDir = value();
        } else if (a == "--level") {
            const auto n = Number<int>(value());
            if (!n || *n < 1) {
                std::cerr << "--level takes a level number from 1\n";
                return 2;
            }
            levelGiven = true;
            o.session.level = *n;
            o.autopilot.level = o.session.level;
            o.autopilot.stopAfterLevel = o.session.level;
        } else if (a == "--all") {
            o.all = true;
        } else if (a == "--train") {
            const auto n = Number<int>(value());
            if (!n || *n < 0) {
                std::cerr << "--train takes a train number from 0\n";
                return 2;
            }
            trainGiven = true;
            o.autopilot.train = *n;
            o.session.train = o.autopilot.train;
        } else if (a == "--seed") {
            const auto n = Number<uint64_t>(value());
            if (!n) {
                std::cerr << "--seed takes a whole number from 0\n";
                return 2;
            }
            o.session.seed = *n;
        } else if (a == "--ads") {
            const std::string v = value();
            using V = cl::AdScript::Video;
            if (v == "complete") {
                o.session.ads.video = V::Complete;
            } else if (v == "fail") {
                o.session.ads.video = V::Fail;
            } else if (v == "close") {
                o.session.ads.video = V::Close;
            } else if (v == "twice") {
                o.session.ads.video = V::Twice;
            } else if (v == "none") {
                o.session.ads.init = cl::AdScript::Init::Never;
            } else {
                std::cerr << "--ads takes complete, fail, close, twice or none\n";
                return 2;
            }
        } else if (a == "--miss-turn") {
            o.autopilot.missTurn = true;
        } else if (a == "--skip-stop") {
            o.autopilot.skipStop = true;
        } else if (a == "--idle") {
            o.autopilot.idle = true;
        } else if (a == "--decline-video") {
            o.autopilot.watchVideo = false;
        } else if (a == "--script") {
            std::string error;
            auto parsed = cl::play::LoadScript(value(), error);
            if (!parsed) {
                std::cerr << error << '\n';
                return 2;
            }
            o.script = std::move(*parsed);
        } else if (a == "--record") {
            o.recordPath = value();
            if (!WritablePath("--record", o.recordPath)) {
                return 2;
            }
        } else if (a == "--events") {
            o.eventsPath = value();
            if (!WritablePath("--events", o.eventsPath)) {
                return 2;
            }
        } else if (a == "--max-seconds") {
            const auto n = Number<double>(value());
            if (!n || !std::isfinite(*n) || *n <= 0.0) {
                std::cerr << "--max-seconds takes a number of seconds above 0\n";
                return 2;
            }
            o.maxSeconds = *n;
        } else if (a == "--verbose") {
            o.quiet = false;
            o.verbose = true;
        } else {
            std::cerr << "unknown option '" << a << "'\n";
            return Usage(std::cerr, 2);
        }
    }
    if ((levelGiven || trainGiven) && !CheckChoices(o, levelGiven, trainGiven)) {
        return 2;
    }
    if (o.all) {
        o.session.level = 0;
        o.autopilot.level = 0;
        o.autopilot.stopAfterLevel = 0;
    }
    return cl::play::RunSimulation(o, std::cout);
}
