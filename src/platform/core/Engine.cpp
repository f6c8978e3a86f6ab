#include "platform/core/Engine.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace cl {

namespace {
Engine* g_current = nullptr;
}

// Scaled time of the current engine, or zero when there is none.
float RoutineClockNow() {
    return g_current ? g_current->time().time : 0.0f;
}

// The seed is read from config_ because the parameter has already been moved from. The previous
// current engine is remembered, so engines can nest and the destructor can put the outer one back.
Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.randomSeed) {
    previousCurrent_ = g_current;
    g_current = this;
    active_ = std::make_unique<Scene>(*this, "Untitled", -1);
    active_->live_ = true;
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    persistent_->live_ = true;
}

Engine::~Engine() {
    UnloadScene(*active_);
    UnloadScene(*persistent_);
    // Catches what the handlers queued for destruction while the two scenes were unloading.
    DestroyPending();
    for (auto& r : routines_) {
        if (r.handle) {
            // Dropping a coroutine handle does not free its frame, so each one left has to be
            // destroyed by hand.
            r.handle.destroy();
        }
    }
    routines_.clear();
    timedCalls_.clear();
    timedPending_.clear();
    messages_.clear();
    active_.reset();
    persistent_.reset();
    // Systems go last and newest first: components unregister from them while being destroyed.
    while (!systems_.empty()) {
        systems_.pop_back();
    }
    // An engine that is not the current one leaves the current one in place.
    if (g_current == this) {
        g_current = previousCurrent_;
    }
}

Engine* Engine::Current() {
    return g_current;
}

// --- Frame --------------------------------------------------------------------------------------

void Engine::Step(float dt) {
    if (!(dt >= 0.0f) || !std::isfinite(dt)) {
        dt = 0.0f;
    }
    inFrame_ = true;
    const double scaled = double(dt) * double(time_.timeScale);
    clock_ += scaled;
    levelClock_ += scaled;
    unscaledClock_ += dt;
    time_.deltaTime = float(scaled);
    time_.unscaledDeltaTime = dt;
    time_.time = float(clock_);
    time_.timeSinceLevelLoad = float(levelClock_);
    time_.unscaledTime = float(unscaledClock_);

    // Messages posted from here on (scene load, Start, fixed steps) wait for the next frame, as
    // Post promises; only those posted before this frame began are delivered in it.
    messageBatch_.swap(messages_);

    PerformPendingLoad();
    RunStarts();

    fixedAccumulator_ += scaled;
    const double fixedDt = time_.fixedDeltaTime;
    int steps = 0;
    while (fixedDt > 0.0 && fixedAccumulator_ >= fixedDt - 1e-9 &&
           steps < time_.maxFixedStepsPerFrame) {
        fixedAccumulator_ -= fixedDt;
        time_.fixedTime += float(fixedDt);
        // Inside a physics step the step is the frame's time, as code written there expects.
        const float frameDelta = time_.deltaTime;
        time_.deltaTime = float(fixedDt);
        RunPhase(Phase::FixedUpdate);
        for (size_t i = 0; i < systems_.size(); ++i) {
            systems_[i].second->OnFixedStep();
        }
        time_.deltaTime = frameDelta;
        ++steps;
    }
    if (fixedDt <= 0.0) {
        fixedAccumulator_ = 0.0;  // no fixed steps; fmod by zero would leave NaN for good
    } else if (fixedAccumulator_ >= fixedDt) {
        // Over the catch-up cap: drop the backlog rather than fall further behind.
        fixedAccumulator_ = std::fmod(fixedAccumulator_, fixedDt);
    }

    for (auto& m : messageBatch_) {
        m();
    }
    messageBatch_.clear();

    RunPhase(Phase::Update);
    RunTimedCalls();
    RunRoutines();
    RunPhase(Phase::LateUpdate);
    RunPhase(Phase::OnGUI);
    DestroyPending();
    CompactRoutines();
    if (phasesDirty_) {
        CompactPhases();
    }
    for (size_t i = 0; i < systems_.size(); ++i) {
        systems_[i].second->OnFrameEnd();
    }
    ++time_.frameCount;
    inFrame_ = false;
}

