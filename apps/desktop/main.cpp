// commuter: the game in a window. See App.h for the frame loop and Options.h for the flags.

#include <cstdio>
#include <string>
#include <vector>

#include "App.h"
#include "Options.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    cl::desktop::Options options;
    std::string error;
    if (!cl::desktop::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "commuter: %s\n", error.c_str());
        return 2;  // as the simulator does for a bad command line
    }
    if (options.help) {
        std::fputs(cl::desktop::UsageText().c_str(), stdout);
        return 0;
    }
    cl::Log::SetVerbose(options.verbose);
    return cl::desktop::RunWindow(options);
}
