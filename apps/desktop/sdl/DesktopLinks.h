#pragma once
// Opens the game's links with the desktop's opener (xdg-open). The link is passed as one argument
// of an argument vector, never through a shell, and only when it is an openable link (http,
// https or a store address without spaces or control characters); anything else is logged and
// dropped.

#include <functional>
#include <string>
#include <vector>

#include "platform/links/Links.h"

namespace cl::desktop {

// Starts a program detached from the window (it is not waited for); false when it could not be
// started. The first element is the program, looked up on PATH.
bool SpawnDetached(const std::vector<std::string>& argv);

class DesktopLinkOpener : public LinkOpener {
public:
    using Spawner = std::function<bool(const std::vector<std::string>&)>;
    explicit DesktopLinkOpener(Spawner spawn = SpawnDetached) : spawn_(std::move(spawn)) {}
    void Open(const std::string& url) override;

private:
    Spawner spawn_;
};

}  // namespace cl::desktop
