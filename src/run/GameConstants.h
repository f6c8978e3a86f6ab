#pragma once
// The outside links of the game: the rating page (from the advertising service) and the store pages
// of the maker's other games (from GameLinks). Static operations for buttons; they act on the
// engine that is current (Engine::Current()).

namespace cl {

class GameConstants {
public:
    // Opens the rating page the advertising service supplies, then stores "RateUs" = 1.
    static void RateUs();
    // Open the store pages of GameLinks::Configured().game1 .. game3.
    static void Game1();
    static void Game2();
    static void Game3();
};

}  // namespace cl
