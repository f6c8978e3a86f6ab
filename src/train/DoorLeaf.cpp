/*
 * Converts the door animation's progress into a sliding distance.
 */
#include "train/DoorLeaf.h"

#include <algorithm>

#include "platform/anim/Animator.h"

namespace cl {

float DoorLeaf::OpenOffset() const {
    const auto* anim = gameObject().GetComponentInParent<Animator>(true);
    if (anim == nullptr) {
        return 0.0f;
    }
    // At 0.5, a travel of -1.3 gives -0.65.
    return travel * std::clamp(anim->GetFloat("DoorOpen"), 0.0f, 1.0f);
}

}  // namespace cl
