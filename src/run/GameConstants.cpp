/*
 * Opens outside pages for buttons, with each address going through OpenLink, which needs a current
 * engine and an accepted address. Its result tells RateUs whether to record the visit; the game
 * buttons ignore it, so their failures show only in the log.
 */
#include "run/GameConstants.h"

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/links/Links.h"
#include "platform/prefs/PrefStore.h"
#include "run/GameLinks.h"
#include "run/PrefKeys.h"

namespace cl {

bool GameConstants::OpenLink(const std::string& url, const char* what) {
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        Log::Error("GameConstants: no engine to open the ", what, " link");
        return false;
    }
    if (!IsOpenableLink(url)) {
        Log::Error("GameConstants: refused the ", what, " link '", url,
                   "'; configure an http, https or store address");
        return false;
    }
    // True from here on means the address was handed to LinkSystem, not that a page appeared.
    engine->System<LinkSystem>().Open(url);
    return true;
}

void GameConstants::RateUs() {
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        Log::Error("GameConstants: no engine to open the rating link");
        return;
    }
    // Stored as soon as the page is opened, whatever the player then does in the store.
    if (OpenLink(Ads(*engine).RateUsLink(), "rating")) {
        // A refused link leaves the stored flag untouched.
        engine->System<PrefStore>().SetInt(PrefKeys::RateUs, 1);
    }
}

void GameConstants::Game1() {
    OpenLink(GameLinks::Configured().game1, "game1");
}

void GameConstants::Game2() {
    OpenLink(GameLinks::Configured().game2, "game2");
}

void GameConstants::Game3() {
    OpenLink(GameLinks::Configured().game3, "game3");
}

}  // namespace cl
