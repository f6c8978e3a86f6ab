#pragma once
// The game's command line, shared by both hosts: the window reads it from argv, the browser page
// from its address (index.html?level=3&autopilot).

#include <string>
#include <vector>

#ifndef COMMUTER_FONT_DIR
#define COMMUTER_FONT_DIR "/usr/share/fonts/truetype/dejavu"  // fonts-dejavu-core
#endif

namespace cl::frontend {

struct Options {
    std::string dataDir;                      // --data-dir DIR: preference folder
    std::string fontDir = COMMUTER_FONT_DIR;  // --font-dir DIR: where the TTF fonts are
    std::string scene;                        // --scene NAME|INDEX: first scene of the build list
    int level = 0;                            // --level N: start that level directly
    int train = -1;                           // --train I: the train for a directly started level
    bool autopilot = false;                   // --autopilot: the autopilot drives
    std::string script;                       // --script FILE: replay timed input
    std::string record;                       // --record FILE: write the player's input on exit
    std::string screenshot;  // --screenshot FILE: PNG of the frame at --at, then quit
    double at = 0.0;         // --at SECONDS: session time of the screenshot
    double quitAfter = 0.0;  // --quit-after SECONDS: > 0 quits at that session time
    int width = 1280;        // --size WxH
    int height = 720;
    bool fullscreen = false;    // --fullscreen
    bool demo = false;          // --demo: the renderer's own test scene instead of the game
    bool gles = false;          // --gles: an OpenGL ES 3.0 context, the phone build's path
    int speedUp = 1;            // --speed-up N: the game's clock runs N times real time (tests)
    int benchFrames = 0;        // --bench N: time N frames and the floors (Bench.h), quit
    bool verbose = false;       // --verbose: the game's debug lines in the log
    bool checkWidgets = false;  // --check-widgets: each frame's widgets checked (Overlays.h)
    bool help = false;          // --help
};

// Parses argv[1..]; false with a message naming the bad argument.
[[nodiscard]] bool ParseOptions(const std::vector<std::string>& args, Options& out,
                                std::string& error);

[[nodiscard]] std::string UsageText();

}  // namespace cl::frontend