void Engine::RunStarts() {
    if (startQueue_.empty()) {
        return;
    }
    // Components that a Start enables go into the emptied queue and wait for the next frame, so
    // the batch does not change while it is walked.
    startBatch_.swap(startQueue_);
    // Queued in the order they were enabled; Start runs in creation order like the other phases.
    std::sort(startBatch_.begin(), startBatch_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [order, ref] : startBatch_) {
        Component* c = ref.Get();
        if (c == nullptr) {
            continue;
        }
        // Cleared even when Start is skipped below; otherwise a component disabled before its
        // first Start could not be queued again when it is re-enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->onEnableCalled_) {
            continue;
        }
        // Set before Start, so the component takes part in this frame's phases. If Start disables
        // the component, SetEnabled clears the bit again.
        c->started_ = true;
        SyncLive(*c);
        c->Start();
    }
    startBatch_.clear();
}

void Engine::RunPhase(Phase phase) {
    // Components listed during the phase wait for the next frame, so the length is taken once; the
    // list only grows meanwhile (removal leaves a null until the frame ends), so every index below
    // it stays valid even when the storage moves.
    PhaseList& list = phases_[int(phase)];
    const size_t n = list.entries.size();
    for (size_t i = 0; i < n;) {
        // Read again at every entry: a hook may have enabled or disabled any component.
        const uint64_t rest = list.live[i / 64] >> (i % 64);
        if ((rest & 1) == 0) {
            // Skip what does not run, up to the next live entry or the next word.
            i = rest == 0 ? (i | 63) + 1 : i + size_t(std::countr_zero(rest));
            continue;
        }
        i = list.entries[i].run(list, i, n);
    }
}

void Engine::RegisterComponent(Component& c, const PhaseHooks& hooks) {
    c.creationOrder_ = ++nextCreationOrder_;
    for (int p = 0; p < kPhaseCount; ++p) {
        if (c.phases_ & (1 << p)) {
            PhaseList& list = phases_[p];
            const size_t index = list.entries.size();
            c.phaseIndex_[p] = uint32_t(index);
            list.entries.push_back({&c, hooks.run[p]});
            if (index % 64 == 0) {
                list.live.push_back(0);
            }
        }
    }
    SyncLive(c);
}

void Engine::SyncLive(Component& c) {
    const bool on = c.onEnableCalled_ && c.started_;
    for (int p = 0; p < kPhaseCount; ++p) {
        if (c.phases_ & (1 << p)) {
            const uint32_t i = c.phaseIndex_[p];
            const uint64_t bit = uint64_t(1) << (i % 64);
            uint64_t& word = phases_[p].live[i / 64];
            word = on ? word | bit : word & ~bit;
        }
    }
}

void Engine::UnlistComponent(Component& c) {
    for (int p = 0; p < kPhaseCount; ++p) {
        PhaseList& list = phases_[p];
        const uint32_t i = c.phaseIndex_[p];
        if ((c.phases_ & (1 << p)) && i < list.entries.size() && list.entries[i].component == &c) {
            list.entries[i].component = nullptr;
            list.live[i / 64] &= ~(uint64_t(1) << (i % 64));
            phasesDirty_ = true;
        }
    }
    c.phases_ = 0;
}

void Engine::CompactPhases() {
    for (int p = 0; p < kPhaseCount; ++p) {
        PhaseList& list = phases_[p];
        std::erase_if(list.entries, [](const PhaseEntry& e) { return e.component == nullptr; });
        list.live.assign((list.entries.size() + 63) / 64, 0);
        for (size_t i = 0; i < list.entries.size(); ++i) {
            Component& c = *list.entries[i].component;
            c.phaseIndex_[p] = uint32_t(i);
            if (c.onEnableCalled_ && c.started_) {
                list.live[i / 64] |= uint64_t(1) << (i % 64);
            }
        }
    }
    phasesDirty_ = false;
}

void Engine::QueueStart(Component& c) {
    // A component disabled and enabled again before its Start is still queued only once.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.emplace_back(c.creationOrder_, &c);
    }
}

// --- Timed calls --------------------------------------------------------------------------------

