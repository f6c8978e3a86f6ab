#include "menus/SettingsScreen.h"

#include "menus/HostSettings.h"

namespace cl {

namespace {

void SetText(GameObject* go, const std::string& text) {
    Text* t = go != nullptr ? go->GetComponentInChildren<Text>(true) : nullptr;
    if (t != nullptr && t->text != text) {
        t->text = text;
    }
}

void Move(GameObject& object, const SettingsScreen::Place& to) {
    auto* own = object.GetComponent<UiRect>();
    if (own == nullptr) {
        return;
    }
    const glm::vec2 by = to.centre - own->centre;
    for (UiRect* rect : object.GetComponentsInChildren<UiRect>(true)) {
        rect->centre += by;
    }
    own->size = to.size;
}

}  // namespace

void SettingsScreen::OnEnable() {
    const HostSettings& host = engine().System<HostSettings>();
    Arrange(host.keysSupported() || host.fullscreenSupported());
    shownRevision_ = -1;
    Show();
}

void SettingsScreen::OnDisable() {
    // The status line is the screen's: it opens next time without the last one's "Saved".
    if (HostSettings* host = engine().FindSystem<HostSettings>()) {
        host->EndWait();
        host->SetStatus("");
    }
}

void SettingsScreen::Update() {
    if (engine().System<HostSettings>().revision() != shownRevision_) {
        Show();
    }
}

void SettingsScreen::Arrange(bool wide) {
    if (wide == wide_) {
        return;
    }
    wide_ = wide;
    for (const Placed& p : layout) {
        if (GameObject* go = p.object.Get()) {
            Move(*go, wide ? p.wide : p.compact);
        }
    }
}

void SettingsScreen::Show() {
    const HostSettings& host = engine().System<HostSettings>();
    shownRevision_ = host.revision();
    if (GameObject* part = ControlsPart.Get()) {
        part->SetActive(host.keysSupported());
    }
    if (GameObject* full = FullscreenButton.Get()) {
        full->SetActive(host.fullscreenSupported());
        SetText(full, host.fullscreen() ? "Fullscreen: On" : "Fullscreen: Off");
    }
    if (Text* status = StatusText.Get()) {
        status->text = wide_ ? host.status() : std::string();
    }
    const auto& controls = host.controls();
    for (size_t i = 0; i < rows.size(); ++i) {
        GameObject* row = rows[i].row.Get();
        if (row == nullptr) {
            continue;
        }
        row->SetActive(i < controls.size());
        if (i >= controls.size()) {
            continue;
        }
        if (Text* label = rows[i].label.Get()) {
            label->text = controls[i].label;
        }
        const std::vector<std::string>& keys = controls[i].keys;
        for (size_t slot = 0; slot < rows[i].keys.size(); ++slot) {
            GameObject* key = rows[i].keys[slot].Get();
            if (key == nullptr) {
                continue;
            }
            // One button per key and one to add a key, so a control never has more than
            // kSlots.
            key->SetActive(slot <= keys.size());
            const bool waiting = host.waitingForKey() == HostSettings::KeySlot{int(i), int(slot)};
            SetText(key, waiting ? "..." : slot < keys.size() ? keys[slot] : "+");
        }
    }
}

void SettingsScreen::PressKey(int control, int slot) {
    engine().System<HostSettings>().WaitForKey({control, slot});
}

void SettingsScreen::ToggleFullscreen() {
    HostSettings& host = engine().System<HostSettings>();
    host.RequestFullscreen(!host.fullscreen());
}

void SettingsScreen::DefaultKeys() {
    engine().System<HostSettings>().RequestDefaultKeys();
}

}  // namespace cl
