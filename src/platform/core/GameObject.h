#pragma once
// GameObject: a named, tagged node of the scene tree that owns its children and its components.
//
// An object is active in the hierarchy when it and all its parents are active and its scene is
// live. Activation walks the subtree in pre-order and, for each component, calls Awake (once in its
// life) and then OnEnable, synchronously inside the call that activated it. Deactivation calls
// OnDisable the same way and stops the routines of the subtree's components.
//
// Look-ups: on the object; among its children (the object itself first, then every descendant
// depth-first, active objects only unless includeInactive); among its parents (the object itself
// first, then upwards).

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace cl {

class Engine;
class Scene;

class GameObject : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    [[nodiscard]] const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    // Sets the object's own active flag; enable/disable handling of the subtree runs inside.
    void SetActive(bool active);

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] Engine& engine() const { return engine_; }
    [[nodiscard]] Scene* scene() const;

    // Hierarchy.
    [[nodiscard]] GameObject* parent() const { return parent_; }
    [[nodiscard]] int childCount() const { return int(children_.size()); }
    // Precondition: 0 <= index < childCount(); otherwise logs an error and returns nullptr.
    [[nodiscard]] GameObject* GetChild(int index) const {
        if (index >= 0 && size_t(index) < children_.size()) {
            return children_[size_t(index)].get();
        }
        return ChildOutOfRange(index);
    }
    // The first direct child with that name, or nullptr.
    [[nodiscard]] GameObject* FindChild(std::string_view name) const;
    // A descendant by slash-separated path of names ("Panel/Button"), or nullptr.
    [[nodiscard]] GameObject* Find(std::string_view path) const;
    [[nodiscard]] int GetSiblingIndex() const;
    // Creates a child at the end of the child list. The child is active; when this object is live
    // and active its components get their lifecycle calls as they are added.
    GameObject* AddChild(std::string name);
    // Moves the object under a new parent (nullptr: a root of its scene). With worldPositionStays
    // the world position and rotation are kept; otherwise the local pose is kept.
    // Precondition: newParent is not this object or one of its descendants (logged and ignored).
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    [[nodiscard]] bool IsDescendantOf(const GameObject* ancestor) const;
    [[nodiscard]] GameObject& Root();

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from cl::Component");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c), PhaseMaskOf<T>(), &PhaseHooksOf<T>::kHooks);
        return raw;
    }
    template <class T>
    [[nodiscard]] T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyQueued_) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyQueued_) {
                out.push_back(t);
            }
        }
        return out;
    }
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go != nullptr; go = go->parent_) {
            if (!includeInactive && !go->activeInHierarchy_) {
                continue;
            }
            if (T* t = go->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    [[nodiscard]] int componentCount() const { return int(components_.size()); }

    // Calls the message handler of that name on every component of this object.
    // Returns whether any component handled it.
    bool SendMessage(std::string_view name);

    [[nodiscard]] bool isDestroyQueued() const { return destroyQueued_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    friend class Transform;  // walks the children to mark their cached world poses stale

    void AttachComponent(std::unique_ptr<Component> c, uint8_t phases, const PhaseHooks* hooks);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) {
            return;
        }
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyQueued_) {
                out.push_back(t);
            }
        }
        for (const auto& child : children_) {
            child->CollectInChildren(out, includeInactive);
        }
    }
    // Recomputes activeInHierarchy for this subtree and runs the enable/disable handling.
    void RefreshActive();
    [[nodiscard]] bool ParentActive() const;
    // GetChild's error path: logs and answers nullptr.
    [[nodiscard]] GameObject* ChildOutOfRange(int index) const;

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only; children find it through their root
    Transform transform_{*this};
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Log text of an object: its name, as the log prints objects.
std::string ToLogText(const GameObject& go);

// Sets the active flag of an object held by a handle; an empty handle is left alone.
inline void SetActiveIfAlive(const Ref<GameObject>& object, bool active) {
    if (GameObject* go = object.Get()) {
        go->SetActive(active);
    }
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}

}  // namespace cl
