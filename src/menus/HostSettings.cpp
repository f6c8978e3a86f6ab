#include "menus/HostSettings.h"

#include <utility>

namespace cl {

void HostSettings::SetControls(std::vector<Control> controls) {
    if (keysSupported_ && controls == controls_) {
        return;
    }
    keysSupported_ = true;
    controls_ = std::move(controls);
    if (waiting_ && waiting_->control >= int(controls_.size())) {
        waiting_.reset();
    }
    ++revision_;
}

void HostSettings::SetFullscreen(bool supported, bool on) {
    if (supported == fullscreenSupported_ && on == fullscreen_) {
        return;
    }
    fullscreenSupported_ = supported;
    fullscreen_ = on;
    ++revision_;
}

void HostSettings::SetStatus(std::string status) {
    if (status != status_) {
        status_ = std::move(status);
        ++revision_;
    }
}

void HostSettings::WaitForKey(KeySlot slot) {
    if (!keysSupported_ || slot.control < 0 || slot.control >= int(controls_.size()) ||
        slot.slot < 0) {
        return;
    }
    waiting_ = slot;
    SetStatus("Press a key for " + controls_[size_t(slot.control)].label + " (Esc: keep)");
    ++revision_;
}

void HostSettings::EndWait() {
    if (waiting_) {
        waiting_.reset();
        ++revision_;
    }
}

void HostSettings::RequestFullscreen(bool on) {
    if (fullscreenSupported_) {
        fullscreenRequest_ = on;
    }
}

std::optional<bool> HostSettings::TakeFullscreenRequest() {
    return std::exchange(fullscreenRequest_, std::nullopt);
}

void HostSettings::RequestDefaultKeys() {
    if (keysSupported_) {
        waiting_.reset();
        defaultKeysRequest_ = true;
        ++revision_;
    }
}

bool HostSettings::TakeDefaultKeysRequest() {
    return std::exchange(defaultKeysRequest_, false);
}

}  // namespace cl
