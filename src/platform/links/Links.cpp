/*
 * Decides which link text may leave the program and passes accepted links on. A refused link
 * reaches only the log, escaped by Printable; an accepted one is recorded before the opener runs.
 */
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
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below; the
        // cast lets UTF-8 text through.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            return false;
        }
    }
    return true;
}

namespace {
// The link as one printable log line: control characters become \xNN.
std::string Printable(std::string_view url) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            // High four bits first, then the low four: a newline, 0x0a, is written as \x0a.
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

void LinkSystem::Open(const std::string& url) {
    // Checked here, at the one door every link goes through, whatever opener is installed.
    if (!IsOpenableLink(url)) {
        Log::Warning("Refusing to open link '", Printable(url),
                     "': only http, https, market and itms-apps addresses are opened");
        return;
    }
    Log::Info("Opening link ", url);
    opened_.push_back(url);
    opener_->Open(url);
}

void LinkSystem::SetOpener(std::unique_ptr<LinkOpener> opener) {
    // opener_ is never left null, so Open calls it unchecked.
    opener_ = opener ? std::move(opener) : std::make_unique<RecordingLinkOpener>();
}

}  // namespace cl
