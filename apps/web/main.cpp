// commuter in the browser: the shared front end (apps/frontend) on SDL2 built for WebAssembly,
// driven by emscripten's main loop (one App::Frame per animation frame). The page (shell.html,
// pre.js) mounts the saves from IndexedDB, takes the tab's Web Lock and starts this program
// with the options from its address (index.html?level=3 gives --level 3).
//
// What is the browser's own: links open in a tab (WebLinks.h), saves are flushed to IndexedDB
// after each write and when the page is hidden, a hidden page pauses the level, and the page
// asks for fullscreen itself (the settings screen offers no fullscreen here; it offers the keys
// where the page has a mouse, so a keyboard is at hand).

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "WebLinks.h"
#include "WebLock.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "sdl/App.h"

namespace {

// clang-format off
EM_JS(void, commuter_flush_saves, (), {
    if (Module.commuterFlushSaves) Module.commuterFlushSaves();
});
EM_JS(void, commuter_request_fullscreen, (int on), {
    if (Module.commuterFullscreen) Module.commuterFullscreen(!!on);
});
EM_JS(int, commuter_has_mouse, (), {
    return typeof matchMedia === 'function' && matchMedia('(pointer: fine)').matches ? 1 : 0;
});
EM_JS(void, commuter_first_frame, (), {
    if (Module.commuterFirstFrame) Module.commuterFirstFrame();
});
// clang-format on

// Where the saves live: the folder pre.js mounts from IndexedDB.
constexpr const char* kDataDir = "/data/commuter-line";

struct WebGame {
    std::unique_ptr<cl::frontend::App> app;
    // A stored value changed in the frame just run: the store writes it at the frame's end, and
    // the page flushes it to IndexedDB once it is on the (in-memory) disk.
    bool changed = false;
    bool shown = false;  // the first frame has been drawn
    bool over = false;
};

WebGame g_game;

void RunFrame() {
    if (g_game.over) {
        return;
    }
    const bool more = g_game.app->Frame();
    if (!g_game.shown) {
        g_game.shown = true;
        commuter_first_frame();
    }
    cl::Engine* engine = g_game.app->engine();
    if (g_game.changed && engine != nullptr &&
        !engine->System<cl::PrefStore>().hasUnsavedChanges()) {
        g_game.changed = false;
        commuter_flush_saves();
    }
    if (!more) {
        // A run with an end (--bench, --quit-after) reports and stops; the page stays as it is.
        g_game.over = true;
        const int status = g_game.app->Finish();
        commuter_flush_saves();
        emscripten_cancel_main_loop();
        std::printf("commuter: exit %d\n", status);
        std::fflush(stdout);
    }
}

}  // namespace

extern "C" {

// library.js: keeps what SDL2's inline JavaScript calls in the build.
void commuter_keep_sdl_helpers();

// The page was hidden (another app, a locked screen, a closed lid): the level pauses on its pause
// screen and what was written is flushed; the page itself silences the sound.
EMSCRIPTEN_KEEPALIVE void commuter_page_hidden() {
    if (g_game.app && !g_game.over) {
        g_game.app->Hide();
    }
    commuter_flush_saves();
}

// The game as the browser tests read it (App::TestState); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* commuter_test_state() {
    static std::string state;
    state = g_game.app ? g_game.app->TestState() : "{}";
    return state.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    commuter_keep_sdl_helpers();
    const std::vector<std::string> args(argv + 1, argv + argc);
    cl::frontend::Options options;
    options.fontDir = "/fonts";
    options.dataDir = kDataDir;
    std::string error;
    if (!cl::frontend::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "commuter: %s\n", error.c_str());
        return 2;
    }
    cl::Log::SetVerbose(options.verbose);
    // The saves' lock is the tab's Web Lock, which the page took before main (pre.js).
    cl::SetFolderLockMaker(
        [state = cl::web::PageTabLock()] { return cl::web::MakeTabLock(state); });

    cl::frontend::HostServices host;
    host.makeLinkOpener = [] { return std::make_unique<cl::web::WebLinkOpener>(); };
    host.setFullscreen = [](bool on) { commuter_request_fullscreen(on ? 1 : 0); };
    // The page's own button (top right) goes fullscreen: a browser allows it only in the
    // handler of a press, which a request carried into the next frame is not. Keys to remap
    // come with a mouse; a phone's page is played by touch.
    host.canSwitchFullscreen = false;
    host.hasKeys = commuter_has_mouse() != 0;
    host.idleWhenQuick = false;  // the browser paces the frames
    g_game.app = std::make_unique<cl::frontend::App>(options, std::move(host));
    if (const int status = g_game.app->Start(); status != 0) {
        return status;
    }
    if (cl::Engine* engine = g_game.app->engine()) {
        engine->System<cl::PrefStore>().OnChanged.Subscribe(
            [](const std::string&) { g_game.changed = true; });
    }
    // Every animation frame; main returns and the page keeps the program alive.
    emscripten_set_main_loop(RunFrame, 0, false);
    return 0;
}
