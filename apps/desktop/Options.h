#pragma once
// The window's command line.

#include <string>
#include <vector>

namespace cl::desktop {

struct Options {
    std::string dataDir;     // --data-dir DIR: preference folder
    std::string scene;       // --scene NAME|INDEX: first scene of the build list
    int level = 0;           // --level N: start that level directly
    int train = -1;          // --train I: the train for a directly started level
    bool autopilot = false;  // --autopilot: the autopilot drives
    std::string script;      // --script FILE: replay timed input
    std::string record;      // --record FILE: write the player's input on exit
    std::string screenshot;  // --screenshot FILE: PNG of the frame at --at, then quit
    double at = 0.0;         // --at SECONDS: session time of the screenshot
    double quitAfter = 0.0;  // --quit-after SECONDS: > 0 quits at that session time
    int width = 1280;        // --size WxH
    int height = 720;
    bool fullscreen = false;  // --fullscreen
    bool demo = false;        // --demo: the renderer's own test scene instead of the game
    bool gles = false;        // --gles: an OpenGL ES 3.0 context, the phone build's path
    int benchFrames = 0;      // --bench N: time N frames and the floors (Bench.h), quit
    bool verbose = false;     // --verbose: the game's debug lines in the log
    // --check-widgets: every frame's widgets are also painted whole and compared with what was
    // drawn (exit 3 at the first that differs), and frames come at irregular times
    bool checkWidgets = false;
    bool help = false;  // --help
};

// Parses argv[1..]; false with a message naming the bad argument.
[[nodiscard]] bool ParseOptions(const std::vector<std::string>& args, Options& out,
                                std::string& error);

[[nodiscard]] std::string UsageText();

}  // namespace cl::desktop
