#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/physics/Rigidbody.h"

namespace cl {

namespace {
// More new colliders than this since the last step: sort afresh instead of inserting each.
constexpr int kResortThreshold = 32;
// Switch the sweep axis only when another spreads clearly wider, so it does not flip-flop.
constexpr double kAxisSwitchRatio = 2.0;

Rigidbody* RigidbodyOf(const Collider& c) {
    for (const GameObject* go = &c.gameObject(); go != nullptr; go = go->parent()) {
        if (Rigidbody* rb = go->GetComponent<Rigidbody>();
            rb != nullptr && rb->isActiveAndEnabled()) {
            return rb;
        }
    }
    return nullptr;
}
}  // namespace

PhysicsWorld::PhysicsWorld(Engine& /*engine*/) {}

PhysicsWorld::~PhysicsWorld() {
    // Colliders outliving the world (the engine destroys systems last) must not point into it.
    for (Proxy& p : proxies_) {
        if (Collider* c = p.collider.Get(); c != nullptr && p.serial != 0) {
            c->slot_ = -1;
        }
    }
}

uint64_t PhysicsWorld::PairKey(int a, int b) {
    if (a > b) {
        std::swap(a, b);
    }
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

// --- Registration -------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& collider) {
    if (collider.slot_ >= 0) {
        return;
    }
    int slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = int(proxies_.size());
        proxies_.emplace_back();
        bounds_.emplace_back();
        receivers_.emplace_back();
    }
    Proxy& p = proxies_[size_t(slot)];
    // The slot keeps its block of pose levels for the next collider that uses it.
    const uint32_t poseOffset = p.poseOffset;
    const uint16_t poseCapacity = p.poseCapacity;
    p = Proxy{};
    p.poseOffset = poseOffset;
    p.poseCapacity = poseCapacity;
    p.raw = &collider;
    p.object = &collider.gameObject();
    p.collider = &collider;
    receivers_[size_t(slot)].sourceCount = -1;
    p.serial = ++nextSerial_;
    p.kind = collider.kind();
    Rigidbody* rb = RigidbodyOf(collider);
    collider.body_ = rb;
    p.body = rb != nullptr ? rb->InstanceId() : 0;
    collider.slot_ = slot;
    order_.push_back(slot);
    ++unsortedAdds_;
    ++liveCount_;
}

void PhysicsWorld::Unregister(Collider& collider) {
    const int slot = collider.slot_;
    if (slot < 0 || size_t(slot) >= proxies_.size() || proxies_[size_t(slot)].raw != &collider) {
        return;
    }
    collider.slot_ = -1;
    Proxy& p = proxies_[size_t(slot)];
    p.raw = nullptr;
    p.object = nullptr;
    p.collider.Reset();
    receivers_[size_t(slot)].list.clear();
    p.serial = 0;
    p.poseDepth = -1;
    freeSlots_.push_back(slot);
    --liveCount_;
    if (auto it = std::find(order_.begin(), order_.end(), slot); it != order_.end()) {
        order_.erase(it);
    }
    // The pair ends without OnTriggerExit: switching off is not leaving.
    std::erase_if(pairs_, [slot](uint64_t key) {
        return int(key >> 32) == slot || int(key & 0xffffffffu) == slot;
    });
}

bool PhysicsWorld::SamePose(const Proxy& p) const {
    const Collider& c = *p.raw;
    if (p.poseDepth < 0 || c.center != p.center) {
        return false;
    }
    if (p.kind == Collider::Kind::Box) {
        if (static_cast<const BoxCollider&>(c).size != p.size) {
            return false;
        }
    } else if (static_cast<const SphereCollider&>(c).radius != p.radius) {
        return false;
    }
    const PoseLevel* level = poseLevels_.data() + p.poseOffset;
    const GameObject* go = p.object;
    for (int i = 0; i < p.poseDepth; ++i, go = go->parent()) {
        if (go != level[i].object) {
            return false;  // re-parented somewhere along the chain
        }
        const Transform& t = go->transform();
        if (t.localPosition() != level[i].position || t.localEulerAngles() != level[i].euler ||
            t.localScale() != level[i].scale) {
            return false;
        }
    }
    return go == nullptr;
}