void Engine::ScheduleInvoke(Component& owner, std::string name, float delay,
                            std::function<void()> fn) {
    TimedCall call{Ref<Component>(&owner), &owner, std::move(name), 0.0f, ++nextTimedOrder_,
                   std::move(fn),          false};
    // A negative or NaN delay counts as zero. At clock 10 a delay of 0.5 is due at 10.5 and fires
    // in the first frame whose time reaches that.
    call.due = float(clock_ + std::max(0.0f, delay));
    // RunTimedCalls holds a reference into timedCalls_ while it walks it, so nothing may be
    // inserted then. It also means that a call which schedules itself again with no delay waits
    // for the next frame instead of looping in this one.
    if (inTimedPhase_) {
        timedPending_.push_back(std::move(call));
        return;
    }
    // Sorted by due time, then by order of scheduling, so calls due at the same moment fire in the
    // order they were made.
    auto pos = std::upper_bound(timedCalls_.begin(), timedCalls_.end(), call,
                                [](const TimedCall& a, const TimedCall& b) {
                                    return a.due < b.due || (a.due == b.due && a.order < b.order);
                                });
    timedCalls_.insert(pos, std::move(call));
}

bool Engine::IsInvoking(const Component& owner, std::string_view name) const {
    auto match = [&](const TimedCall& t) {
        // The block pool can give a new component the address of a destroyed one, so the handle
        // has to resolve as well. An empty name matches every call of the owner.
        return !t.done && t.ownerAddress == &owner && t.owner && (name.empty() || t.name == name);
    };
    return std::any_of(timedCalls_.begin(), timedCalls_.end(), match) ||
           std::any_of(timedPending_.begin(), timedPending_.end(), match);
}

void Engine::CancelInvoke(const Component& owner, std::string_view name) {
    for (auto* list : {&timedCalls_, &timedPending_}) {
        for (auto& t : *list) {
            if (t.ownerAddress == &owner && (name.empty() || t.name == name)) {
                // Only marked, because this may be called from a timed call while the list is
                // being walked; RunTimedCalls erases it later.
                t.done = true;
            }
        }
    }
}

void Engine::RunTimedCalls() {
    if (timedCalls_.empty() && timedPending_.empty()) {
        return;  // most frames
    }
    inTimedPhase_ = true;
    const float now = time_.time;
    for (size_t i = 0; i < timedCalls_.size(); ++i) {
        TimedCall& t = timedCalls_[i];
        if (t.due > now) {
            break;  // sorted by due time
        }
        if (t.done) {
            continue;
        }
        // Marked before it runs, so inside the call IsInvoking no longer counts it and the same
        // name can be scheduled afresh.
        t.done = true;
        if (t.owner) {
            auto fn = std::move(t.fn);
            fn();
        }
    }
    inTimedPhase_ = false;
    // Also drops calls that are not yet due but whose owner is gone.
    std::erase_if(timedCalls_, [](const TimedCall& t) { return t.done || !t.owner; });
    for (auto& t : timedPending_) {
        auto pos = std::upper_bound(
            timedCalls_.begin(), timedCalls_.end(), t, [](const TimedCall& a, const TimedCall& b) {
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });
        timedCalls_.insert(pos, std::move(t));
    }
    timedPending_.clear();
}

// --- Routines -----------------------------------------------------------------------------------

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
    // Release takes the handle out of the routine, so from here the engine owns the frame and
    // CompactRoutines or the destructor frees it.
    Routine::Handle h = routine.Release();
    if (!h) {
        Log::Error("StartCoroutine: the routine was already started or moved from");
        return 0;
    }
    const RoutineId id = ++nextRoutineId_;
    // Started inside a frame, it waits for the next one; started between frames, the next Step is
    // already the next frame.
    const int64_t firstFrame = inFrame_ ? time_.frameCount + 1 : time_.frameCount;
    routines_.push_back({id, Ref<Component>(&owner), &owner, h, firstFrame, false, false});
    ++owner.routineCount_;
    // Runs to the first suspension before returning, so the routine may already be finished when
    // the caller gets its id.
    ResumeRoutine(routines_.size() - 1);
    return id;
}

void Engine::ResumeRoutine(size_t index) {
    // While this is set, CompactRoutines neither frees the frame nor erases entries, so a routine
    // can stop itself and the index stays valid after the resume.
    routines_[index].running = true;
    Routine::Handle h = routines_[index].handle;
    h.resume();
    // The routine may have started others, so the vector may have moved.
    RoutineEntry& e = routines_[index];
    e.running = false;
    if (h.done()) {
        MarkStopped(e);
    }
}

