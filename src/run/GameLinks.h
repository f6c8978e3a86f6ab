#pragma once
// Where the "other games" buttons lead: the store pages of the maker's three other games.
// Configuration, not code: the content or the simulator may replace them before a level starts.
// The game's own rating page is not here; the advertising service supplies it (RateUsLink).

#include <string>

namespace cl {

struct GameLinks {
    std::string game1 = "market://details?id=com.commuterline.citybus";
    std::string game2 = "market://details?id=com.commuterline.cargotrain";
    std::string game3 = "market://details?id=com.commuterline.metrorush";

    // The links in use, process-wide (like the ad flags, they outlive scenes).
    [[nodiscard]] static GameLinks& Configured();
};

}  // namespace cl
