#pragma once
// Component: the unit of game behaviour, attached to a GameObject.
//
// Lifecycle, as the engine calls it (see docs/ARCHITECTURE.md for the whole frame):
//   Awake      once in the component's life, when its object is first active in the hierarchy
//   OnEnable   after Awake, and whenever the component becomes enabled and active again
//   Start      once, at the start of the frame after it was first enabled, before its first Update
//   FixedUpdate / Update / LateUpdate / OnGUI   per physics step / frame, while active and enabled
//   OnDisable  when it stops being active and enabled (also before destruction)
//   OnDestroy  when it is destroyed, if it was ever awake
// Trigger hooks run during physics steps. Hooks are public overrides: the engine detects at
// compile time which per-frame hooks a type overrides and lists it only in those phases.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/BlockPool.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace cl {

class Engine;
class GameObject;
class Transform;
class Collider;

class Component;

struct PhaseList;
// Runs the live entry at `index` and each live entry after it that runs through the same function
// (so is of the same type), stopping before `end`; returns the first index it did not take. A run
// of like components created one after another costs one indirect call.
using PhaseRun = size_t (*)(PhaseList& list, size_t index, size_t end);
struct PhaseEntry {
    Component* component;
    PhaseRun run;
};
// One phase's list, in creation order, and one bit per entry, set while its component is enabled,
// active and started. Removal leaves a null until the engine compacts the list at the end of the
// frame.
struct PhaseList {
    std::vector<PhaseEntry> entries;
    std::vector<uint64_t> live;
    [[nodiscard]] bool IsLive(size_t i) const { return (live[i / 64] >> (i % 64)) & 1; }
};
// The per-frame hooks a component can take part in, in the order a frame runs them. Each names
// one of the engine's phase lists, a component's place in it and its bit in the phase mask.
enum class Phase : uint8_t {
    FixedUpdate = 0,
    Update = 1,
    LateUpdate = 2,
    OnGUI = 3,
};
inline constexpr int kPhaseCount = 4;

struct PhaseHooks {
    PhaseRun run[kPhaseCount];  // by Phase
};

enum PhaseBits : uint8_t {
    kPhaseFixedUpdate = 1 << int(Phase::FixedUpdate),
    kPhaseUpdate = 1 << int(Phase::Update),
    kPhaseLateUpdate = 1 << int(Phase::LateUpdate),
    kPhaseOnGUI = 1 << int(Phase::OnGUI),
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    // Components come from the block pool, so those created together lie together (see there).
    static void* operator new(std::size_t size) { return blocks::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { blocks::Free(p, size); }

    [[nodiscard]] GameObject& gameObject() const { return *owner_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] Engine& engine() const;
    [[nodiscard]] const std::string& name() const;  // the object's name

    [[nodiscard]] bool enabled() const { return enabled_; }
    // Enabling or disabling calls OnEnable / OnDisable when the object is active; running routines
    // keep running.
    void SetEnabled(bool enabled);
    // True between OnEnable and OnDisable.
    [[nodiscard]] bool isActiveAndEnabled() const { return onEnableCalled_; }

    // A short name of the component's type for logs; components that appear in log lines override
    // it.
    [[nodiscard]] virtual std::string_view TypeName() const { return "Component"; }

    // Look-ups; see GameObject for the order in which objects are searched.
    template <class T>
    [[nodiscard]] T* GetComponent() const;
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const;

    // Timed calls, keyed by name, on scaled time. They still fire while the object is inactive and
    // are dropped when the component is destroyed.
    void Invoke(std::string methodName, float delaySeconds, std::function<void()> call);
    [[nodiscard]] bool IsInvoking(std::string_view methodName) const;
    [[nodiscard]] bool IsInvoking() const;
    void CancelInvoke(std::string_view methodName);
    void CancelInvoke();

    // Starts a routine owned by this component: it runs to its first suspension at once and then
    // resumes once per frame, from the next frame on (started between frames, that is the next
    // Step). It stops when this object becomes inactive or is destroyed.
    // Precondition: the component is active and enabled; otherwise the routine is dropped and an
    // error is logged.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Messages called by name (animation events, SendMessage). Register in the constructor.
    void RegisterMessage(std::string name, std::function<void()> handler);
    // Calls the handler registered under the name; false when there is none.
    bool ReceiveMessage(std::string_view name);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

private:
    friend class GameObject;
    friend class Engine;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awakeCalled_ = false;
    bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyQueued_ = false;
    bool destroyCalled_ = false;
    uint8_t phases_ = 0;
    // Routines it started that have not stopped, so that stopping them all (on deactivation and
    // destruction) does not search the engine's list for a component that has none.
    uint32_t routineCount_ = 0;
    uint64_t creationOrder_ = 0;  // set by the engine; orders Start like every other phase
    uint32_t phaseIndex_[kPhaseCount] = {};  // position in each phase list it belongs to
    // Held apart: few components take messages, and every frame's walk streams through the
    // component blocks, so what most never use should not widen them.
    std::unique_ptr<std::vector<std::pair<std::string, std::function<void()>>>> messages_;
};

// Which per-frame hooks a component type overrides.
template <class T>
constexpr uint8_t PhaseMaskOf() {
    uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) {
        mask |= kPhaseFixedUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) {
        mask |= kPhaseUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) {
        mask |= kPhaseLateUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) {
        mask |= kPhaseOnGUI;
    }
    return mask;
}

// Entries ahead of the one running whose fields are asked for early: components lie in the block
// pool in creation order, but a scene mixes them with other blocks.
inline constexpr size_t kPhaseAhead = 16;

// The run of one hook of type T: the hook is called directly (a component added as T is exactly a
// T), and the next entry is taken only after the call returned, so whatever the hook enabled,
// disabled or destroyed is seen exactly as by a walk one entry at a time.
template <class T, void (*Hook)(T&)>
size_t RunPhaseOf(PhaseList& list, size_t index, size_t end) {
    for (;;) {
        if (index + kPhaseAhead < end) {
            // The line where a derived type's own fields start; a null entry asks for a low
            // address, which never faults.
            __builtin_prefetch(
                reinterpret_cast<const char*>(list.entries[index + kPhaseAhead].component) +
                sizeof(Component));
        }
        Hook(static_cast<T&>(*list.entries[index].component));
        ++index;
        // The type first: in a game scene most runs are one component long.
        if (index >= end || list.entries[index].run != &RunPhaseOf<T, Hook> ||
            !list.IsLive(index)) {
            return index;
        }
    }
}

template <class T>
struct PhaseHooksOf {
    static void Fixed(T& c) { c.T::FixedUpdate(); }
    static void Update(T& c) { c.T::Update(); }
    static void Late(T& c) { c.T::LateUpdate(); }
    static void Gui(T& c) { c.T::OnGUI(); }
    static constexpr PhaseHooks kHooks{{&RunPhaseOf<T, &Fixed>, &RunPhaseOf<T, &Update>,
                                        &RunPhaseOf<T, &Late>, &RunPhaseOf<T, &Gui>}};
};

}  // namespace cl
