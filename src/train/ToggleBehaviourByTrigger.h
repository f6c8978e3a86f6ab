#pragma once
// A general-purpose trigger: every collider that enters, whatever its tag, inverts the enabled
// state of UIElement, so two entries restore the first state.

#include "platform/core/Engine.h"

namespace cl {

class ToggleBehaviourByTrigger : public Component {
public:
    std::string_view TypeName() const override { return "ToggleBehaviourByTrigger"; }

    void OnTriggerEnter(Collider& other) override;

    Ref<Component> UIElement;  // scene data; nothing happens while it is unset
};

}  // namespace cl
