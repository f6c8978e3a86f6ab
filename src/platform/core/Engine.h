#pragma once
// The engine: scenes, the frame loop, time, timed calls, routines, messages and the systems
// (physics, audio, preferences, ...) that components use.
//
// Engine::Step(dt) runs one frame in this order:
//   1. pending scene load          6. Update
//   2. Start for components        7. timed calls that are due
//      enabled since last frame    8. routines resumed
//   3. fixed steps (0.02 s of      9. LateUpdate
//      scaled time each: Fixed-   10. OnGUI (the interface pass)
//      Update, then triggers)     11. end-of-frame destruction
//   4. (reserved)                 12. systems' frame end (preferences written, audio advanced)
//   5. queued input, UI and engine messages
// Within a phase components run in the order they were created. A component created or enabled
// during a phase takes part from the next frame on.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace cl {

// A service of the engine with hooks into the frame. Created on first use by Engine::System<T>(),
// in that order called, destroyed after every scene.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnFixedStep() {}  // after FixedUpdate of each physics step
    virtual void OnFrameEnd() {}   // after end-of-frame destruction
};

struct EngineConfig {
    // Folder for the preference store; empty means the user's data directory.
    std::string dataDir;
    uint64_t randomSeed = 0x5eed;
};

class AsyncOperation {
public:
    [[nodiscard]] bool isDone() const { return done_; }
    [[nodiscard]] float progress() const { return done_ ? 1.0f : 0.5f; }

private:
    friend class Engine;
    bool done_ = false;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine constructed last and still alive; static game code (links, ad flags) uses it.
    [[nodiscard]] static Engine* Current();

    [[nodiscard]] const EngineConfig& config() const { return config_; }

    // Runs one frame of dt seconds of unscaled time. dt below 0 is treated as 0.
    void Step(float dt);
    [[nodiscard]] Time& time() { return time_; }
    [[nodiscard]] const Time& time() const { return time_; }
    // A negative or NaN scale is taken as 0 (a pause); NaN would otherwise poison every clock.
    void SetTimeScale(float scale) { time_.timeScale = scale >= 0.0f ? scale : 0.0f; }

    // --- Scenes ---------------------------------------------------------------------------------
    // Appends a scene to the build list; its build index is its position.
    int AddScene(std::string name, SceneBuilder builder);
    [[nodiscard]] int sceneCountInBuildList() const { return int(buildList_.size()); }
    [[nodiscard]] int BuildIndexOf(std::string_view name) const;  // -1 when not listed
    // Replaces the active scene at the start of the next frame. An index or name that is not in
    // the build list logs an error and changes nothing; the result says whether it was accepted.
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view name);
    // Loads in the background: the scene replaces the active one a frame or more later and the
    // operation then reports isDone. Returns nullptr (and logs) for a scene not in the list.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    [[nodiscard]] Scene& ActiveScene() { return *active_; }
    [[nodiscard]] int ActiveSceneIndex() const { return active_->buildIndex(); }
    // Builds and activates a scene now, outside the build list (for tests and tools).
    Scene& LoadSceneNow(std::string name, const SceneBuilder& builder);
    // Moves the object's root into the scene that survives every load. Called by a scene builder,
    // the object still wakes with that scene, after the scene's own roots.
    void DontDestroyOnLoad(GameObject& go);
    [[nodiscard]] Scene& PersistentScene() { return *persistent_; }

    // --- Objects --------------------------------------------------------------------------------
    // A new root object in the active scene.
    GameObject* CreateObject(std::string name);
    // Destroys at the end of this frame: OnDisable, then OnDestroy children before parents.
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    // The first object with the tag in the active and persistent scenes (active ones only).
    [[nodiscard]] GameObject* FindWithTag(std::string_view tag);

    // --- Messages -------------------------------------------------------------------------------
    // Queues a call for the message phase of the next frame (input, UI and service events arrive
    // this way, always on the main thread).
    void Post(std::function<void()> message);

    // --- Services -------------------------------------------------------------------------------
    template <class T>
    T& System() {
        const std::type_index key(typeid(T));
        for (auto& [k, s] : systems_) {
            if (k == key) {
                return static_cast<T&>(*s);
            }
        }
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        systems_.emplace_back(key, std::move(owned));
        return ref;
    }
    template <class T>
    [[nodiscard]] T* FindSystem() {
        const std::type_index key(typeid(T));
        for (auto& [k, s] : systems_) {
            if (k == key) {
                return static_cast<T*>(s.get());
            }
        }
        return nullptr;
    }

    [[nodiscard]] Random& random() { return random_; }
    // Asks the application to quit; the host loop reads quitRequested().
    void Quit() { quitRequested_ = true; }
    [[nodiscard]] bool quitRequested() const { return quitRequested_; }

    // --- Used by GameObject and Component -------------------------------------------------------
    void RegisterComponent(Component& c, const PhaseHooks& hooks);
    // Called whenever the component's OnEnable state or its Start changes: the phases call exactly
    // the components that are enabled, active and started, read from bits the engine keeps.
    void SyncLive(Component& c);
    void QueueStart(Component& c);
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& owner);
    void ScheduleInvoke(Component& owner, std::string name, float delay, std::function<void()> fn);
    [[nodiscard]] bool IsInvoking(const Component& owner, std::string_view name) const;
    void CancelInvoke(const Component& owner, std::string_view name);  // empty name: all
    void UnlistComponent(Component& c);
    [[nodiscard]] int runningRoutineCount() const;
    [[nodiscard]] size_t phaseListSize(Phase phase) const {
        return phases_[int(phase)].entries.size();
    }

