#include "gl/SceneWalk.h"

#include "platform/camera/VehicleCamera.h"
#include "platform/render/Renderer.h"
#include "platform/spline/Spline.h"
#include "platform/ui/Ui.h"

namespace cl::frontend {

void SceneWalk::Collect(Engine& engine) {
    renderers.clear();
    splines.clear();
    shadows.clear();
    canvases.clear();
    mainCamera = nullptr;
    for (Scene* scene : {&engine.ActiveScene(), &engine.PersistentScene()}) {
        for (int i = 0; i < scene->rootCount(); ++i) {
            if (GameObject* root = scene->GetRoot(i)) {
                Visit(*root);
            }
        }
    }
}

void SceneWalk::Visit(GameObject& go) {
    if (!go.activeInHierarchy() || go.isDestroyQueued()) {
        return;
    }
    if (auto* r = go.GetComponent<Renderer>(); r && r->enabled()) {
        renderers.push_back(r);
    }
    if (auto* c = go.GetComponent<ContactShadow>(); c && c->enabled()) {
        shadows.push_back(c);
    }
    if (auto* s = go.GetComponent<Spline>(); s && s->enabled()) {
        splines.push_back(s);
    }
    if (auto* c = go.GetComponent<Canvas>(); c && c->enabled()) {
        canvases.push_back(c);
    }
    if (mainCamera == nullptr) {
        if (auto* cam = go.GetComponent<Camera>(); cam && cam->enabled() && cam->isMain) {
            mainCamera = cam;
        }
    }
    for (int i = 0; i < go.childCount(); ++i) {
        // Children are in range here; GetChild only logs for bad indices.
        Visit(*go.GetChild(i));
    }
}

namespace {

Camera* FindCamera(GameObject& go) {
    if (!go.activeInHierarchy() || go.isDestroyQueued()) {
        return nullptr;
    }
    if (auto* cam = go.GetComponent<Camera>(); cam && cam->enabled() && cam->isMain) {
        return cam;
    }
    for (int i = 0; i < go.childCount(); ++i) {
        if (Camera* c = FindCamera(*go.GetChild(i))) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace

Camera* FindMainCamera(Engine& engine) {
    for (Scene* scene : {&engine.ActiveScene(), &engine.PersistentScene()}) {
        for (int i = 0; i < scene->rootCount(); ++i) {
            if (GameObject* root = scene->GetRoot(i)) {
                if (Camera* c = FindCamera(*root)) {
                    return c;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace cl::frontend
