#include "menus/UserConsent.h"

#include "ads/PluginsInitialization.h"
#include "menus/MenuHelpers.h"
#include "platform/ads/AdService.h"
#include "platform/links/Links.h"
#include "platform/prefs/PrefStore.h"
#include "run/PrefKeys.h"

namespace cl {

void UserConsent::Start() {
    auto& prefs = engine().System<PrefStore>();
    const int consent = prefs.GetInt(PrefKeys::UserConsent);
    Log::Info(consent, " User");
    if (consent != 0) {
        menus::SetActiveField(splash_controller, true, TypeName(), "splash_controller");
        Ads(engine()).Initialize(true);
        gameObject().SetActive(false);
    } else {
        gameObject().SetActive(true);
    }
}

void UserConsent::Ok() {
    // Agreeing happens once: a second press must not initialise the ads or start the splash again.
    if (!gate_.Take(menus::PressGate::Store, engine().time().frameCount)) {
        return;
    }
    gate_.Close();
    menus::SetActiveField(splash_controller, true, TypeName(), "splash_controller");
    PluginsInitialization::isConsent = true;
    Ads(engine()).Initialize(true);
    auto& prefs = engine().System<PrefStore>();
    prefs.SetInt(PrefKeys::UserConsent, 1);
    Log::Info(prefs.GetInt(PrefKeys::UserConsent), " User1");
    gameObject().SetActive(false);
}

void UserConsent::PrivacyPolicy() {
    // The address comes from the scene: only a web or store address is handed on.
    if (!IsOpenableLink(policy)) {
        Log::Error(TypeName(), ": refused the policy link '", policy,
                   "'; configure an http or https address");
        return;
    }
    engine().System<LinkSystem>().Open(policy);
}

}  // namespace cl
