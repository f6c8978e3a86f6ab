/*
 * Keeps the object tree and works out which objects and components are live. Whatever can change
 * an object's liveness, such as a new child, a new parent or its own flag, ends in RefreshActive,
 * which compares the cached activeInHierarchy_ with the state it should have and walks the subtree
 * only on a difference. Components attached to an object that is already active are woken by
 * AttachComponent instead. Both call user handlers synchronously, and those may re-enter this
 * code, so flags are set before each call and checked again after it.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace cl {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)) {}

// Explicit clearing fixes the order: members die in reverse order of declaration, which would
// destroy components_ before children_.
GameObject::~GameObject() {
    // Children first, then components, so a component never outlives the objects below it.
    children_.clear();
    components_.clear();
}

Scene* GameObject::scene() const {
    const GameObject* go = this;
    while (go->parent_ != nullptr) {
        go = go->parent_;
    }
    return go->scene_;
}

std::string ToLogText(const GameObject& go) {
    return go.name() + " (GameObject)";
}

GameObject* GameObject::ChildOutOfRange(int index) const {
    Log::Error("GetChild: index ", index, " is out of range for '", name_, "' with ",
               int(children_.size()), " children; check childCount() first");
    return nullptr;
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) {
            return c.get();
        }
    }
    return nullptr;
}

// For "Panel/Button" the first pass looks up "Panel" and leaves "Button"; the second finds no
// slash, looks up the whole rest and empties the path. An empty path yields this object. There is
// no backtracking: of two siblings named "Panel" only the first is searched.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* go = this;
    while (!path.empty() && go != nullptr) {
        const size_t slash = path.find('/');
        go = go->FindChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(go);
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return int(i);
        }
    }
    return -1;
}

GameObject* GameObject::AddChild(std::string name) {
    auto child = std::make_unique<GameObject>(engine_, std::move(name));
    GameObject* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    // Needs parent_ already set, because ParentActive reads it.
    raw->RefreshActive();
    return raw;
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* go = parent_; go != nullptr; go = go->parent_) {
        if (go == ancestor) {
            return true;
        }
    }
    return false;
}

GameObject& GameObject::Root() {
    GameObject* go = this;
    while (go->parent_ != nullptr) {
        go = go->parent_;
    }
    return *go;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) {
        return;
    }
    if (newParent == this || (newParent != nullptr && newParent->IsDescendantOf(this))) {
        Log::Error("SetParent: '", name_, "' cannot become a child of itself or of '",
                   newParent->name_, "', which lies below it; pick a parent outside its subtree");
        return;
    }
    // Pose and scene are read before the move: both follow the parent chain, and a child's own
    // scene_ is null.
    const glm::vec3 worldPos = transform_.position();
    const glm::quat worldRot = transform_.rotation();
    const glm::quat oldParentRot = parent_ ? parent_->transform_.rotation() : glm::quat(1, 0, 0, 0);
    Scene* ownScene = scene();

    // Take ownership out of the old list.
    std::unique_ptr<GameObject> self;
    auto& oldList = parent_ ? parent_->children_ : ownScene->roots_;
    for (auto it = oldList.begin(); it != oldList.end(); ++it) {
        if (it->get() == this) {
            self = std::move(*it);
            oldList.erase(it);
            break;
        }
    }
    if (!self) {
        Log::Error("SetParent: '", name_, "' is not listed under its parent");
        return;
    }
    if (newParent != nullptr) {
        scene_ = nullptr;
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        scene_ = ownScene;
        ownScene->roots_.push_back(std::move(self));
    }
    // A new parent chain: every world pose cached in this subtree is stale.
    transform_.Changed(0, Transform::kWorld);

    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        const glm::quat newParentRot =
            parent_ ? parent_->transform_.rotation() : glm::quat(1, 0, 0, 0);
        // Keep the Euler angles exactly when the parent frames turn the same way.
        if (std::abs(glm::dot(oldParentRot, newParentRot)) < 1.0f - 1e-7f) {
            // Equal parent rotations give a dot product of 1 and skip this; parents 90 degrees
            // apart give about 0.707 and get here. The absolute value is there because q and -q
            // are the same rotation.
            transform_.SetRotation(worldRot);
        }
    }
    // Runs last, so handlers see the finished links and pose.
    RefreshActive();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    RefreshActive();
}

// A root without a scene counts as inactive, so nothing wakes in a detached tree.
bool GameObject::ParentActive() const {
    if (parent_ != nullptr) {
        return parent_->activeInHierarchy_;
    }
    return scene_ != nullptr && scene_->isLive();
}

void GameObject::RefreshActive() {
    const bool now = activeSelf_ && ParentActive();
    // An unchanged result ends the walk here, since descendants depend on this object only through
    // this flag.
    if (now == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = now;
    // Index loops: handlers may add components or children, which then take part in the walk.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        // A handler earlier in the walk may have changed this object's state again.
        if (activeInHierarchy_ != now) {
            return;
        }
        if (now) {
            if (!c.awakeCalled_) {
                c.awakeCalled_ = true;
                c.Awake();
            }
            // Checked after Awake, which may have disabled the component, deactivated the object
            // or already caused OnEnable through a nested call.
            if (c.enabled_ && !c.onEnableCalled_ && activeInHierarchy_ && !c.destroyQueued_) {
                c.onEnableCalled_ = true;
                engine_.SyncLive(c);
                engine_.QueueStart(c);
                c.OnEnable();
            }
        } else {
            // Outside the check below, so routines of a component that is not enabled stop too.
            engine_.StopRoutinesOf(c);
            if (c.onEnableCalled_) {
                c.onEnableCalled_ = false;
                engine_.SyncLive(c);
                c.OnDisable();
            }
        }
    }
    for (size_t i = 0; i < children_.size();) {
        if (activeInHierarchy_ != now) {
            return;
        }
        GameObject* child = children_[i].get();
        child->RefreshActive();
        // A handler may have moved the child away; the sibling now in its place is next.
        if (i < children_.size() && children_[i].get() == child) {
            ++i;
        }
    }
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, uint8_t phases,
                                 const PhaseHooks* hooks) {
    Component& ref = *c;
    ref.owner_ = this;
    ref.phases_ = phases;
    components_.push_back(std::move(c));
    engine_.RegisterComponent(ref, *hooks);
    // On an inactive object Awake waits for the RefreshActive that activates it.
    if (activeInHierarchy_) {
        ref.awakeCalled_ = true;
        ref.Awake();
        if (ref.enabled_ && activeInHierarchy_ && !ref.onEnableCalled_) {
            ref.onEnableCalled_ = true;
            engine_.SyncLive(ref);
            engine_.QueueStart(ref);
            ref.OnEnable();
        }
    }
}

bool GameObject::SendMessage(std::string_view name) {
    bool handled = false;
    for (size_t i = 0; i < components_.size(); ++i) {
        // The call stands left of the ||, so a handled message still reaches the remaining
        // components.
        handled = components_[i]->ReceiveMessage(name) || handled;
    }
    return handled;
}

}  // namespace cl
