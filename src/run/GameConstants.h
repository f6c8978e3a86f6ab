#pragma once
// The outside links of the game: the rating page (from the advertising service) and the store pages
// of the maker's other games (from GameLinks). Static operations for buttons; they act on the
// engine that is current (Engine::Current()).

#include <string>

namespace cl {

class GameConstants {
public:
    // Opens the rating page the advertising service supplies, then stores "RateUs" = 1.
    static void RateUs();
    // Open the store pages of GameLinks::Configured().game1 .. game3.
    static void Game1();
    static void Game2();
    static void Game3();

    // Opens a link through the engine's LinkSystem. A link that is not an http, https or store
    // address (or holds spaces or control characters) is refused with an error; returns whether it
    // was opened.
    static bool OpenLink(const std::string& url, const char* what);
};

}  // namespace cl
