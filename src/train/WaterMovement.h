#pragma once
// Makes a water surface flow: its own material's "_MainTex" offset is (0, game time x
// scrollSpeed), so the water stands still while the game is paused. The offset grows without
// bound; the texture's wrapping repeats it.

#include "platform/core/Engine.h"

namespace cl {

class Renderer;

class WaterMovement : public Component {
public:
    std::string_view TypeName() const override { return "WaterMovement"; }

    // Takes the renderer on this object.
    void Start() override;
    void Update() override;

    float scrollSpeed = 0.5f;  // offset per second of game time
    Ref<Renderer> rend;
};

}  // namespace cl
