// commuter: the game in a desktop window. The shared front end (apps/frontend) runs the frames;
// this host gives it the desktop's links and picture folder and drives it in a loop. See
// apps/frontend/sdl/App.h for the frame and apps/frontend/Options.h for the flags.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "ScreenshotFolder.h"
#include "platform/core/Log.h"
#include "sdl/App.h"
#include "sdl/DesktopLinks.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    cl::frontend::Options options;
    std::string error;
    if (!cl::frontend::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "commuter: %s\n", error.c_str());
        return 2;  // as the simulator does for a bad command line
    }
    if (options.help) {
        std::fputs(cl::frontend::UsageText().c_str(), stdout);
        return 0;
    }
    cl::Log::SetVerbose(options.verbose);

    cl::frontend::HostServices host;
    host.makeLinkOpener = [] { return std::make_unique<cl::desktop::DesktopLinkOpener>(); };
    host.screenshotPath = [](const std::filesystem::path& dataFolder, const std::string& stem,
                             std::string& why) {
        using namespace cl::desktop;
        return NewScreenshotPath(
            ScreenshotFolders(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME"), dataFolder),
            stem, why);
    };
    cl::frontend::App app(options, std::move(host));
    if (const int status = app.Start(); status != 0) {
        return status;
    }
    while (app.Frame()) {
    }
    return app.Finish();
}
