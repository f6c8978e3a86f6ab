/*
 * Scrolls a texture by writing an absolute offset worked out from game time each frame, so no
 * error builds up: after 10 seconds at 0.5 it is (0, 5).
 */
#include "train/WaterMovement.h"

#include "platform/render/Renderer.h"

namespace cl {

namespace {
const std::string kMainTexture = "_MainTex";
}

void WaterMovement::Start() {
    rend = GetComponent<Renderer>();
    if (!rend) {
        Log::Error("WaterMovement '", name(), "': no Renderer on its object; the water stands");
    }
}

void WaterMovement::Update() {
    if (Renderer* r = rend.Get()) {
        r->material().SetTextureOffset(kMainTexture,
                                       glm::vec2(0.0f, engine().time().time * scrollSpeed));
    }
}

}  // namespace cl
