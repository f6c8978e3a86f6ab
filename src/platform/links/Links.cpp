#include "platform/links/Links.h"

namespace cl {

bool IsOpenableLink(std::string_view url) {
    static constexpr std::string_view kSchemes[] = {"http://", "https://", "market://",
                                                    "itms-apps://"};
    bool schemeOk = false;
    for (auto s : kSchemes) {
        if (url.size() > s.size() && url.substr(0, s.size()) == s) {
            schemeOk = true;
        }
    }
    if (!schemeOk) {
        return false;
    }
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            return false;
        }
    }
    return true;
}

void LinkSystem::Open(const std::string& url) {
    Log::Info("Opening link ", url);
    opened_.push_back(url);
    opener_->Open(url);
}

void LinkSystem::SetOpener(std::unique_ptr<LinkOpener> opener) {
    opener_ = opener ? std::move(opener) : std::make_unique<RecordingLinkOpener>();
}

}  // namespace cl
