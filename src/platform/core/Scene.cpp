/*
 * Owns a scene's root objects and looks them up by index or path, delegating deeper path levels to
 * GameObject::Find.
 */
#include "platform/core/Scene.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cl {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

GameObject* Scene::CreateRoot(std::string name) {
    auto go = std::make_unique<GameObject>(engine_, std::move(name));
    GameObject* raw = go.get();
    // Set before RefreshActive, so the object already knows its scene when its active state is
    // worked out.
    raw->scene_ = this;
    roots_.push_back(std::move(go));
    raw->RefreshActive();
    return raw;
}

GameObject* Scene::GetRoot(int index) const {
    if (index < 0 || index >= int(roots_.size())) {
        Log::Error("Scene::GetRoot: index ", index, " is out of range for scene '", name_, "'");
        return nullptr;
    }
    return roots_[size_t(index)].get();
}

GameObject* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->name() == first) {
            if (slash == std::string_view::npos) {
                return r.get();
            }
            // For "Canvas/Pause", first is "Canvas" and the root searches for "Pause". A miss
            // continues the loop, since a later root may share the name.
            if (GameObject* found = r->Find(path.substr(slash + 1))) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace cl
