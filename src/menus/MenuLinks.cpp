/*
 * Hands links to the engine's LinkSystem. The operations are static and have no component to
 * supply an engine, so they go through CurrentEngine first and, when it finds none, log and do
 * nothing more.
 */
#include "menus/MenuLinks.h"

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/links/Links.h"
#include "platform/prefs/PrefStore.h"
#include "run/PrefKeys.h"

namespace cl {

namespace {
Engine* CurrentEngine(const char* operation) {
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        Log::Error("MenuLinks: ", operation, " needs a running engine; call it from a component");
    }
    return engine;
}

void OpenLink(const char* operation, const std::string& url) {
    if (Engine* engine = CurrentEngine(operation)) {
        engine->System<LinkSystem>().Open(url);
    }
}
}  // namespace

MenuLinkConfig& MenuLinkConfig::Configured() {
    // Built on the first call and then shared for the life of the process. Callers get a
    // reference, and the game links are read from it at each press, so a changed link applies from
    // the next press.
    static MenuLinkConfig links;
    return links;
}

void MenuLinks::RateUs() {
    Engine* engine = CurrentEngine("RateUs");
    if (engine == nullptr) {
        return;
    }
    engine->System<LinkSystem>().Open(Ads(*engine).RateUsLink());
    // Stored when the link is opened, whatever the player then does in the store.
    engine->System<PrefStore>().SetInt(PrefKeys::RateUs, 1);
}

void MenuLinks::Game1() {
    OpenLink("Game1", MenuLinkConfig::Configured().game1);
}

void MenuLinks::Game2() {
    OpenLink("Game2", MenuLinkConfig::Configured().game2);
}

void MenuLinks::Game3() {
    OpenLink("Game3", MenuLinkConfig::Configured().game3);
}

}  // namespace cl
