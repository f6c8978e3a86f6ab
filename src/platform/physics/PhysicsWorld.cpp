#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Rigidbody.h"

namespace cl {

namespace {
// More new colliders than this since the last step: sort afresh instead of inserting each.
constexpr int kResortThreshold = 32;
// Switch the sweep axis only when another spreads clearly wider, so it does not flip-flop.
constexpr double kAxisSwitchRatio = 2.0;
// Scenery covering more grid cells than this goes to the list every look-up checks.
constexpr int64_t kMaxCellsPerCollider = 16;
// A moving collider covering more cells than this is tested against all scenery instead.
constexpr int64_t kMaxCellsPerLookup = 256;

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
            c->world_ = nullptr;
            if (p.watched != nullptr) {
                p.watched->Unwatch();  // alive: its collider is
            }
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
        seen_.push_back(0);
    }
    Proxy& p = proxies_[size_t(slot)];
    p = Proxy{};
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
    collider.world_ = this;
    ++liveCount_;
    PlaceCollider(slot, p.body != 0 ? Place::Moving : Place::Scenery);
}

void PhysicsWorld::Unregister(Collider& collider) {
    const int slot = collider.slot_;
    if (slot < 0 || size_t(slot) >= proxies_.size() || proxies_[size_t(slot)].raw != &collider) {
        return;
    }
    PlaceCollider(slot, Place::None);
    collider.slot_ = -1;
    collider.world_ = nullptr;
    Proxy& p = proxies_[size_t(slot)];
    p.raw = nullptr;
    p.object = nullptr;
    p.collider.Reset();
    receivers_[size_t(slot)].list.clear();
    p.serial = 0;
    freeSlots_.push_back(slot);
    --liveCount_;
    // The pair ends without OnTriggerExit: switching off is not leaving.
    std::erase_if(pairs_, [slot](uint64_t key) {
        return int(key >> 32) == slot || int(key & 0xffffffffu) == slot;
    });
}

void PhysicsWorld::PlaceCollider(int slot, Place place) {
    Proxy& p = proxies_[size_t(slot)];
    if (p.place == place) {
        return;
    }
    if (p.place == Place::Moving) {
        if (auto it = std::find(order_.begin(), order_.end(), slot); it != order_.end()) {
            order_.erase(it);
        }
        Unwatch(slot);
        p.hitsVersion = 0;
    } else if (p.place == Place::Scenery) {
        Unfile(slot);
        Unwatch(slot);
        p.queued = false;  // its entry in pending_, if any, is skipped
        --sceneryCount_;
    }
    p.place = place;
    if (place == Place::Moving) {
        order_.push_back(slot);
        ++unsortedAdds_;
        // Its transform reports its moves, so its shape is taken only when it changed.
        Watch(slot);
        p.stale = true;
        p.hitsVersion = 0;
    } else if (place == Place::Scenery) {
        ++sceneryCount_;
        Queue(slot);
    }
}

void PhysicsWorld::Queue(int slot) {
    Proxy& p = proxies_[size_t(slot)];
    if (!p.queued) {
        p.queued = true;
        pending_.push_back(slot);
    }
}

void PhysicsWorld::ShapeChanged(int slot) {
    if (size_t(slot) >= proxies_.size()) {
        return;
    }
    Proxy& p = proxies_[size_t(slot)];
    if (p.place == Place::Scenery) {
        Queue(slot);
    } else if (p.place == Place::Moving) {
        p.stale = true;
    }
}

void PhysicsWorld::Watch(int slot) {
    Proxy& p = proxies_[size_t(slot)];
    Transform& t = p.raw->transform();
    t.Watch(&moved_);
    p.nextWatched = t.watchCookie();
    t.watchCookie() = slot;
    p.watched = &t;
}

void PhysicsWorld::Unwatch(int slot) {
    Proxy& p = proxies_[size_t(slot)];
    Transform* t = p.watched;
    if (t == nullptr) {
        return;
    }
    int32_t* link = &t->watchCookie();
    while (*link >= 0 && *link != slot) {
        link = &proxies_[size_t(*link)].nextWatched;
    }
    if (*link == slot) {
        *link = p.nextWatched;
    }
    p.nextWatched = -1;
    p.watched = nullptr;
    t->Unwatch();
}

