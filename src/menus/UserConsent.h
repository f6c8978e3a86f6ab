#pragma once
// The consent screen, first screen of the start-up scene. Until the player has agreed once it
// stays up and nothing else starts; once "UserConsent" is stored it hides itself at once on every
// start. Consent initialises the advertising service and activates the splash.

#include <string>

#include "menus/MenuHelpers.h"
#include "platform/core/Engine.h"

namespace cl {

class UserConsent : public Component {
public:
    std::string_view TypeName() const override { return "UserConsent"; }
    void Start() override;

    // The agree button: records consent and goes on; a second press on the same screen does
    // nothing.
    void Ok();
    // Opens the privacy-policy page; the screen stays.
    void PrivacyPolicy();

    Ref<GameObject> splash_controller;  // inactive in the scene until consent is on record
    std::string policy = "https://commuterline.example/privacy";

private:
    menus::PressGate gate_;
};

}  // namespace cl