void PhysicsWorld::RememberPose(Proxy& p) {
    const Collider& c = *p.raw;
    p.center = c.center;
    if (p.kind == Collider::Kind::Box) {
        p.size = static_cast<const BoxCollider&>(c).size;
    } else {
        p.radius = static_cast<const SphereCollider&>(c).radius;
    }
    int depth = 0;
    for (const GameObject* go = &c.gameObject(); go != nullptr; go = go->parent()) {
        ++depth;
    }
    if (depth > int(UINT16_MAX)) {
        p.poseDepth = -1;  // absurdly deep: computed afresh every step
        return;
    }
    if (depth > p.poseCapacity) {
        // A new block at the end; the old one is left unused. This happens when a slot first
        // meets a deeper hierarchy, not in steady state.
        p.poseOffset = uint32_t(poseLevels_.size());
        p.poseCapacity = uint16_t(depth);
        poseLevels_.resize(poseLevels_.size() + size_t(depth));
    }
    PoseLevel* level = poseLevels_.data() + p.poseOffset;
    int i = 0;
    for (const GameObject* go = &c.gameObject(); go != nullptr; go = go->parent(), ++i) {
        const Transform& t = go->transform();
        level[i] = {go, t.localPosition(), t.localEulerAngles(), t.localScale()};
    }
    p.poseDepth = int16_t(depth);
}

void PhysicsWorld::RefreshBodies() {
    bodiesDirty_ = false;
    for (Proxy& p : proxies_) {
        Collider* c = p.collider.Get();
        if (c == nullptr || p.serial == 0) {
            continue;
        }
        Rigidbody* rb = RigidbodyOf(*c);
        c->body_ = rb;
        p.body = rb != nullptr ? rb->InstanceId() : 0;
    }
}

bool PhysicsWorld::AreTouching(const Collider& a, const Collider& b) const {
    if (a.slot_ < 0 || b.slot_ < 0) {
        return false;
    }
    return std::binary_search(pairs_.begin(), pairs_.end(), PairKey(a.slot_, b.slot_));
}

// --- Step ---------------------------------------------------------------------------------------

void PhysicsWorld::OnFixedStep() {
    if (dispatching_) {
        return;  // not re-entrant: a handler cannot run a physics step
    }
    if (bodiesDirty_) {
        RefreshBodies();
    }
    UpdateShapes();
    SortAxis();
    Sweep();
    CollectEvents();
    Dispatch();
}

void PhysicsWorld::UpdateShapes() {
    // Spread of the centres along each axis, to pick the sweep axis.
    double sum[3] = {0, 0, 0};
    double sumSq[3] = {0, 0, 0};
    constexpr size_t kAhead = 8;
    const size_t count = order_.size();
    for (size_t n = 0; n < count; ++n) {
        // The objects compared below are scattered over the heap: ask for a later collider's
        // ones now, so their memory arrives while this one is checked.
        if (n + kAhead < count) {
            const Proxy& later = proxies_[size_t(order_[n + kAhead])];
            __builtin_prefetch(later.raw);
            const PoseLevel* level = poseLevels_.data() + later.poseOffset;
            for (int k = 0; k < later.poseDepth; ++k) {
                const char* t = reinterpret_cast<const char*>(&level[k].object->transform());
                __builtin_prefetch(t);
                __builtin_prefetch(t + 32);
            }
        }
        const int slot = order_[n];
        Proxy& p = proxies_[size_t(slot)];
        const Collider* c = p.raw;
        p.trigger = c->isTrigger;
        Aabb& bounds = bounds_[size_t(slot)];
        if (p.body != 0 || !SamePose(p)) {
            if (p.kind == Collider::Kind::Box) {
                p.box = static_cast<const BoxCollider*>(c)->WorldBox();
                bounds = cl::BoundsOf(p.box);
            } else {
                p.sphere = static_cast<const SphereCollider*>(c)->WorldSphere();
                bounds = cl::BoundsOf(p.sphere);
            }
            if (p.body == 0) {
                RememberPose(p);
            } else {
                p.poseDepth = -1;
            }
        }
        for (int k = 0; k < 3; ++k) {
            const double mid = 0.5 * (double(bounds.min[k]) + double(bounds.max[k]));
            sum[k] += mid;
            sumSq[k] += mid * mid;
        }
    }
    const double n = double(order_.size());
    if (n < 2) {
        return;
    }
    double spread[3];
    for (int k = 0; k < 3; ++k) {
        spread[k] = sumSq[k] / n - (sum[k] / n) * (sum[k] / n);
    }
    int best = axis_;
    for (int k = 0; k < 3; ++k) {
        if (spread[k] > spread[best]) {
            best = k;
        }
    }
    if (best != axis_ && spread[best] > kAxisSwitchRatio * spread[axis_]) {
        axis_ = best;
        unsortedAdds_ = kResortThreshold + 1;  // a new axis: sort afresh
    }
}