void PhysicsWorld::RefreshBodies() {
    bodiesDirty_ = false;
    for (size_t slot = 0; slot < proxies_.size(); ++slot) {
        Proxy& p = proxies_[slot];
        Collider* c = p.collider.Get();
        if (c == nullptr || p.serial == 0) {
            continue;
        }
        Rigidbody* rb = RigidbodyOf(*c);
        c->body_ = rb;
        p.body = rb != nullptr ? rb->InstanceId() : 0;
        PlaceCollider(int(slot), p.body != 0 ? Place::Moving : Place::Scenery);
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
    UpdateScenery();
    UpdateMoving();
    SortAxis();
    found_.clear();
    Sweep();
    QueryScenery();
    std::sort(found_.begin(), found_.end());
    CollectEvents();
    Dispatch();
}

void PhysicsWorld::ComputeShape(int slot) {
    Proxy& p = proxies_[size_t(slot)];
    Aabb& bounds = bounds_[size_t(slot)];
    if (p.kind == Collider::Kind::Box) {
        p.box = static_cast<const BoxCollider*>(p.raw)->WorldBox();
        bounds = cl::BoundsOf(p.box);
    } else {
        p.sphere = static_cast<const SphereCollider*>(p.raw)->WorldSphere();
        bounds = cl::BoundsOf(p.sphere);
    }
}

// --- Scenery ------------------------------------------------------------------------------------

void PhysicsWorld::TakeMoves() {
    for (Transform* t : moved_) {
        t->Taken();
        for (int32_t slot = t->watchCookie(); slot >= 0;
             slot = proxies_[size_t(slot)].nextWatched) {
            Proxy& p = proxies_[size_t(slot)];
            if (p.place == Place::Moving) {
                p.stale = true;
            } else {
                Queue(slot);
            }
        }
    }
    moved_.clear();
}

void PhysicsWorld::UpdateScenery() {
    TakeMoves();
    if (pending_.empty()) {
        return;
    }
    // Shapes first, then filing, so a grid rebuilt for the new scenery count sees every shape.
    size_t kept = 0;
    for (const int slot : pending_) {
        Proxy& p = proxies_[size_t(slot)];
        if (!p.queued) {
            continue;  // left the scenery, or was listed twice
        }
        p.queued = false;
        Unfile(slot);
        // The world pose is read now, so the transform reports the next change that follows.
        ComputeShape(slot);
        if (p.watched == nullptr) {
            Watch(slot);
        }
        pending_[kept++] = slot;
    }
    pending_.resize(kept);
    const bool regrow = grid_.cell <= 0.0f || sceneryCount_ > 2 * grid_.builtFor ||
                        (grid_.builtFor > 256 && sceneryCount_ < grid_.builtFor / 4);
    if (regrow) {
        RebuildGrid();
    } else {
        for (const int slot : pending_) {
            File(slot);
        }
    }
    pending_.clear();
}

bool PhysicsWorld::CellRange(const Aabb& b, int32_t& x0, int32_t& z0, int32_t& x1,
                             int32_t& z1) const {
    constexpr float kLimit = 1e8f;  // cell indices stay well inside int32
    const float fx0 = std::floor(b.min.x * grid_.inverseCell);
    const float fz0 = std::floor(b.min.z * grid_.inverseCell);
    const float fx1 = std::floor(b.max.x * grid_.inverseCell);
    const float fz1 = std::floor(b.max.z * grid_.inverseCell);
    // Written so that NaN fails too.
    if (!(fx0 >= -kLimit && fz0 >= -kLimit && fx1 <= kLimit && fz1 <= kLimit && fx0 <= fx1 &&
          fz0 <= fz1)) {
        return false;
    }
    x0 = int32_t(fx0);
    z0 = int32_t(fz0);
    x1 = int32_t(fx1);
    z1 = int32_t(fz1);
    return true;
}

uint32_t PhysicsWorld::BucketOf(int32_t x, int32_t z) const {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(z) * 0x85EBCA77u;
    h ^= h >> 15;
    return h & grid_.mask;
}

void PhysicsWorld::File(int slot) {
    Proxy& p = proxies_[size_t(slot)];
    ++sceneryVersion_;
    int32_t x0, z0, x1, z1;
    const bool fits = CellRange(bounds_[size_t(slot)], x0, z0, x1, z1) &&
                      int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) <= kMaxCellsPerCollider;
    p.filed = true;
    if (!fits) {
        p.large = true;
        grid_.large.push_back(slot);
        return;
    }
    p.large = false;
    p.cellX0 = x0;
    p.cellZ0 = z0;
    p.cellX1 = x1;
    p.cellZ1 = z1;
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t z = z0; z <= z1; ++z) {
            grid_.buckets[BucketOf(x, z)].push_back(slot);
        }
    }
}

