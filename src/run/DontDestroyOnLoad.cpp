/*
 * Hands its own object to the engine's keep-alive call on Awake.
 */
#include "run/DontDestroyOnLoad.h"

namespace cl {

void DontDestroyOnLoad::Awake() {
    engine().DontDestroyOnLoad(gameObject());
}

}  // namespace cl
