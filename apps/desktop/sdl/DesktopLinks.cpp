#include "sdl/DesktopLinks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>

#include "platform/core/Log.h"

namespace cl::desktop {

bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return false;
    }
    // Everything the child needs is prepared before fork: after it only exec and _exit run.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        // The intermediate child starts the opener and leaves at once, so the opener is adopted
        // by init and the window never collects a zombie.
        if (fork() == 0) {
            setsid();
            const int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, 0);
                dup2(devnull, 1);
            }
            execvp(args[0], args.data());
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void DesktopLinkOpener::Open(const std::string& url) {
    if (!IsOpenableLink(url)) {
        Log::Warning("Links: refused to open ", url, " (only http, https and store links open)");
        return;
    }
    if (!spawn_({"xdg-open", url})) {
        Log::Warning("Links: could not start xdg-open for ", url);
    }
}

}  // namespace cl::desktop