private:
    struct BuildEntry {
        std::string name;
        SceneBuilder builder;
    };
    struct RoutineEntry {
        RoutineId id;
        Ref<Component> owner;
        const Component* ownerAddress;  // for StopRoutinesOf while the owner is being destroyed
        Routine::Handle handle;
        int64_t firstFrame;  // the first frame in which it may resume
        bool stopped;
        bool running;
    };
    struct TimedCall {
        Ref<Component> owner;
        const Component* ownerAddress;
        std::string name;
        float due;
        uint64_t order;
        std::function<void()> fn;
        bool done;
    };

    void PerformPendingLoad();
    void ActivateScene(Scene& scene, const SceneBuilder& builder);
    void RefreshRoots(Scene& scene);
    void UnloadScene(Scene& scene);
    void RunStarts();
    void RunPhase(Phase phase);
    void RunTimedCalls();
    void RunRoutines();
    void ResumeRoutine(size_t index);
    void CompactRoutines();
    void MarkStopped(RoutineEntry& e);
    void DestroyPending();
    void DestroyComponentNow(Component& c);
    void DestroyObjectNow(GameObject& go);
    void DisableSubtree(GameObject& go);
    void DestroyCallbacks(GameObject& go);
    void CompactPhases();

    EngineConfig config_;
    Time time_;
    Random random_;
    // Clocks are kept in double so that long runs do not drift; Time exposes them as floats.
    double clock_ = 0.0;
    double levelClock_ = 0.0;
    double unscaledClock_ = 0.0;
    double fixedAccumulator_ = 0.0;
    bool inFrame_ = false;
    bool inTimedPhase_ = false;
    bool quitRequested_ = false;

    std::vector<BuildEntry> buildList_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int pendingLoad_ = -1;
    int64_t pendingLoadFrame_ = 0;  // the load runs at the start of this frame or later
    std::shared_ptr<AsyncOperation> pendingAsync_;

    // One list per phase, in creation order (see PhaseList). The walk reads the live bits instead
    // of each component's flags, so a component that does not run costs next to nothing and one
    // that runs costs only what its hook touches.
    PhaseList phases_[kPhaseCount];  // by Phase
    bool phasesDirty_ = false;
    uint64_t nextCreationOrder_ = 0;
    // Components waiting for Start, with their creation order.
    std::vector<std::pair<uint64_t, Ref<Component>>> startQueue_;
    std::vector<std::pair<uint64_t, Ref<Component>>> startBatch_;
    std::vector<RoutineEntry> routines_;
    RoutineId nextRoutineId_ = 0;
    bool routinesDirty_ = false;
    std::vector<TimedCall> timedCalls_;    // sorted by (due, order)
    std::vector<TimedCall> timedPending_;  // scheduled while the timed-call phase runs
    uint64_t nextTimedOrder_ = 0;
    std::vector<std::function<void()>> messages_;
    std::vector<std::function<void()>> messageBatch_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
    Engine* previousCurrent_ = nullptr;
};

}  // namespace cl