void Engine::RunRoutines() {
    // As in RunPhase: ask a few entries ahead for the frame and the owner's fields a resume
    // touches. A routine that has not stopped always has its owner: the owner stops its routines
    // before it goes (see ~Component), so its handle need not be resolved here.
    constexpr size_t kAhead = 16;
    // Taken once, so routines started during the walk are not visited in it.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const RoutineEntry& later = routines_[i + kAhead];
            __builtin_prefetch(later.handle.address());
            __builtin_prefetch(reinterpret_cast<const char*>(later.ownerAddress) +
                               sizeof(Component));
        }
        RoutineEntry& e = routines_[i];
        // Stopped entries come first because their frame may already be destroyed, and the promise
        // lives in that frame.
        if (e.stopped || time_.frameCount < e.firstFrame) {
            continue;
        }
        auto& promise = e.handle.promise();
        bool ready = false;
        switch (promise.wait) {
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Seconds:
                ready = time_.time >= promise.resumeAt;
                break;
            case WaitKind::Until:
                // An empty condition counts as met, so the routine goes on in the next frame it is
                // looked at.
                ready = !promise.until || promise.until();
                break;
        }
        // The condition may have stopped this very routine.
        if (ready && !routines_[i].stopped) {
            ResumeRoutine(i);
        }
    }
    CompactRoutines();
}

void Engine::CompactRoutines() {
    if (!routinesDirty_) {
        return;
    }
    bool anyRunning = false;
    for (auto& e : routines_) {
        if (e.stopped && !e.running && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
        anyRunning = anyRunning || e.running;
    }
    // Erasing shifts indices, and a ResumeRoutine further up the stack still needs its own. The
    // dirty flag then stays set, so a later call finishes the work.
    if (!anyRunning) {
        std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
        routinesDirty_ = false;
    }
}

void Engine::MarkStopped(RoutineEntry& e) {
    // The count may drop only once per routine, since StopRoutinesOf trusts a zero count and skips
    // the search.
    if (e.stopped) {
        return;
    }
    e.stopped = true;
    routinesDirty_ = true;
    if (Component* owner = e.owner.Get()) {
        --owner->routineCount_;
    }
}

void Engine::StopRoutine(RoutineId id) {
    for (auto& e : routines_) {
        if (e.id == id) {
            MarkStopped(e);
        }
    }
}

void Engine::StopRoutinesOf(const Component& owner) {
    // Called for every component of a subtree that goes inactive or away: most have no routine.
    if (owner.routineCount_ == 0) {
        return;
    }
    for (auto& e : routines_) {
        if (e.ownerAddress == &owner && !e.stopped) {
            MarkStopped(e);
        }
    }
}

int Engine::runningRoutineCount() const {
    return int(std::count_if(routines_.begin(), routines_.end(),
                             [](const RoutineEntry& e) { return !e.stopped; }));
}

// --- Messages -----------------------------------------------------------------------------------

void Engine::Post(std::function<void()> message) {
    messages_.push_back(std::move(message));
}

// --- Scenes -------------------------------------------------------------------------------------

int Engine::AddScene(std::string name, SceneBuilder builder) {
    // The build index is the position in this list. Where names repeat, BuildIndexOf finds the
    // first.
    buildList_.push_back({std::move(name), std::move(builder)});
    return int(buildList_.size()) - 1;
}

int Engine::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i) {
        if (buildList_[i].name == name) {
            return int(i);
        }
    }
    return -1;
}

bool Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        Log::Error("LoadScene: build index ", buildIndex, " is not in the build list (",
                   int(buildList_.size()), " scenes); add the scene with Engine::AddScene");
        return false;
    }
    pendingLoad_ = buildIndex;
    // Asked for during frame 10, the load is due in frame 11; asked for between frames, it is due
    // in the next Step. A new request replaces one still pending, so the last one wins.
    pendingLoadFrame_ = inFrame_ ? time_.frameCount + 1 : time_.frameCount;
    pendingAsync_.reset();
    return true;
}

