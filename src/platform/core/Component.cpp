/*
 * Ties a component to its object and engine. Timed calls and routines are passed through owner_ to
 * the engine, which keeps them, while message handlers stay in the component. SetEnabled drives
 * Awake, OnEnable and OnDisable, and onEnableCalled_ records the outcome and decides whether
 * StartCoroutine accepts a routine. owner_ must be set before any call that reaches the engine.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cl {

Component::~Component() {
    // Destruction normally unlists a component first; this catches one added to an object while
    // the object was being torn down, which would otherwise stay in a phase list after it is freed.
    if (phases_ != 0 && owner_ != nullptr) {
        owner_->engine().UnlistComponent(*this);
    }
    // Likewise its routines, which the engine resumes without checking that the owner lives.
    if (routineCount_ != 0 && owner_ != nullptr) {
        owner_->engine().StopRoutinesOf(*this);
    }
}

Transform& Component::transform() const {
    return owner_->transform();
}

Engine& Component::engine() const {
    return owner_->engine();
}

const std::string& Component::name() const {
    return owner_->name();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Under an inactive object only enabled_ changes. A component queued for destruction cannot be
    // enabled again.
    if (enabled && owner_->activeInHierarchy() && !onEnableCalled_ && !destroyQueued_) {
        if (!awakeCalled_) {
            // Set before the call, so Awake cannot run a second time if it leads back here.
            awakeCalled_ = true;
            Awake();
        }
        // Set before OnEnable, so that hook may already start routines, which Awake may not.
        // SyncLive reads this flag and must follow it; a component that has not started stays out
        // of the phases until RunStarts.
        onEnableCalled_ = true;
        engine().SyncLive(*this);
        engine().QueueStart(*this);
        OnEnable();
    } else if (!enabled && onEnableCalled_) {
        // Cleared first, so the phases skip the component and StartCoroutine refuses it while
        // OnDisable runs.
        onEnableCalled_ = false;
        engine().SyncLive(*this);
        OnDisable();
    }
}

void Component::Invoke(std::string methodName, float delaySeconds, std::function<void()> call) {
    engine().ScheduleInvoke(*this, std::move(methodName), delaySeconds, std::move(call));
}

bool Component::IsInvoking(std::string_view methodName) const {
    return engine().IsInvoking(*this, methodName);
}

bool Component::IsInvoking() const {
    return engine().IsInvoking(*this, {});
}

void Component::CancelInvoke(std::string_view methodName) {
    if (methodName.empty()) {
        return;  // an empty name would cancel everything; that is CancelInvoke()
    }
    engine().CancelInvoke(*this, methodName);
}

void Component::CancelInvoke() {
    engine().CancelInvoke(*this, {});
}

RoutineId Component::StartCoroutine(Routine routine) {
    if (!onEnableCalled_) {
        Log::Error("StartCoroutine: '", name(),
                   "' is inactive or disabled, so the routine is "
                   "dropped; start routines from OnEnable, Start or later");
        return 0;
    }
    return engine().StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
    engine().StopRoutine(id);
}

void Component::StopAllCoroutines() {
    engine().StopRoutinesOf(*this);
}

void Component::RegisterMessage(std::string name, std::function<void()> handler) {
    if (!messages_) {
        messages_ = std::make_unique<std::vector<std::pair<std::string, std::function<void()>>>>();
    }
    messages_->emplace_back(std::move(name), std::move(handler));
}

bool Component::ReceiveMessage(std::string_view name) {
    if (!messages_) {
        return false;
    }
    for (auto& [n, fn] : *messages_) {
        // The first handler registered under a name wins; later ones with that name are not
        // reached.
        if (n == name) {
            fn();
            return true;
        }
    }
    return false;
}

}  // namespace cl
