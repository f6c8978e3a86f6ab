/*
 * Flips UIElement from whatever state it has at that moment; no state is stored here.
 */
#include "train/ToggleBehaviourByTrigger.h"

namespace cl {

void ToggleBehaviourByTrigger::OnTriggerEnter(Collider& /*other*/) {
    if (Component* element = UIElement.Get()) {
        element->SetEnabled(!element->enabled());
    }
}

}  // namespace cl