bool Engine::LoadScene(std::string_view name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("LoadScene: scene '", name,
                   "' is not in the build list; add it with "
                   "Engine::AddScene");
        return false;
    }
    return LoadScene(index);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
    if (!LoadScene(buildIndex)) {
        return nullptr;
    }
    pendingLoadFrame_ += 1;  // a background load takes at least one frame more
    pendingAsync_ = std::make_shared<AsyncOperation>();
    return pendingAsync_;
}

void Engine::PerformPendingLoad() {
    if (pendingLoad_ < 0 || time_.frameCount < pendingLoadFrame_) {
        return;
    }
    const int index = pendingLoad_;
    // The request is taken out before anything is unloaded, so a handler or builder that calls
    // LoadScene files a new one that is not overwritten here.
    pendingLoad_ = -1;
    auto async = std::move(pendingAsync_);
    UnloadScene(*active_);
    active_ = std::make_unique<Scene>(*this, buildList_[size_t(index)].name, index);
    levelClock_ = 0.0;
    time_.timeSinceLevelLoad = 0.0f;
    ActivateScene(*active_, buildList_[size_t(index)].builder);
    if (async) {
        // Set once the new scene has been built and its roots refreshed, so whoever polls the
        // operation finds the scene in place.
        async->done_ = true;
    }
}

// Replaces the active scene at once instead of at the next frame, and gives it the index -1
// because it is not from the build list.
Scene& Engine::LoadSceneNow(std::string name, const SceneBuilder& builder) {
    UnloadScene(*active_);
    active_ = std::make_unique<Scene>(*this, std::move(name), -1);
    levelClock_ = 0.0;
    time_.timeSinceLevelLoad = 0.0f;
    ActivateScene(*active_, builder);
    return *active_;
}

void Engine::ActivateScene(Scene& scene, const SceneBuilder& builder) {
    // The scene is not live while the builder runs, so its objects wake together once the whole
    // hierarchy stands, and an Awake can find objects built after its own.
    scene.live_ = false;
    if (builder) {
        builder(scene);
    }
    scene.live_ = true;
    RefreshRoots(scene);
    // Objects the builder kept across loads moved to the persistent scene before they could wake.
    RefreshRoots(*persistent_);
}

void Engine::RefreshRoots(Scene& scene) {
    auto& roots = scene.roots_;
    for (size_t i = 0; i < roots.size();) {
        GameObject* root = roots[i].get();
        root->RefreshActive();
        // A root kept across loads (or re-parented) while waking leaves the list; the root now in
        // its place is next.
        if (i < roots.size() && roots[i].get() == root) {
            ++i;
        }
    }
}

void Engine::UnloadScene(Scene& scene) {
    // Handlers may create objects while the scene goes; a few passes catch them too.
    for (int pass = 0; pass < 4 && !scene.roots_.empty(); ++pass) {
        scene.live_ = false;
        RefreshRoots(scene);  // OnDisable, routines stopped
        for (size_t i = 0; i < scene.roots_.size(); ++i) {
            DestroyCallbacks(*scene.roots_[i]);
        }
        // Moved out before being freed, so a root created by a destructor lands in the scene's own
        // list, for the next pass, and not in the one being cleared.
        auto doomed = std::move(scene.roots_);
        scene.roots_.clear();
        doomed.clear();
    }
}

void Engine::DontDestroyOnLoad(GameObject& go) {
    // Only roots are held by a scene, so asking for a child moves its whole tree.
    GameObject& root = go.Root();
    Scene* from = root.scene_;
    if (from == persistent_.get() || from == nullptr) {
        return;
    }
    for (auto it = from->roots_.begin(); it != from->roots_.end(); ++it) {
        if (it->get() == &root) {
            persistent_->roots_.push_back(std::move(*it));
            from->roots_.erase(it);
            root.scene_ = persistent_.get();
            return;
        }
    }
}

// --- Objects ------------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name) {
    return active_->CreateRoot(std::move(name));
}

void Engine::Destroy(GameObject* go) {
    if (go == nullptr || go->destroyQueued_) {
        return;
    }
    // Marks and queues; the object lives until DestroyPending. The mark keeps a second request
    // from queuing it again.
    go->destroyQueued_ = true;
    destroyObjects_.emplace_back(go);
}

void Engine::Destroy(Component* c) {
    if (c == nullptr || c->destroyQueued_) {
        return;
    }
    c->destroyQueued_ = true;
    destroyComponents_.emplace_back(c);
}