void PhysicsWorld::SortAxis() {
    const int axis = axis_;
    auto keyOf = [&](int slot) { return bounds_[size_t(slot)].min[axis]; };
    if (unsortedAdds_ > kResortThreshold) {
        std::sort(order_.begin(), order_.end(), [&](int a, int b) { return keyOf(a) < keyOf(b); });
    } else {
        // Insertion sort: the order is nearly right from the last step, so this is about n.
        for (size_t i = 1; i < order_.size(); ++i) {
            const int slot = order_[i];
            const float key = keyOf(slot);
            size_t j = i;
            while (j > 0 && keyOf(order_[j - 1]) > key) {
                order_[j] = order_[j - 1];
                --j;
            }
            order_[j] = slot;
        }
    }
    unsortedAdds_ = 0;
}

bool PhysicsWorld::Counts(const Proxy& a, const Proxy& b) const {
    if (a.body == 0 && b.body == 0) {
        return false;  // scenery never triggers scenery
    }
    if (a.body == b.body) {
        return false;  // a body never triggers itself
    }
    return a.trigger || b.trigger;
}

bool PhysicsWorld::Touch(int slotA, int slotB) const {
    const Proxy& a = proxies_[size_t(slotA)];
    const Proxy& b = proxies_[size_t(slotB)];
    const bool aBox = a.kind == Collider::Kind::Box;
    const bool bBox = b.kind == Collider::Kind::Box;
    if (aBox && bBox) {
        return Overlaps(a.box, b.box);
    }
    if (aBox) {
        return Overlaps(b.sphere, a.box);
    }
    if (bBox) {
        return Overlaps(a.sphere, b.box);
    }
    return Overlaps(a.sphere, b.sphere);
}

void PhysicsWorld::Sweep() {
    found_.clear();
    const int axis = axis_;
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        const int a = order_[i];
        const Aabb& boundsA = bounds_[size_t(a)];
        const float reach = boundsA.max[axis];
        for (size_t j = i + 1; j < n; ++j) {
            const int b = order_[j];
            const Aabb& boundsB = bounds_[size_t(b)];
            if (boundsB.min[axis] > reach) {
                break;  // sorted by min: nothing further along can overlap a
            }
            if (Overlaps(boundsA, boundsB) && Counts(proxies_[size_t(a)], proxies_[size_t(b)]) &&
                Touch(a, b)) {
                found_.push_back(PairKey(a, b));
            }
        }
    }
    std::sort(found_.begin(), found_.end());
}

