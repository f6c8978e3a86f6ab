#pragma once
// Animator: bool and float parameters, named states with timed events, and the two motions the
// game's figures rely on.
//
//   Parameters   SetBool/GetBool, SetFloat/GetFloat; an unknown parameter reads false / 0
//   States       Play(name) restarts a state; a state has a length, may loop, and may carry timed
//                events that call a method by name on the object's components (SendMessage),
//                once per pass; a looping state starts a new pass, time-0 events included, on
//                every loop
//   Walk motion  with walkSpeed > 0 the object moves forward along its facing by
//                "Forward" x walkSpeed units per second of scaled time
//   Blends       AddBoolBlend("ShouldOpen", "DoorOpen", 0.5) eases a float from 0 to 1 in 0.5 s
//                while the bool is true and back while it is false (the window draws doors by it)
// Animators advance in Update with scaled time, so the pause freezes them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class Animator : public Component {
public:
    std::string_view TypeName() const override { return "Animator"; }
    void OnEnable() override;
    void Update() override;

    void SetBool(const std::string& name, bool value);
    [[nodiscard]] bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    [[nodiscard]] float GetFloat(const std::string& name) const;
    [[nodiscard]] bool HasParameter(const std::string& name) const;

    struct StateEvent {
        float time;  // seconds into the state
        std::string method;
    };
    struct State {
        std::string name;
        float length = 1.0f;
        bool loop = false;
        std::vector<StateEvent> events;
    };
    void AddState(State state);
    // Restarts the named state; an unknown name logs a warning and changes nothing.
    void Play(const std::string& stateName);
    [[nodiscard]] const std::string& currentState() const { return current_; }
    [[nodiscard]] float stateTime() const { return stateTime_; }

    void AddBoolBlend(std::string boolParam, std::string floatParam, float seconds);

    std::string defaultState;  // played whenever the animator is enabled, when set
    float walkSpeed = 0.0f;    // units per second at "Forward" 1

private:
    struct Param {
        std::string name;
        bool isBool;
        bool b;
        float f;
    };
    // Where a parameter sits in params_, as last looked up. Parameters are only ever added, so a
    // found index stays right, and a miss stands until the list grows.
    struct ParamSlot {
        int index = -1;
        size_t searched = size_t(-1);  // the list's size at the last miss
    };
    struct Blend {
        std::string boolParam, floatParam;
        float seconds;
        ParamSlot boolSlot, floatSlot;
    };
    [[nodiscard]] const State* FindState(const std::string& name) const;
    // Calls the current state's events timed in (after, upTo]; false when one of them played a
    // state, which ends the pass.
    bool FireEvents(float after, float upTo, uint64_t pass);
    void AdvanceState(float dt);
    static constexpr int kMaxLoopsPerFrame = 16;
    Param* FindParam(std::string_view name);
    [[nodiscard]] const Param* FindParam(std::string_view name) const;
    // The parameter in `slot`, looked up by name when the slot cannot answer; nullptr if none.
    Param* Resolve(std::string_view name, ParamSlot& slot);

    std::vector<Param> params_;
    std::vector<State> states_;
    std::vector<Blend> blends_;
    std::string current_;
    float stateTime_ = 0.0f;
    uint64_t pass_ = 0;      // counts Play calls, so a handler that restarts the state is noticed
    ParamSlot forwardSlot_;  // "Forward", read every frame by the walk
};

}  // namespace cl