namespace {
GameObject* FindTagIn(GameObject& go, std::string_view tag) {
    // An inactive object hides its whole subtree. Otherwise the search goes depth first, a parent
    // before its children.
    if (!go.activeInHierarchy()) {
        return nullptr;
    }
    if (go.CompareTag(tag)) {
        return &go;
    }
    for (int i = 0; i < go.childCount(); ++i) {
        if (GameObject* found = FindTagIn(*go.GetChild(i), tag)) {
            return found;
        }
    }
    return nullptr;
}
}  // namespace

GameObject* Engine::FindWithTag(std::string_view tag) {
    // The active scene is searched before the persistent one, so its object wins when both hold
    // the tag.
    for (Scene* s : {active_.get(), persistent_.get()}) {
        for (int i = 0; i < s->rootCount(); ++i) {
            if (GameObject* found = FindTagIn(*s->GetRoot(i), tag)) {
                return found;
            }
        }
    }
    return nullptr;
}

void Engine::DestroyPending() {
    // Handlers may queue more while a pass runs, so each pass takes the lists away and the next
    // handles what came in. After 16 passes the rest stays queued for the next call, which keeps
    // handlers that go on creating and destroying from holding up the frame for good.
    for (int pass = 0; pass < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty());
         ++pass) {
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : components) {
            if (Component* c = ref.Get()) {
                DestroyComponentNow(*c);
            }
        }
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : objects) {
            if (GameObject* go = ref.Get()) {
                DestroyObjectNow(*go);
            }
        }
    }
}

void Engine::DestroyComponentNow(Component& c) {
    StopRoutinesOf(c);
    CancelInvoke(c, {});
    if (c.onEnableCalled_) {
        // Cleared before the hook, so a routine started from OnDisable is refused; the routines
        // were stopped above and nothing would stop a new one until the destructor.
        c.onEnableCalled_ = false;
        SyncLive(c);
        c.OnDisable();
    }
    if (c.awakeCalled_ && !c.destroyCalled_) {
        c.destroyCalled_ = true;
        c.OnDestroy();
    }
    UnlistComponent(c);
    auto& list = c.owner_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &c) {
            // Held until after the erase, so the component's destructor runs when the owner's list
            // is whole again.
            auto doomed = std::move(*it);
            list.erase(it);
            return;
        }
    }
}

void Engine::DisableSubtree(GameObject& go) {
    // An object already inactive has had its OnDisable calls, but its children are still visited.
    // The parent's hooks run before those of its children.
    if (go.activeInHierarchy_) {
        go.activeInHierarchy_ = false;
        for (size_t i = 0; i < go.components_.size(); ++i) {
            Component& c = *go.components_[i];
            StopRoutinesOf(c);
            if (c.onEnableCalled_) {
                c.onEnableCalled_ = false;
                SyncLive(c);
                c.OnDisable();
            }
        }
    }
    for (size_t i = 0; i < go.children_.size(); ++i) {
        DisableSubtree(*go.children_[i]);
    }
}

// Runs OnDestroy from the leaves up, so a parent's components are told after those of its
// children. It does not call OnDisable: callers switch the tree off first, through DisableSubtree
// or by refreshing a scene that is no longer live.
void Engine::DestroyCallbacks(GameObject& go) {
    go.destroyQueued_ = true;
    for (size_t i = 0; i < go.children_.size(); ++i) {
        DestroyCallbacks(*go.children_[i]);
    }
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        StopRoutinesOf(c);
        CancelInvoke(c, {});
        c.destroyQueued_ = true;
        // OnDestroy runs once, and only for a component that was ever awake.
        if (c.awakeCalled_ && !c.destroyCalled_) {
            c.destroyCalled_ = true;
            c.OnDestroy();
        }
        UnlistComponent(c);
    }
}

void Engine::DestroyObjectNow(GameObject& go) {
    DisableSubtree(go);
    DestroyCallbacks(go);
    // Declared outside the loop so that the tree is freed on return, after its entry has left the
    // list of the parent or scene.
    std::unique_ptr<GameObject> doomed;
    auto& list = go.parent_ ? go.parent_->children_ : go.scene_->roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &go) {
            doomed = std::move(*it);
            list.erase(it);
            break;
        }
    }
}

}  // namespace cl
