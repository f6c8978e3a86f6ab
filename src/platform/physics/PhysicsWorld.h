#pragma once
// PhysicsWorld: finds overlapping trigger colliders each physics step and tells their objects.
//
// Colliders come in two kinds. Those on a moving body (a Rigidbody on their object or a parent)
// are moving; the rest are scenery (zones, markers, checks), which stays put after the scene loads.
//
// Each fixed step (after FixedUpdate):
//   1. scenery whose pose (its object's or a parent's) or shape fields changed since the last step,
//      and scenery registered since then, has its world shape and bounds computed and is filed
//      afresh in the scenery grid (below); the rest is not looked at. Every moving collider's world
//      shape and bounds are taken from its transform;
//   2. broad phase among moving colliders: sort-and-sweep along one axis (the one along which they
//      spread most). The sorted order is kept between steps and repaired by insertion sort, which
//      costs about n when little has moved; the sweep then only looks at neighbours whose
//      intervals overlap;
//   3. broad phase against scenery: each moving collider's bounds look up the grid cells they
//      cover, so the cost follows the colliders near the train, not the size of the level;
//   4. narrow phase: the exact box/sphere test for each candidate pair that counts;
//   5. the pairs found are compared with the previous step's: new pairs get OnTriggerEnter, pairs
//      that stay get OnTriggerStay, pairs that came apart get OnTriggerExit (exits first, then
//      enters, then stays; within each, in the order the colliders were registered, and within
//      a pair the side registered first hears first). Each hook goes to every active and enabled
//      component of both colliders' objects, with the other collider as argument.
//
// The scenery grid is a hash of square cells over x and z (the level lies flat; y is checked by the
// bounds test). A uniform grid rather than a tree because scenery is of similar size and spread
// along the line: a look-up is a few cells whatever the level's length, a collider moved by a
// script is taken out of its cells and put into new ones without rebuilding anything, and the
// buckets keep their memory, so steady steps allocate nothing. Scenery too large for a few cells
// (or with bounds that are not finite) is kept in a short list that every look-up checks.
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
    // Called by a collider whose centre, size or radius was assigned.
    void ShapeChanged(int slot);

    [[nodiscard]] int colliderCount() const { return liveCount_; }
    // Pairs in contact after the last step.
    [[nodiscard]] int overlapCount() const { return int(pairs_.size()); }
    [[nodiscard]] bool AreTouching(const Collider& a, const Collider& b) const;

private:
    enum class EventKind : uint8_t { Exit = 0, Enter = 1, Stay = 2 };
    enum class Place : uint8_t { None, Moving, Scenery };
    struct Proxy {
        // Valid while registered: a collider always unregisters in OnDisable, before it can be
        // destroyed. Used only inside the step; dispatch re-checks liveness through `collider`.
        Collider* raw = nullptr;
        const GameObject* object = nullptr;  // raw's object, to spare a read of the collider
        uint64_t body = 0;                   // instance id of the Rigidbody, 0 for static scenery
        Collider::Kind kind = Collider::Kind::Box;
        bool trigger = false;  // moving colliders only; scenery's flag is read where it is needed
        Place place = Place::None;
        bool queued = false;  // scenery waiting in pending_ for its shape to be computed
        bool filed = false;   // scenery in the grid (its cells below, or the large list)
        bool large = false;
        // Moving: the world shape is to be taken again (its pose or shape fields changed).
        bool stale = false;
        double mid[3] = {0, 0, 0};  // moving: the centre of its bounds, for the sweep axis
        int32_t nextWatched = -1;   // the next watched slot on the same transform
        int32_t cellX0 = 0, cellZ0 = 0, cellX1 = -1, cellZ1 = -1;
        // Cold.
        uint64_t serial = 0;  // registration number; 0 while the slot is free
        Ref<Collider> collider;
        Transform* watched = nullptr;  // the transform that reports its moves
        Obb box;
        Sphere sphere;
        // Moving: the scenery its shape met (bounds and exact test) at the last look-up, valid
        // while neither its shape nor the filed scenery has changed since.
        std::vector<int> sceneryHits;
        uint64_t hitsVersion = 0;  // sceneryVersion_ of that look-up; 0: none
    };
    struct SceneryGrid {
        float cell = 0.0f;  // 0 until first built
        float inverseCell = 0.0f;
        uint32_t mask = 0;
        std::vector<std::vector<int>> buckets;
        std::vector<int> large;
        int filedCount = 0;
        int builtFor = 0;  // the scenery count the cell size was chosen for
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

    void RefreshBodies();
    void PlaceCollider(int slot, Place place);
    void Queue(int slot);
    void TakeMoves();
    void UpdateScenery();
    void ComputeShape(int slot);
    void File(int slot);
    void Unfile(int slot);
    void RebuildGrid();
    [[nodiscard]] bool CellRange(const Aabb& b, int32_t& x0, int32_t& z0, int32_t& x1,
                                 int32_t& z1) const;
    [[nodiscard]] uint32_t BucketOf(int32_t x, int32_t z) const;
    void Watch(int slot);
    void Unwatch(int slot);
    void UpdateMoving();
    void SortAxis();
    void Sweep();
    void QueryScenery();
    void LookUpScenery(int moving);
    void TestScenery(int moving, int scenery);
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
    // By slot, like proxies_: the bounds are what the sort, the sweep and the grid read, kept
    // dense.
    std::vector<Aabb> bounds_;
    std::vector<uint32_t> seen_;  // by slot: the last look-up that met it, so each is tested once
    uint32_t lookup_ = 0;
    std::vector<int> freeSlots_;
    std::vector<int> order_;         // moving slots sorted by bounds.min[axis_]
    std::vector<int> pending_;       // scenery whose shape is to be computed and filed
    std::vector<Transform*> moved_;  // watched scenery transforms that moved since the last step
    SceneryGrid grid_;
    // Counts changes to the filed scenery (filing, unfiling, rebuilding the grid).
    uint64_t sceneryVersion_ = 1;
    int sceneryCount_ = 0;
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
