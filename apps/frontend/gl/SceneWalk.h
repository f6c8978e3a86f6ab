#pragma once
// One walk over the live objects per frame, gathering what the window draws: renderers, tracks,
// the main camera and the widget canvases. Only objects active in the hierarchy and enabled
// components count; the active scene is walked first, then the persistent one, each in pre-order.
// The lists are reused from frame to frame.

#include <vector>

#include "platform/core/Engine.h"

namespace cl {
class Camera;
class Canvas;
class ContactShadow;
class Renderer;
class Spline;
}  // namespace cl

namespace cl::frontend {

struct SceneWalk {
    std::vector<Renderer*> renderers;
    std::vector<Spline*> splines;
    std::vector<ContactShadow*> shadows;
    std::vector<Canvas*> canvases;  // in discovery order (pre-order)
    Camera* mainCamera = nullptr;   // the first enabled Camera with isMain

    void Collect(Engine& engine);

private:
    void Visit(GameObject& go);
};

// The main camera alone (the first enabled Camera with isMain, in the walk's order), or nullptr.
// Cheaper than a whole walk; the window follows the camera once per engine step.
[[nodiscard]] Camera* FindMainCamera(Engine& engine);

}  // namespace cl::frontend
