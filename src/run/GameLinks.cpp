/*
 * Keeps one set of links, created on first use and shared by reference.
 */
#include "run/GameLinks.h"

namespace cl {

GameLinks& GameLinks::Configured() {
    static GameLinks links;
    return links;
}

}  // namespace cl
