#pragma once
// The loading scene, which stands right before the level scene in build order: hides the banner
// and loads the next build index in the background; LoadingWheel spins meanwhile.

#include <memory>

#include "platform/core/Engine.h"

namespace cl {

class LoadingController : public Component {
public:
    std::string_view TypeName() const override { return "LoadingController"; }
    void Start() override;

    // Set in the scene; nothing reads it.
    Ref<GameObject> trainTransform;

private:
    Routine LoadNextScene();

    std::shared_ptr<AsyncOperation> async;
};

// Spins an indicator about its own z axis by a fixed step per frame (not scaled by frame time).
class LoadingWheel : public Component {
public:
    std::string_view TypeName() const override { return "LoadingWheel"; }
    void Update() override;

    Ref<GameObject> loadingWheel;  // the object to spin; empty: this component's own object
    float speed = -2.0f;           // degrees per frame
};

}  // namespace cl
