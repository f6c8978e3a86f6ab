#pragma once
// The game in an SDL window, as both hosts run it: SDL2 for the window, input and audio (on the
// desktop and, built for WebAssembly, in the browser), OpenGL or WebGL2 for the scene, Dear ImGui
// for the widgets. It owns the game session (or the demo scene); the host drives its frames:
// the desktop in a `while` loop, the browser from emscripten's main loop. Each frame:
//
//   events   SDL input becomes widget events (PointerInput), control keys (play/Controls.h),
//            ad overlay presses; everything the player does is recorded for --record (Input.h)
//   steps    the engine steps a fixed 1/60 s, as many steps as real time demands (at most 6 per
//            displayed frame; a longer backlog is dropped), so a recorded run replays exactly in
//            the headless simulator. The script or the autopilot ticks before each step.
//   draw     scene (gl/SceneRenderer.h), widgets and ad overlays (Overlays.h); a screenshot when
//            one is due; swap. --bench times the frames and its floors (Bench.h).
//
// Exit status: 0 after a normal quit, 1 on a start-up or screenshot failure, 2 without a display,
// 3 when --check-widgets found a frame whose widgets differ from the same frame painted whole.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Options.h"
#include "platform/core/Engine.h"
#include "platform/links/Links.h"

namespace cl::frontend {

// What each host does its own way.
struct HostServices {
    // How links leave the game (the desktop's opener, a browser tab); none: they are recorded only.
    std::function<std::unique_ptr<LinkOpener>()> makeLinkOpener;
    // Where the picture the player asked for (F12) goes, named after `stem`; an empty path with
    // the reason in `error` when there is nowhere. Unset: the host keeps no pictures.
    std::function<std::filesystem::path(const std::filesystem::path& dataFolder,
                                        const std::string& stem, std::string& error)>
        screenshotPath;
    // The settings screen's fullscreen choice; unset: SDL's desktop fullscreen.
    std::function<void(bool)> setFullscreen;
    // What the settings screen offers beyond sound and music: remapping the keys, where the
    // player has keys, and fullscreen, where the game switches it itself.
    bool hasKeys = true;
    bool canSwitchFullscreen = true;
    // A frame with nothing to do sleeps a little (the desktop); the browser paces frames itself.
    bool idleWhenQuick = true;
};

class Window;

class App {
public:
    App(Options options, HostServices host);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens the window and starts the game. 0 when the frames may begin, otherwise the exit
    // status to stop with (the reason is on stderr).
    [[nodiscard]] int Start();
    // One displayed frame. False once the run is over (quit, --quit-after, a screenshot taken,
    // the bench done); call Finish then.
    [[nodiscard]] bool Frame();
    // After the last frame: writes the recording, runs a benchmark's floors and prints its
    // report. The exit status.
    [[nodiscard]] int Finish();
    // The player left the page or the window: what is held is let go and a level in play pauses.
    void Hide();
    // The game as a test sees it, as JSON: the scene, the clocks, the stored values, the save
    // notice and the widgets as last painted (ExportWidgets). Call between frames.
    [[nodiscard]] std::string TestState();
    // The running game, null before Start.
    [[nodiscard]] Engine* engine();

private:
    std::unique_ptr<Window> window_;
};

}  // namespace cl::frontend
