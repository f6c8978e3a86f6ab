#include "platform/anim/Animator.h"

#include <algorithm>

namespace cl {

void Animator::OnEnable() {
    if (!defaultState.empty()) {
        Play(defaultState);
    }
}

Animator::Param* Animator::FindParam(const std::string& name) {
    for (auto& p : params_) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

const Animator::Param* Animator::FindParam(const std::string& name) const {
    return const_cast<Animator*>(this)->FindParam(name);
}

void Animator::SetBool(const std::string& name, bool value) {
    if (Param* p = FindParam(name)) {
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
    const State* s = FindState(stateName);
    if (s == nullptr) {
        Log::Warning("Animator '", name(), "' has no state '", stateName,
                     "'; add it with AddState");
        return;
    }
    current_ = stateName;
    stateTime_ = 0.0f;
    // Events at time 0 fire at once, as the state begins.
    const std::string playing = current_;
    for (const auto& e : s->events) {
        if (e.time <= 0.0f && current_ == playing && stateTime_ == 0.0f) {
            gameObject().SendMessage(e.method);
        }
    }
}

void Animator::AddBoolBlend(std::string boolParam, std::string floatParam, float seconds) {
    blends_.push_back({std::move(boolParam), std::move(floatParam), seconds});
}

void Animator::Update() {
    const float dt = engine().time().deltaTime;
    if (!current_.empty()) {
        if (const State* s = FindState(current_)) {
            const float before = stateTime_;
            float after = before + dt;
            const std::string playing = current_;
            for (size_t i = 0; i < s->events.size(); ++i) {
                const auto& e = s->events[i];
                if (e.time > before && e.time <= after) {
                    gameObject().SendMessage(e.method);
                    if (current_ != playing) {
                        return;  // the event played another state
                    }
                }
            }
            if (s->loop && s->length > 0.0f && after >= s->length) {
                after -= s->length;
            } else if (!s->loop) {
                after = std::min(after, s->length);
            }
            stateTime_ = after;
        }
    }
    for (const auto& b : blends_) {
        const float target = GetBool(b.boolParam) ? 1.0f : 0.0f;
        float v = GetFloat(b.floatParam);
        const float step = b.seconds > 0.0f ? dt / b.seconds : 1.0f;
        v = v < target ? std::min(target, v + step) : std::max(target, v - step);
        SetFloat(b.floatParam, v);
    }
    if (walkSpeed > 0.0f) {
        const float forward = GetFloat("Forward");
        if (forward != 0.0f) {
            transform().Translate(glm::vec3(0, 0, forward * walkSpeed * dt), Space::Self);
        }
    }
}

}  // namespace cl
