/*
 * Plays named states on a clock, sends their timed events to the object's components, eases floats
 * towards bools and walks the object forward. Update advances the state first, then the blends,
 * then the walk, so a parameter set by an event handler already counts in the same frame. Handlers
 * run in the middle of all this and may add states or call Play, so state pointers are looked up
 * again after events fire, and pass_ tells a running pass that it has been replaced.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cl {

void Animator::OnEnable() {
    if (!defaultState.empty()) {
        Play(defaultState);
    }
}

Animator::Param* Animator::FindParam(std::string_view name) {
    for (auto& p : params_) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

const Animator::Param* Animator::FindParam(std::string_view name) const {
    return const_cast<Animator*>(this)->FindParam(name);
}

Animator::Param* Animator::Resolve(std::string_view name, ParamSlot& slot) {
    if (slot.index >= 0) {
        return &params_[size_t(slot.index)];
    }
    if (slot.searched == params_.size()) {
        return nullptr;
    }
    if (Param* p = FindParam(name)) {
        // The slot keeps an index, not the pointer, because adding a parameter can reallocate
        // params_ and leave pointers dangling.
        slot.index = int(p - params_.data());
        return p;
    }
    slot.searched = params_.size();
    return nullptr;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (Param* p = FindParam(name)) {
        // Only the bool half changes; a float stored earlier under the same name keeps its value.
        p->b = value;
        p->isBool = true;
    } else {
        params_.push_back({name, true, value, 0.0f});
    }
}

bool Animator::GetBool(const std::string& name) const {
    const Param* p = FindParam(name);
    return p != nullptr && p->b;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (Param* p = FindParam(name)) {
        p->f = value;
    } else {
        params_.push_back({name, false, false, value});
    }
}

float Animator::GetFloat(const std::string& name) const {
    const Param* p = FindParam(name);
    return p ? p->f : 0.0f;
}

bool Animator::HasParameter(const std::string& name) const {
    return FindParam(name) != nullptr;
}

void Animator::AddState(State state) {
    // FireEvents walks the list by index, so sorting makes events due in the same frame fire in
    // time order.
    std::sort(state.events.begin(), state.events.end(),
              [](const StateEvent& a, const StateEvent& b) { return a.time < b.time; });
    states_.push_back(std::move(state));
}

const Animator::State* Animator::FindState(const std::string& name) const {
    for (const auto& s : states_) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

void Animator::Play(const std::string& stateName) {
    if (FindState(stateName) == nullptr) {
        Log::Warning("Animator '", name(), "' has no state '", stateName,
                     "'; add it with AddState");
        return;
    }
    // State, time and pass are all set before any event fires, so a handler sees the new state,
    // and a Play it makes is not overwritten on return.
    current_ = stateName;
    stateTime_ = 0.0f;
    const uint64_t pass = ++pass_;
    // Events at time 0 fire at once, as the state begins.
    FireEvents(-std::numeric_limits<float>::infinity(), 0.0f, pass);
}

bool Animator::FireEvents(float after, float upTo, uint64_t pass) {
    // By index and looked up afresh each time: a handler may add states or play another one.
    const std::string playing = current_;
    for (size_t i = 0;; ++i) {
        const State* s = FindState(playing);
        if (s == nullptr || i >= s->events.size()) {
            return true;
        }
        // A copy, since the handler may add states and so move the event being read.
        const StateEvent e = s->events[i];
        if (e.time > after && e.time <= upTo) {
            gameObject().SendMessage(e.method);
            if (pass_ != pass) {
                return false;  // the handler played a state: this pass is over
            }
        }
    }
}

// Splits the frame at each loop end. With length 1, time 0.9 and dt 0.3, events in (0.9, 1.0]
// fire, then those up to 0.2 in the new loop, and the time becomes 0.2.
void Animator::AdvanceState(float dt) {
    const uint64_t pass = pass_;
    float before = stateTime_;
    float after = before + dt;
    // A long frame may cover several loops; each loop is a pass whose events fire once. The cap
    // keeps a near-zero length from stalling the frame.
    for (int loops = 0;; ++loops) {
        const State* s = FindState(current_);
        if (s == nullptr) {
            return;
        }
        const bool wraps = s->loop && s->length > 0.0f && after >= s->length;
        if (!FireEvents(before, wraps ? s->length : after, pass)) {
            return;
        }
        s = FindState(current_);
        if (!wraps) {
            // A state that does not loop stays at its end and remains the current one.
            stateTime_ = s->loop ? after : std::min(after, s->length);
            return;
        }
        after -= s->length;
        // loops counts from 0, so 17 full loops can fire in one frame; the rest is folded into a
        // single loop position without firing events.
        if (loops >= kMaxLoopsPerFrame) {
            stateTime_ = std::fmod(after, s->length);
            return;
        }
        // The loop begins again: its events at time 0 fire as they did when it was played.
        before = -std::numeric_limits<float>::infinity();
    }
}

void Animator::AddBoolBlend(std::string boolParam, std::string floatParam, float seconds) {
    blends_.push_back({std::move(boolParam), std::move(floatParam), seconds, {}, {}});
}

void Animator::Update() {
    const float dt = engine().time().deltaTime;
    if (!current_.empty()) {
        AdvanceState(dt);
    }
    for (auto& b : blends_) {
        const Param* on = Resolve(b.boolParam, b.boolSlot);
        const float target = on != nullptr && on->b ? 1.0f : 0.0f;
        Param* value = Resolve(b.floatParam, b.floatSlot);
        float v = value != nullptr ? value->f : 0.0f;
        // The share of the 0 to 1 range covered this frame: 0.1 s of a 0.5 s blend moves 0.2. A
        // zero or negative duration jumps to the target at once.
        const float step = b.seconds > 0.0f ? dt / b.seconds : 1.0f;
        v = v < target ? std::min(target, v + step) : std::max(target, v - step);
        if (value != nullptr) {
            value->f = v;
        } else {
            // The first update creates the missing float; later ones find it through the slot.
            SetFloat(b.floatParam, v);
        }
    }
    if (walkSpeed > 0.0f) {
        const Param* f = Resolve("Forward", forwardSlot_);
        const float forward = f != nullptr ? f->f : 0.0f;
        if (forward != 0.0f) {
            transform().Translate(glm::vec3(0, 0, forward * walkSpeed * dt), Space::Self);
        }
    }
}

}  // namespace cl
