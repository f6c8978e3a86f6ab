#include "Options.h"

#include <cmath>

#include "platform/core/CharConv.h"

namespace cl::frontend {

namespace {

bool ToInt(const std::string& text, int& out) {
    const auto r = FromChars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ToSeconds(const std::string& text, double& out) {
    const auto r = FromChars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out) &&
           out >= 0.0;
}

bool ToSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    // Below 64 pixels nothing is legible; above 16384 no GPU has such a framebuffer.
    return ToInt(text.substr(0, x), w) && ToInt(text.substr(x + 1), h) && w >= 64 && h >= 64 &&
           w <= 16384 && h <= 16384;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    bool sawAt = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--autopilot") {
            out.autopilot = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--check-widgets") {
            out.checkWidgets = true;
        } else if (a == "--demo") {
            out.demo = true;
        } else if (a == "--gles") {
            out.gles = true;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) {
                return false;
            }
            if (out.dataDir.empty()) {
                // Empty would mean the player's own data folder.
                error = "--data-dir takes a folder, not an empty name";
                return false;
            }
        } else if (a == "--font-dir") {
            if (!value(out.fontDir)) {
                return false;
            }
        } else if (a == "--scene") {
            if (!value(out.scene)) {
                return false;
            }
        } else if (a == "--script") {
            if (!value(out.script)) {
                return false;
            }
        } else if (a == "--record") {
            if (!value(out.record)) {
                return false;
            }
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) {
                return false;
            }
        } else if (a == "--level") {
            if (!value(v)) {
                return false;
            }
            if (!ToInt(v, out.level) || out.level < 1) {
                error = "--level takes a level number from 1, not '" + v + "'";
                return false;
            }
        } else if (a == "--train") {
            if (!value(v)) {
                return false;
            }
            if (!ToInt(v, out.train) || out.train < 0) {
                error = "--train takes a train index from 0, not '" + v + "'";
                return false;
            }
        } else if (a == "--at") {
            if (!value(v)) {
                return false;
            }
            if (!ToSeconds(v, out.at)) {
                error = "--at takes seconds, not '" + v + "'";
                return false;
            }
            sawAt = true;
        } else if (a == "--quit-after") {
            if (!value(v)) {
                return false;
            }
            if (!ToSeconds(v, out.quitAfter) || out.quitAfter <= 0.0) {
                error = "--quit-after takes seconds above 0, not '" + v + "'";
                return false;
            }
        } else if (a == "--size") {
            if (!value(v)) {
                return false;
            }
            if (!ToSize(v, out.width, out.height)) {
                error = "--size takes WIDTHxHEIGHT (64 to 16384 each), not '" + v + "'";
                return false;
            }
        } else if (a == "--speed-up") {
            if (!value(v)) {
                return false;
            }
            if (!ToInt(v, out.speedUp) || out.speedUp < 1 || out.speedUp > 16) {
                error = "--speed-up takes a whole factor from 1 to 16, not '" + v + "'";
                return false;
            }
        } else if (a == "--bench") {
            if (!value(v)) {
                return false;
            }
            if (!ToInt(v, out.benchFrames) || out.benchFrames < 1) {
                error = "--bench takes a number of frames, not '" + v + "'";
                return false;
            }
        } else {
            error = "unknown argument '" + a + "' (see --help)";
            return false;
        }
    }
    if (sawAt && out.screenshot.empty()) {
        error = "--at goes with --screenshot FILE";
        return false;
    }
    if (!out.script.empty() && out.autopilot) {
        error = "--script and --autopilot both drive the game; choose one";
        return false;
    }
    return true;
}

std::string UsageText() {
    return R"(Usage: commuter [options]
Plays Commuter Line in a window.

  --data-dir DIR         keep preferences in DIR (default: the user's data directory)
  --font-dir DIR         read DejaVuSans.ttf and DejaVuSans-Bold.ttf from DIR
  --scene NAME|INDEX     start at this scene of the build list
  --level N              start level N directly
  --train I              drive train I (0-based) in a directly started level
  --autopilot            let the autopilot drive
  --script FILE          replay timed input from FILE
  --record FILE          write the player's input to FILE on exit (script format)
  --screenshot FILE      write a PNG of the frame at --at SECONDS of game time, then quit
  --at SECONDS           when to take the screenshot (default 0)
  --quit-after SECONDS   quit after this much game time
  --size WxH             window size (default 1280x720)
  --fullscreen           fill the screen
  --demo                 show the renderer's test scene instead of the game
  --gles                 draw through an OpenGL ES 3.0 context (as phones do)
  --bench N              time N frames, then as many of a full-screen quad and of a clear,
                         and print the median, p95 and both floors
  --speed-up N           run the game's clock N times faster than real time (1 to 16)
  --verbose              print the game's debug lines in the log
  --check-widgets        check each frame's widgets against the same frame painted whole, with
                         frames at irregular times; stop (exit status 3) at the first that
                         differs, with both pictures in the data directory
  --help                 show this text

Keys (remappable in the settings card, kept in bindings.json in the data directory):
Up/Down or W/S speed (held: 8 a second), Left/Right or A/D move the turn slider one place,
Space brake (held), O/C doors, V camera, F cab view, Esc pause, F12 screenshot.
Controller: right trigger or stick up speed up, stick down slow down, left trigger or B brake,
stick or bumpers turn, X/Y open/close doors, Back camera, right stick press cab view,
Start pause.
Screenshots go to $XDG_PICTURES_DIR, else ~/Pictures/commuter-line, else screenshots/ in the
data directory.
)";
}

}  // namespace cl::frontend