void PhysicsWorld::Unfile(int slot) {
    Proxy& p = proxies_[size_t(slot)];
    if (!p.filed) {
        return;
    }
    p.filed = false;
    ++sceneryVersion_;
    auto drop = [slot](std::vector<int>& list) {
        if (auto it = std::find(list.begin(), list.end(), slot); it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    };
    if (p.large) {
        drop(grid_.large);
        return;
    }
    for (int32_t x = p.cellX0; x <= p.cellX1; ++x) {
        for (int32_t z = p.cellZ0; z <= p.cellZ1; ++z) {
            drop(grid_.buckets[BucketOf(x, z)]);  // once per cell, as filed
        }
    }
}

void PhysicsWorld::RebuildGrid() {
    // The cell is the median footprint of the scenery, so a zone covers a few cells and a look-up
    // reads a few buckets.
    std::vector<float> sizes;
    sizes.reserve(size_t(sceneryCount_));
    for (size_t slot = 0; slot < proxies_.size(); ++slot) {
        if (proxies_[slot].place != Place::Scenery) {
            continue;
        }
        const Aabb& b = bounds_[slot];
        const float extent = std::max(b.max.x - b.min.x, b.max.z - b.min.z);
        if (std::isfinite(extent)) {
            sizes.push_back(extent);
        }
    }
    float cell = 4.0f;
    if (!sizes.empty()) {
        std::nth_element(sizes.begin(), sizes.begin() + ptrdiff_t(sizes.size() / 2), sizes.end());
        cell = std::clamp(sizes[sizes.size() / 2], 1.0f, 1e6f);
    }
    size_t buckets = 64;
    while (buckets < size_t(sceneryCount_) * 2) {
        buckets *= 2;
    }
    ++sceneryVersion_;
    grid_.cell = cell;
    grid_.inverseCell = 1.0f / cell;
    grid_.mask = uint32_t(buckets - 1);
    grid_.buckets.assign(buckets, {});
    grid_.large.clear();
    grid_.builtFor = std::max(sceneryCount_, 1);
    for (size_t slot = 0; slot < proxies_.size(); ++slot) {
        Proxy& p = proxies_[slot];
        p.filed = false;
        if (p.place == Place::Scenery && !p.queued) {
            File(int(slot));
        }
    }
}

void PhysicsWorld::TestScenery(int moving, int scenery) {
    if (Overlaps(bounds_[size_t(moving)], bounds_[size_t(scenery)]) && Touch(moving, scenery)) {
        proxies_[size_t(moving)].sceneryHits.push_back(scenery);
    }
}

void PhysicsWorld::LookUpScenery(int m) {
    Proxy& mp = proxies_[size_t(m)];
    mp.sceneryHits.clear();
    mp.hitsVersion = sceneryVersion_;
    if (++lookup_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        lookup_ = 1;
    }
    auto visit = [&](int s) {
        if (seen_[size_t(s)] != lookup_) {
            seen_[size_t(s)] = lookup_;
            TestScenery(m, s);
        }
    };
    int32_t x0, z0, x1, z1;
    const bool inCells = CellRange(bounds_[size_t(m)], x0, z0, x1, z1) &&
                         int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) <= kMaxCellsPerLookup;
    if (!inCells) {
        // Bigger than the grid is useful for: every filed piece of scenery.
        for (size_t s = 0; s < proxies_.size(); ++s) {
            if (proxies_[s].place == Place::Scenery && proxies_[s].filed) {
                visit(int(s));
            }
        }
        return;
    }
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t z = z0; z <= z1; ++z) {
            for (const int s : grid_.buckets[BucketOf(x, z)]) {
                visit(s);
            }
        }
    }
    for (const int s : grid_.large) {
        visit(s);
    }
}

void PhysicsWorld::QueryScenery() {
    if (grid_.cell <= 0.0f) {
        return;  // no scenery yet
    }
    for (const int m : order_) {
        const Proxy& mp = proxies_[size_t(m)];
        // The shapes met depend only on the two shapes: while neither side changed, the last
        // look-up's answer stands. Which pairs count is asked afresh (isTrigger is a plain field).
        if (mp.hitsVersion != sceneryVersion_) {
            LookUpScenery(m);
        }
        for (const int s : mp.sceneryHits) {
            if (mp.trigger || proxies_[size_t(s)].raw->isTrigger) {
                found_.push_back(PairKey(m, s));
            }
        }
    }
}

// --- Moving colliders ---------------------------------------------------------------------------

void PhysicsWorld::UpdateMoving() {
    // Spread of the centres along each axis, to pick the sweep axis.
    double sum[3] = {0, 0, 0};
    double sumSq[3] = {0, 0, 0};
    for (const int slot : order_) {
        Proxy& p = proxies_[size_t(slot)];
        p.trigger = p.raw->isTrigger;
        if (p.stale) {
            // The world pose is read now, so the transform reports the next change that follows.
            p.stale = false;
            p.hitsVersion = 0;
            ComputeShape(slot);
            const Aabb& bounds = bounds_[size_t(slot)];
            for (int k = 0; k < 3; ++k) {
                p.mid[k] = 0.5 * (double(bounds.min[k]) + double(bounds.max[k]));
            }
        }
        for (int k = 0; k < 3; ++k) {
            sum[k] += p.mid[k];
            sumSq[k] += p.mid[k] * p.mid[k];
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
    // Indexed afresh each time: a handler that enables a collider may grow receivers_. Only a
    // handler can switch a side off, so both are checked again once one has run.
    bool ran = false;
    for (size_t i = 0; i < receivers_[size_t(self)].list.size(); ++i) {
        if (ran && (!StillLive(self, selfSerial) || !StillLive(other, otherSerial))) {
            return false;
        }
        Component* c = receivers_[size_t(self)].list[i].Get();
        if (c == nullptr || !c->isActiveAndEnabled()) {
            ran = false;
            continue;
        }
        ran = true;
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
