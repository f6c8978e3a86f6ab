/*
 * Copies the shared material on first request, or starts from a default one when none is set.
 */
#include "platform/render/Renderer.h"

namespace cl {

Material& Renderer::material() {
    if (!ownMaterial_) {
        ownMaterial_ = sharedMaterial ? std::make_shared<Material>(*sharedMaterial)
                                      : std::make_shared<Material>();
        ownMaterial_->name += " (Instance)";
    }
    return *ownMaterial_;
}

}  // namespace cl