void PhysicsWorld::CollectEvents() {
    events_.clear();
    auto push = [&](EventKind kind, uint64_t key) {
        const int a = int(key >> 32);
        const int b = int(key & 0xffffffffu);
        events_.push_back({kind, key, proxies_[size_t(a)].serial, proxies_[size_t(b)].serial});
    };
    // Both lists are sorted: one merge finds what began, stayed and ended.
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < found_.size()) {
        if (j == found_.size() || (i < pairs_.size() && pairs_[i] < found_[j])) {
            push(EventKind::Exit, pairs_[i++]);
        } else if (i == pairs_.size() || found_[j] < pairs_[i]) {
            push(EventKind::Enter, found_[j++]);
        } else {
            push(EventKind::Stay, found_[j]);
            ++i;
            ++j;
        }
    }
    // Exits, then enters, then stays; within each in the order the colliders were registered.
    std::sort(events_.begin(), events_.end(), [](const PendingEvent& x, const PendingEvent& y) {
        if (x.kind != y.kind) {
            return x.kind < y.kind;
        }
        const uint64_t xFirst = std::min(x.serialA, x.serialB);
        const uint64_t yFirst = std::min(y.serialA, y.serialB);
        if (xFirst != yFirst) {
            return xFirst < yFirst;
        }
        return std::max(x.serialA, x.serialB) < std::max(y.serialA, y.serialB);
    });
    pairs_.swap(found_);
}

bool PhysicsWorld::StillLive(int slot, uint64_t serial) const {
    if (size_t(slot) >= proxies_.size() || proxies_[size_t(slot)].serial != serial) {
        return false;
    }
    const Collider* c = proxies_[size_t(slot)].collider.Get();
    if (c == nullptr) {
        return false;
    }
    // Destruction waits for the end of the frame; an object on its way out gets nothing more.
    for (const GameObject* go = &c->gameObject(); go != nullptr; go = go->parent()) {
        if (go->isDestroyQueued()) {
            return false;
        }
    }
    return true;
}

bool PhysicsWorld::Deliver(EventKind kind, int self, uint64_t selfSerial, int other,
                           uint64_t otherSerial) {
    if (!StillLive(self, selfSerial) || !StillLive(other, otherSerial)) {
        return false;
    }
    RefreshReceivers(self);
    // Indexed afresh each time: a handler that enables a collider may grow receivers_.
    for (size_t i = 0; i < receivers_[size_t(self)].list.size(); ++i) {
        if (!StillLive(self, selfSerial) || !StillLive(other, otherSerial)) {
            return false;
        }
        Component* c = receivers_[size_t(self)].list[i].Get();
        if (c == nullptr || !c->isActiveAndEnabled()) {
            continue;
        }
        Collider& otherCollider = *proxies_[size_t(other)].collider.Get();
        switch (kind) {
            case EventKind::Enter:
                c->OnTriggerEnter(otherCollider);
                break;
            case EventKind::Stay:
                c->OnTriggerStay(otherCollider);
                break;
            case EventKind::Exit:
                c->OnTriggerExit(otherCollider);
                break;
        }
    }
    return true;
}

void PhysicsWorld::RefreshReceivers(int slot) {
    Receivers& r = receivers_[size_t(slot)];
    const GameObject& go = *proxies_[size_t(slot)].object;
    // Destroyed components leave dead handles; added ones change the count.
    bool stale = r.sourceCount != go.componentCount();
    for (size_t i = 0; i < r.list.size() && !stale; ++i) {
        stale = !r.list[i];
    }
    if (!stale) {
        return;
    }
    r.list.clear();
    for (Component* c : go.GetComponents<Component>()) {
        r.list.emplace_back(c);
    }
    r.sourceCount = go.componentCount();
}

void PhysicsWorld::Dispatch() {
    dispatching_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        const PendingEvent e = events_[i];
        const int a = int(e.pair >> 32);
        const int b = int(e.pair & 0xffffffffu);
        // The side registered first hears first.
        if (e.serialA < e.serialB) {
            if (Deliver(e.kind, a, e.serialA, b, e.serialB)) {
                Deliver(e.kind, b, e.serialB, a, e.serialA);
            }
        } else if (Deliver(e.kind, b, e.serialB, a, e.serialA)) {
            Deliver(e.kind, a, e.serialA, b, e.serialB);
        }
    }
    dispatching_ = false;
}

}  // namespace cl
