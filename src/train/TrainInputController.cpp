#include "train/TrainInputController.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "audio/SoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"
#include "train/JunctionController.h"
#include "train/LevelScreens.h"
#include "train/PassengersController.h"
#include "train/SimpleTurnController.h"

namespace cl {

namespace {

// Far beyond any read-out, and inside int's range, so a wild speed cannot overflow the cast.
constexpr float kReadOutLimit = 1.0e6f;
// Slider at 0 and a read-out this low shows 0: the train creeping to its stop reads as standing.
constexpr int kStandingReadOut = 20;

Routine PlaceFollowers(std::vector<Ref<SplineFollower>> followers, float newPos) {
    // No follower is positioned until all that still exist are initialised.
    for (const Ref<SplineFollower>& follower : followers) {
        while (follower && !follower->initialised()) {
            co_await NextFrame{};
        }
    }
    // Logged but not fatal: a single follower is still placed, as the leading one.
    if (followers.size() < 2) {
        Log::Error(
            "TrainInputController: SetPosition needs two followers in "
            "m_SplineControllers (leading, trailing); found ",
            int(followers.size()));
    }
    for (size_t i = 0; i < followers.size() && i < 2; ++i) {
        SplineFollower* follower = followers[i].Get();
        if (follower == nullptr) {
            Log::Error("TrainInputController: m_SplineControllers[", int(i),
                       "] is missing; it is not placed");
            continue;
        }
        // The leading follower sits one spacing ahead: for a newPos of 100, follower 0 goes to 100
        // plus kFollowerSpacing and follower 1 to 100.
        follower->SetPosition(i == 0 ? newPos + TrainInputController::kFollowerSpacing : newPos);
    }
    // A separate pass, so both positions are set before any follower applies its own. It also
    // applies followers beyond the second, which were not moved.
    for (const Ref<SplineFollower>& follower : followers) {
        if (SplineFollower* f = follower.Get()) {
            f->Apply();
        }
    }
}

}  // namespace

// --- Lifecycle ----------------------------------------------------------------------------------

void TrainInputController::Start() {
    StartCoroutine(StartRoutine());
}

Routine TrainInputController::StartRoutine() {
    m_soundManager = SoundManager::instance;
    if (!newSpline) {
        // The first step's set-up may name the track during this same frame.
        co_await NextFrame{};
    }
    Spline* spline = newSpline.Get();
    if (spline == nullptr) {
        Log::Warning("TrainInputController '", name(),
                     "': newSpline is not set; the followers keep the splines they have");
    }
    for (size_t i = 0; i < m_SplineControllers.size(); ++i) {
        SplineFollower* follower = m_SplineControllers[i].Get();
        if (follower == nullptr) {
            Log::Error("TrainInputController '", name(), "': m_SplineControllers[", int(i),
                       "] is missing");
            continue;
        }
        if (spline != nullptr) {
            follower->SetSpline(spline);
        }
    }
    for (size_t i = 0; i < m_SplineControllers.size(); ++i) {
        const Ref<SplineFollower> follower = m_SplineControllers[i];
        if (!follower) {
            continue;
        }
        Log::Debug("m_SplineControllers [", int(i), "]:", *follower);
        while (follower && !follower->initialised()) {
            co_await NextFrame{};
        }
    }

    m_Animator = GetComponent<Animator>();
    TakeFollowerParts();
    if (!screens) {
        Log::Error("TrainInputController '", name(),
                   "': no level screens were handed to it; the train takes no input");
        co_return;
    }
    speedSlider = controls.speed;
    turnSlider = controls.turn;
    GameObject* readOut = controls.speedReadOut.Get();
    YourSpeedText = readOut != nullptr ? readOut->GetComponentInChildren<Text>() : nullptr;
    started_ = true;
}

void TrainInputController::TakeFollowerParts() {
    parts_.clear();
    parts_.reserve(m_SplineControllers.size());
    for (size_t i = 0; i < m_SplineControllers.size(); ++i) {
        FollowerParts parts;
        parts.follower = m_SplineControllers[i];
        if (SplineFollower* follower = parts.follower.Get()) {
            parts.junction = follower->GetComponent<JunctionController>();
            parts.simpleTurn = follower->GetComponent<SimpleTurnController>();
            if (!parts.junction || !parts.simpleTurn) {
                Log::Error("TrainInputController '", name(), "': follower '", follower->name(),
                           "' lacks its ", !parts.junction ? "JunctionController" : "",
                           !parts.junction && !parts.simpleTurn ? " and " : "",
                           !parts.simpleTurn ? "SimpleTurnController" : "",
                           "; the held turn direction does not reach it");
            }
        }
        // Missing followers get an entry too. Otherwise the two sizes would never match, and
        // Update would rebuild the list and log its errors every frame.
        parts_.push_back(parts);
    }
}

void TrainInputController::Update() {
    const LevelScreens* ui = screens.Get();
    if (ui != nullptr && ui->hasLevelEnded()) {
        StandStill();
        return;
    }
    Slider* slider = speedSlider.Get();
    if (slider == nullptr || !slider->gameObject().activeInHierarchy()) {
        return;
    }
    if (parts_.size() != m_SplineControllers.size()) {
        TakeFollowerParts();
    }
    if (!missingFollowerLogged_ && Leader() == nullptr) {
        missingFollowerLogged_ = true;
        Log::Error("TrainInputController '", name(),
                   "': no leading follower in m_SplineControllers; the train cannot move");
    }

    if (isBrakePressed) {
        const SplineFollower* leader = Leader();
        if (leader != nullptr && leader->speed >= kBrakeHissSpeed) {
            if (SoundManager* sound = m_soundManager.Get()) {
                sound->SetHandBrakeSound();
            }
        }
        slider->SetValue(0.0f);
        acceleration += kBrakeAccelerationStep;
    } else {
        acceleration = kBaseAcceleration;
    }

    if (direction == -1.0f) {
        UpdateReverseSpeed();
    } else {
        UpdateForwardSpeed();
    }
    UpdateFollowers();
    UpdateReadOut();
}

// Once the level has ended the train stops where it is and takes no more input: under the
// time's-up screen the game runs on, and a train rolling on could reach a stop or a turn check.
void TrainInputController::StandStill() {
    for (const Ref<SplineFollower>& ref : m_SplineControllers) {
        if (SplineFollower* f = ref.Get()) {
            f->Pause();
        }
    }
    hasTrainStopped = true;
    isBrakePressed = false;
}

// --- Operations ---------------------------------------------------------------------------------

void TrainInputController::SetFollowDirection(bool value) {
    for (size_t i = 0; i < m_SplineControllers.size(); ++i) {
        Log::Debug(value);
        SplineFollower* follower = m_SplineControllers[i].Get();
        // Looked up directly instead of through parts_, which StartRoutine fills only after its
        // waits.
        JunctionController* junction =
            follower != nullptr ? follower->GetComponent<JunctionController>() : nullptr;
        if (junction == nullptr) {
            Log::Error("TrainInputController '", name(), "': m_SplineControllers[", int(i),
                       "] has no JunctionController; its route switch is not set");
            continue;
        }
        junction->followDirection = value;
    }
}

Routine TrainInputController::SetPosition(float _newPos) {
    // The routine runs on the caller; it keeps its own copy of the followers, not this component.
    return PlaceFollowers(m_SplineControllers, _newPos);
}

void TrainInputController::OpenTrainDoors() {
    Animator* anim = m_Animator ? m_Animator.Get() : GetComponent<Animator>();
    if (anim != nullptr) {
        anim->SetBool("ShouldOpen", true);
    } else {
        Log::Error("TrainInputController '", name(), "': no Animator for the doors");
    }
    // Handles, since a group's alighting may change the tree while the list is walked.
    std::vector<Ref<PassengersController>> groups;
    for (PassengersController* group : GetComponentsInChildren<PassengersController>()) {
        if (group->isActiveAndEnabled()) {
            groups.emplace_back(group);
        }
    }
    for (const Ref<PassengersController>& group : groups) {
        if (PassengersController* g = group.Get()) {
            g->busStops = busStops;  // where the group finds who boards after it
            g->MoveOutOfBus();
        }
    }
}

void TrainInputController::CloseTrainDoors() {
    isBrakePressed = false;
    if (LevelScreens* ui = screens.Get()) {
        ui->ShowDoorButton(DoorButton::Open, true);
    }
    Animator* anim = m_Animator ? m_Animator.Get() : GetComponent<Animator>();
    if (anim != nullptr) {
        anim->SetBool("ShouldOpen", false);
    }
    onDoorsClosed.Invoke();
}

// --- Speed model --------------------------------------------------------------------------------

size_t TrainInputController::DampingIndex(float speed) {
    // Reverse speeds share the entries of forward ones: 3.7 and -3.7 both give 3.
    const float whole = std::fabs(std::trunc(speed));
    // Negated because every comparison with NaN is false, which sends NaN to the last entry.
    // Testing before the cast also matters: converting a value that size_t cannot hold is
    // undefined.
    if (!(whole < float(kDampingEntries - 1))) {
        return kDampingEntries - 1;  // 15 and above, and NaN
    }
    return size_t(whole);
}

SplineFollower* TrainInputController::Leader() const {
    return m_SplineControllers.empty() ? nullptr : m_SplineControllers.front().Get();
}

// The target follows the slider; the direction of its last change decides speeding up or slowing.
void TrainInputController::SampleSlider(float value) {
    // A slider at rest changes nothing. Moved from 0 to 5 it sets speeding up with target 5, back
    // to 3 it sets slowing with target 3, and it stays slowing while it rests there.
    if (PrevSpeed < value) {
        shouldIncrease = true;
        PrevSpeed = value;
    } else if (PrevSpeed > value) {
        shouldIncrease = false;
        PrevSpeed = value;
    }
}

void TrainInputController::UpdateForwardSpeed() {
    const Slider* slider = speedSlider.Get();
    if (slider == nullptr) {
        return;
    }
    SampleSlider(slider->value());
    const float dt = engine().time().deltaTime;
    for (const Ref<SplineFollower>& ref : m_SplineControllers) {
        SplineFollower* f = ref.Get();
        if (f == nullptr) {
            continue;
        }
        if (shouldIncrease) {
            f->Play();
            hasTrainStopped = false;
            if (f->speed < PrevSpeed) {
                // A target below 2 first lifts the follower to 2; the next frame finds it above
                // the target and takes the else branch, which sets the target itself.
                if (PrevSpeed < kLowestMovingSpeed) {
                    f->speed = kLowestMovingSpeed;
                }
                // The gain grows with the target: with acceleration 1 and a 0.02 s frame, target 5
                // adds 0.1. From 4.95 that gives 5.05, and the next frame settles on 5.
                f->speed = f->speed + PrevSpeed * acceleration * dt;
            } else {
                f->speed = PrevSpeed;
            }
            continue;
        }
        if (f->speed > PrevSpeed && f->speed >= kLowestMovingSpeed) {
            // The further the slider is pulled back, the harder the slowing. With maxValue 10,
            // acceleration 1 and a 0.02 s frame, target 4 takes off 0.12 and target 0 takes off
            // 0.2.
            const float slowed = f->speed - (slider->maxValue - PrevSpeed) * acceleration * dt;
            if (PrevSpeed < kLowestMovingSpeed && slowed <= PrevSpeed) {
                // One long frame took the train through the whole stopping band below 2: it
                // stops here rather than settling on the target without counting as stopped.
                f->speed = PrevSpeed;
                f->Pause();
                hasTrainStopped = true;
            } else {
                f->speed = slowed;
            }
        } else if (f->speed <= PrevSpeed) {
            f->speed = PrevSpeed;
        } else {
            // Reached between the target and 2. With target 0, a step from 2.1 to 1.9 leads here
            // in the next frame, and the follower is paused with its speed still at 1.9.
            f->Pause();
            hasTrainStopped = true;  // the follower keeps its last speed
        }
    }
}

// Mirrors UpdateForwardSpeed with negative speeds, so the comparisons are reversed and "faster"
// means further below zero.
void TrainInputController::UpdateReverseSpeed() {
    const Slider* slider = speedSlider.Get();
    if (slider == nullptr) {
        return;
    }
    SampleSlider(slider->value());
    // SampleSlider compares PrevSpeed with the slider's positive value, so the sign is flipped for
    // the loop only: 5 becomes -5 here and 5 again at the end. A return added in between would
    // leave -5 behind, and the next frame would take a resting slider for an increase.
    PrevSpeed = PrevSpeed * direction;  // the negative target
    const float dt = engine().time().deltaTime;
    for (const Ref<SplineFollower>& ref : m_SplineControllers) {
        SplineFollower* f = ref.Get();
        if (f == nullptr) {
            continue;
        }
        if (shouldIncrease) {
            f->Play();
            hasTrainStopped = false;
            if (f->speed > PrevSpeed) {
                if (PrevSpeed > -kLowestMovingSpeed) {
                    f->speed = -kLowestMovingSpeed;
                }
                // Both terms are negative: from -3 with target -5, acceleration 1 and a 0.02 s
                // frame, the speed becomes -3.1.
                f->speed = f->speed + PrevSpeed * acceleration * dt;
            } else {
                f->speed = PrevSpeed;
            }
            continue;
        }
        if (f->speed < PrevSpeed && f->speed <= -kLowestMovingSpeed) {
            // The bracket is negative, so subtracting it moves the speed toward zero: with
            // maxValue 10, target -4, acceleration 1 and a 0.02 s frame, -8 becomes -7.88.
            const float slowed =
                f->speed - (slider->maxValue * direction - PrevSpeed) * acceleration * dt;
            if (PrevSpeed > -kLowestMovingSpeed && slowed >= PrevSpeed) {
                f->speed = PrevSpeed;  // through the stopping band in one frame, as forward
                f->Pause();
                hasTrainStopped = true;
            } else {
                f->speed = slowed;
            }
        } else if (f->speed >= PrevSpeed) {
            f->speed = PrevSpeed;
        } else {
            f->Pause();
            hasTrainStopped = true;
        }
    }
    PrevSpeed = PrevSpeed * direction;  // the slider's value again
}

void TrainInputController::UpdateFollowers() {
    const Slider* turn = turnSlider.Get();
    const float turnValue = turn != nullptr ? turn->value() : 0.0f;
    for (const FollowerParts& parts : parts_) {
        SplineFollower* f = parts.follower.Get();
        if (f == nullptr) {
            continue;
        }
        // Runs after the speed model, so the damping matches the speed set in this frame.
        f->directionDamping = dampingValues[DampingIndex(f->speed)];
        TurnDirection held = TurnDirection::none;
        // The sign alone decides, with no dead zone around 0. A missing slider reads as 0, so no
        // direction is held.
        if (turnValue < 0.0f) {
            held = TurnDirection::Left;
            Log::Debug("LEFT");
        } else if (turnValue > 0.0f) {
            held = TurnDirection::Right;
            Log::Debug("right");
        }
        // Written every frame, none included, so re-centring the slider also clears the direction
        // that the controllers compare at their zones.
        if (JunctionController* junction = parts.junction.Get()) {
            junction->pressedTurnDirection = held;
        }
        if (SimpleTurnController* simple = parts.simpleTurn.Get()) {
            simple->pressedTurnDirection = held;
        }
    }
}

void TrainInputController::UpdateReadOut() {
    // Not tested for null: Update has already returned if the slider is missing.
    const Slider* slider = speedSlider.Get();
    const SplineFollower* leader = Leader();
    const float speed = leader != nullptr ? leader->speed : 0.0f;
    // Single precision on purpose: 2.1 reads 21, as the player expects.
    float scaled = std::floor(speed * direction * 10.0f);
    // The clamp below would not catch NaN properly: fmin and fmax return their other argument, so
    // NaN would show as 1000000 instead of 0.
    if (!std::isfinite(scaled)) {
        scaled = 0.0f;
    }
    int shown = int(std::fmax(-kReadOutLimit, std::fmin(kReadOutLimit, scaled)));
    // A stopped follower keeps its last speed, so 1.9 would still read 19 here. With the slider at
    // 0 it shows 0 instead.
    if (slider->value() == 0.0f && shown <= kStandingReadOut) {
        shown = 0;
    }
    if (Text* text = YourSpeedText.Get()) {
        // Rewritten only when it reads differently: the same digits as std::to_string.
        char digits[16];
        // The clamp limits the text to 8 characters ("-1000000"), so 16 are enough and the error
        // code need not be checked. to_chars writes no terminator, hence the explicit length.
        const char* end = std::to_chars(std::begin(digits), std::end(digits), shown).ptr;
        const std::string_view now(digits, size_t(end - digits));
        if (text->text != now) {
            text->text.assign(now);
        }
    }
    if (SoundManager* sound = m_soundManager.Get()) {
        const float max = slider->maxValue;
        // Undoes the factor of 10: a read-out of 21 with maxValue 10 gives 0.21. It uses the shown
        // value, so a train that reads 0 also has pitch 0, and a maxValue of 0 is never divided
        // by.
        const float pitch = max > 0.0f ? float(shown) * 0.1f / max : 0.0f;
        sound->PlayTrainEngineSound(true, pitch);
    }
}

}  // namespace cl
