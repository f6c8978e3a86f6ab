#include "WebLinks.h"

#include <emscripten/emscripten.h>

#include "platform/core/Log.h"

namespace cl::web {

namespace {

// clang-format off
EM_JS(void, commuter_open_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});
// clang-format on

}  // namespace

bool IsWebLink(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!scheme) {
        return false;
    }
    for (const char c : url) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            return false;
        }
    }
    return true;
}

void WebLinkOpener::Open(const std::string& url) {
    if (!IsWebLink(url)) {
        Log::Error("Links: refusing to open '", url, "': only http and https links leave the game");
        return;
    }
    commuter_open_tab(url.c_str());
}

}  // namespace cl::web
