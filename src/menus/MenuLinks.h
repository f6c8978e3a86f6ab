#pragma once
// The main menu's outside links: rating the game (the advertising service's rate-us link, then
// "RateUs" = 1) and the store pages of the maker's three other games. Static operations with the
// names the in-level screens use, acting on the current engine (Engine::Current()).

#include <string>

namespace cl {

// Where the "other games" buttons lead. Configuration, replaceable before the menu is shown.
struct MenuLinkConfig {
    std::string game1 = "market://details?id=com.commuterline.citybus";
    std::string game2 = "market://details?id=com.commuterline.cargotrain";
    std::string game3 = "market://details?id=com.commuterline.metrorush";

    // The links in use, process-wide.
    [[nodiscard]] static MenuLinkConfig& Configured();
};

class MenuLinks {
public:
    // Opens the rating page the advertising service supplies, then stores "RateUs" = 1.
    static void RateUs();
    // Open the store pages of MenuLinkConfig::Configured().game1 .. game3.
    static void Game1();
    static void Game2();
    static void Game3();
};

}  // namespace cl
