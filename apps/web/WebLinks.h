#pragma once
// Opens the game's links in a new browser tab. Only http and https addresses leave the game (a
// page cannot open store or app schemes safely); anything else is logged and dropped. The tab is
// opened with noopener, so the linked page cannot reach back into the game's.

#include <string>

#include "platform/links/Links.h"

namespace cl::web {

// True for an address this host may open: http(s), no spaces or control characters.
[[nodiscard]] bool IsWebLink(const std::string& url);

class WebLinkOpener : public LinkOpener {
public:
    void Open(const std::string& url) override;
};

}  // namespace cl::web
