#pragma once
// Opening links in the browser or the store. Every link of the game goes through LinkSystem; the
// headless opener records them, the window installs one that starts the desktop's opener.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void Open(const std::string& url) = 0;
};

class RecordingLinkOpener : public LinkOpener {
public:
    void Open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Whether a link may be handed to the desktop: http, https or a store address, with no control
// characters or spaces that could be read as something else.
[[nodiscard]] bool IsOpenableLink(std::string_view url);

class LinkSystem : public EngineSystem {
public:
    explicit LinkSystem(Engine&) : opener_(std::make_unique<RecordingLinkOpener>()) {}

    // Records the link and hands it to the opener. A link that IsOpenableLink refuses is neither
    // recorded nor handed on; a warning says so.
    void Open(const std::string& url);
    // Replaces the opener; nullptr restores the recording one.
    void SetOpener(std::unique_ptr<LinkOpener> opener);
    // Every link opened, whichever opener handled it.
    [[nodiscard]] const std::vector<std::string>& opened() const { return opened_; }

private:
    std::unique_ptr<LinkOpener> opener_;
    std::vector<std::string> opened_;
};

}  // namespace cl
