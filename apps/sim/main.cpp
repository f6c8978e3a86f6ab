// commuter-sim: the game without a window.
//   commuter-sim play [options]     play the real game with the autopilot or an input script
//   commuter-sim validate [DIR]     check a content folder
//   commuter-sim monkey [options]   random play that checks the game's rules (MonkeyCommand.cpp)

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "MonkeyCommand.h"
#include "content/Content.h"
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
          "  commuter-sim monkey --seed S --steps N [--data-dir DIR]   (monkey --help)\n";
    return code;
}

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
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            if (a == "--data-dir") {
                o.session.dataDir = value();
            } else if (a == "--content") {
                o.session.contentDir = value();
            } else if (a == "--level") {
                o.session.level = std::stoi(value());
                o.autopilot.level = o.session.level;
                o.autopilot.stopAfterLevel = o.session.level;
            } else if (a == "--all") {
                o.all = true;
            } else if (a == "--train") {
                o.autopilot.train = std::stoi(value());
                o.session.train = o.autopilot.train;
            } else if (a == "--seed") {
                o.session.seed = std::stoull(value());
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
                std::ifstream f(value());
                if (!f) {
                    std::cerr << "cannot read the script\n";
                    return 2;
                }
                std::stringstream ss;
                ss << f.rdbuf();
                cl::play::ScriptParseError err{};
                auto parsed = cl::play::ParseScript(ss.str(), err);
                if (!parsed) {
                    std::cerr << "script line " << err.line << ": " << err.message << '\n';
                    return 2;
                }
                o.script = std::move(*parsed);
            } else if (a == "--record") {
                o.recordPath = value();
            } else if (a == "--events") {
                o.eventsPath = value();
            } else if (a == "--max-seconds") {
                o.maxSeconds = std::stod(value());
            } else if (a == "--verbose") {
                o.quiet = false;
            } else {
                std::cerr << "unknown option '" << a << "'\n";
                return Usage(std::cerr, 2);
            }
        } catch (const std::exception&) {
            std::cerr << a << " needs a number\n";
            return 2;
        }
    }
    if (o.all) {
        o.session.level = 0;
        o.autopilot.level = 0;
        o.autopilot.stopAfterLevel = 0;
    }
    return cl::play::RunSimulation(o, std::cout);
}
