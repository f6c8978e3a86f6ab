#pragma once
// PhysicsWorld: finds overlapping trigger colliders each physics step and tells their objects.
//
// Each fixed step (after FixedUpdate):
//   1. every registered collider's world shape and bounds are taken from its transform (for
//      static scenery only when its pose, or a parent's, or its own size has changed);
//   2. broad phase: sort-and-sweep along one axis (the one along which the colliders spread most).
//      The sorted order is kept between steps and repaired by insertion sort, which costs about n
//      when little has moved; the sweep then only looks at neighbours whose intervals overlap;
//   3. narrow phase: the exact box/sphere test for each candidate pair that counts;
//   4. the pairs found are compared with the previous step's: new pairs get OnTriggerEnter, pairs
//      that stay get OnTriggerStay, pairs that came apart get OnTriggerExit (exits first, then
//      enters, then stays; within each, in the order the colliders were registered, and within
//      a pair the side registered first hears first). Each hook goes to every active and enabled
//      component of both colliders' objects, with the other collider as argument.
//
// A pair counts when at least one collider is on a moving body (a Rigidbody on its object or a
// parent), the two are not on the same body, and at least one is a trigger.
//
// A pair that ends because one side was deactivated, disabled or destroyed is dropped without
// OnTriggerExit: a stop that hides its parking zone has not left it. Handlers may deactivate or
// destroy objects while hooks are being sent: the step's events are collected first, and each call
// first checks that both colliders are still registered (the same registration as when the event
// was found) and that neither object is waiting to be destroyed, so a collider switched off by an
// earlier handler gets nothing more. One enabled again counts as new: it gets OnTriggerEnter on the
// next step it overlaps.
//
// Nothing is allocated per step once the lists have grown to the scene's size.

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Shapes.h"

namespace cl {

class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    void OnFixedStep() override;

    // Called by colliders as they are enabled and disabled.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    // Called by Rigidbody: the body of every collider is looked up again before the next step.
    void BodiesChanged() { bodiesDirty_ = true; }

    [[nodiscard]] int colliderCount() const { return liveCount_; }
    // Pairs in contact after the last step.
    [[nodiscard]] int overlapCount() const { return int(pairs_.size()); }
    [[nodiscard]] bool AreTouching(const Collider& a, const Collider& b) const;

private:
    enum class EventKind : uint8_t { Exit = 0, Enter = 1, Stay = 2 };
    // Hot fields first: an unchanged static collider costs one cache line of its proxy, its pose
    // levels and the objects they compare against.
    struct Proxy {
        // Valid while registered: a collider always unregisters in OnDisable, before it can be
        // destroyed. Used only inside the step; dispatch re-checks liveness through `collider`.
        Collider* raw = nullptr;
        const GameObject* object = nullptr;  // raw's object, to spare a read of the collider
        uint64_t body = 0;                   // instance id of the Rigidbody, 0 for static scenery
        Collider::Kind kind = Collider::Kind::Box;
        bool trigger = false;
        // Pose memo of a static collider (see below): where its levels are in poseLevels_.
        int16_t poseDepth = -1;  // -1: nothing remembered (moving body, or not computed yet)
        uint16_t poseCapacity = 0;
        uint32_t poseOffset = 0;
        glm::vec3 center{0.0f}, size{0.0f};  // the shape fields the world shape was made from
        float radius = 0.0f;
        // Cold.
        uint64_t serial = 0;  // registration number; 0 while the slot is free
        Ref<Collider> collider;
        Obb box;
        Sphere sphere;
    };
    // The local pose of one object on a static collider's chain (its object, then its parents) as
    // of the last time its world shape was computed: scenery rarely moves, and comparing these is
    // far cheaper than rebuilding the world matrix every step.
    struct PoseLevel {
        const GameObject* object;
        glm::vec3 position, euler, scale;
    };
    // The components that hear a collider's hooks; refreshed when its object's components change,
    // so dispatch allocates only then.
    struct Receivers {
        std::vector<Ref<Component>> list;
        int sourceCount = -1;
    };
    struct PendingEvent {
        EventKind kind;
        uint64_t pair;
        uint64_t serialA;
        uint64_t serialB;
    };

    [[nodiscard]] bool SamePose(const Proxy& p) const;
    void RememberPose(Proxy& p);
    void RefreshBodies();
    void UpdateShapes();
    void SortAxis();
    void Sweep();
    void CollectEvents();
    void Dispatch();
    [[nodiscard]] bool Counts(const Proxy& a, const Proxy& b) const;
    [[nodiscard]] bool Touch(int a, int b) const;
    [[nodiscard]] bool StillLive(int slot, uint64_t serial) const;
    void RefreshReceivers(int slot);
    // Sends one hook to the components of `self`; false when a handler switched either side off.
    bool Deliver(EventKind kind, int self, uint64_t selfSerial, int other, uint64_t otherSerial);

    [[nodiscard]] static uint64_t PairKey(int a, int b);

    std::vector<Proxy> proxies_;
    std::vector<Receivers> receivers_;
    // By slot, like proxies_: the bounds are what the sort and the sweep read, kept dense.
    std::vector<Aabb> bounds_;
    std::vector<PoseLevel> poseLevels_;
    std::vector<int> freeSlots_;
    std::vector<int> order_;  // registered slots sorted by bounds.min[axis_]
    int axis_ = 0;
    int liveCount_ = 0;
    int unsortedAdds_ = 0;  // registrations since the last sort
    uint64_t nextSerial_ = 0;
    bool bodiesDirty_ = false;
    bool dispatching_ = false;
    std::vector<uint64_t> pairs_;  // sorted keys of the pairs in contact
    std::vector<uint64_t> found_;  // this step's pairs, sorted
    std::vector<PendingEvent> events_;
};

}  // namespace cl
