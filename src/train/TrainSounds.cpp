#include "train/TrainSounds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "audio/SoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/spline/SplineFollower.h"
#include "train/LevelScreens.h"
#include "train/TrainInputController.h"

namespace cl {

namespace {

// Where along a rail length each bogie's first axle knocks: the two bogies of a 25 m train are
// not a whole number of rails apart, so their click-clacks interleave.
constexpr std::array<float, 2> kJointPhase = {0.0f, 6.7f};

// How many of the points offset + n x kRailLength lie in (from, to].
int Crossings(float from, float to, float offset) {
    const float l = TrainSounds::kRailLength;
    return int(std::floor((to - offset) / l) - std::floor((from - offset) / l));
}

}  // namespace

void TrainSounds::LateUpdate() {
    const float dt = engine().time().deltaTime;
    RunJoints(dt);
    RunSqueal(dt, engine().time().unscaledDeltaTime);
    RunDoors();
}

void TrainSounds::RunJoints(float dt) {
    TrainInputController* train = drive.Get();
    AudioSource* source = joints.Get();
    if (train == nullptr) {
        return;
    }
    const size_t count = std::min(bogies_.size(), train->m_SplineControllers.size());
    for (size_t i = 0; i < count; ++i) {
        const SplineFollower* f = train->m_SplineControllers[i].Get();
        Bogie& b = bogies_[i];
        if (f == nullptr) {
            b.placed = false;
            continue;
        }
        const glm::vec3 now = f->transform().position();
        const float moved = b.placed ? glm::length(now - b.last) : 0.0f;
        b.last = now;
        b.placed = true;
        b.speed = f->isPlaying() ? std::abs(f->speed) : 0.0f;
        // A jump far beyond what the speed covers is the train being placed for a step, not
        // running over the rails.
        if (moved <= 0.0f || moved > b.speed * dt * 2.0f + 0.5f) {
            continue;
        }
        const float from = b.odometer, to = b.odometer + moved;
        const float offset = kJointPhase[i];
        const int knocks = Crossings(from, to, offset) + Crossings(from, to, offset + kAxleSpacing);
        b.odometer = std::fmod(to, kRailLength);
        if (source == nullptr || !jointClip) {
            continue;
        }
        const float loudness = 0.5f + 0.5f * std::min(1.0f, b.speed / kFullSpeed);
        for (int k = 0; k < std::min(knocks, 4); ++k) {
            source->PlayOneShot(jointClip, loudness);
        }
    }
}

void TrainSounds::RunSqueal(float dt, float unscaledDt) {
    const TrainInputController* train = drive.Get();
    float target = 0.0f;
    if (train != nullptr && dt > 0.0f) {
        const LevelScreens* screens = train->screens.Get();
        const bool ended = screens != nullptr && screens->hasLevelEnded();
        const float speed = bogies_[0].speed;
        // The slowing of this frame, from the leading follower's speed before and after.
        const float slowing = (lastLeadSpeed_ - speed) / dt;
        const bool braking = train->isBrakePressed || slowing > kSquealDeceleration;
        if (!ended && braking && speed > 0.0f) {
            target = std::min(1.0f, speed / kSquealFullSpeed);
        }
    }
    lastLeadSpeed_ = bogies_[0].speed;
    // The fade runs on unscaled time, so a squeal caught by a frozen game still dies away.
    const float step = unscaledDt / kSquealFadeSeconds;
    const float next = squealLevel_ < target ? std::min(target, squealLevel_ + step)
                                             : std::max(target, squealLevel_ - step);
    if (next != squealLevel_ || !squealSet_) {
        squealLevel_ = next;
        squealSet_ = true;
        if (SoundManager* s = sound.Get()) {
            s->SetSourceLevel(squeal.Get(), squealLevel_);
        }
    }
}

void TrainSounds::RunDoors() {
    static const std::string kShouldOpen = "ShouldOpen";
    const TrainInputController* train = drive.Get();
    const Animator* anim = train != nullptr ? train->m_Animator.Get() : nullptr;
    if (anim == nullptr) {
        return;
    }
    const bool open = anim->GetBool(kShouldOpen);
    if (doorsKnown_ && open != doorsOpen_) {
        if (AudioSource* source = doors.Get()) {
            source->PlayOneShot(chimeClip);
            source->PlayOneShot(open ? doorOpenClip : doorCloseClip);
        }
    }
    doorsOpen_ = open;
    doorsKnown_ = true;
}

}  // namespace cl
