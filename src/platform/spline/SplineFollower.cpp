#include "platform/spline/SplineFollower.h"
#include "platform/core/BitCast.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cl {

namespace {
// A follower this close to the point it just fired still stands on it.
constexpr float kStandTolerance = 1e-3f;
// Guards against handlers that bounce the follower between points for ever.
constexpr int kMaxPointsPerFrame = 4096;
}  // namespace

// --- Event args ---------------------------------------------------------------------------------

ControlPointReachedArgs::ControlPointReachedArgs(SplineFollower& follower,
                                                 const ControlPoint& point, Spline& spline)
    : follower_(&follower),
      controlPoint_(&point),
      connection_(point.connection()),
      spline_(&spline),
      tf_(spline.DistanceToPercent(point.distance())) {}

void ControlPointReachedArgs::Follow(const ControlPoint& other) {
    if (connection_ == nullptr || other.connection() != connection_) {
        Log::Error("Follow: control point '", other.name(), "' of spline '", other.spline().name(),
                   "' is not joined to '", controlPoint_->name(),
                   "'; pass one of connection()->OtherControlPoints()");
        return;
    }
    SplineFollower& f = *follower_;
    Spline& target = other.spline();
    // Keep travelling the same way in the world: the heading whose tangent agrees with the way
    // the follower faced on the spline it leaves.
    glm::vec3 was = f.Facing();
    if (Spline* current = f.spline.Get()) {
        was = current->EvaluateTangent(f.position_) * float(f.heading_);
    }
    const glm::vec3 ahead = target.EvaluateTangent(other.distance());
    f.heading_ = glm::dot(ahead, was) >= 0.0f ? 1 : -1;
    f.spline = &target;
    f.position_ = other.distance();
    f.lastSpline_ = &target;
    f.lastIndex_ = other.index();
    spline_ = &target;
    tf_ = target.DistanceToPercent(other.distance());
    followed_ = true;
}

// --- Follower -----------------------------------------------------------------------------------

void SplineFollower::SetPosition(float distance) {
    const Spline* s = spline.Get();
    position_ = s != nullptr ? s->NormalizeDistance(distance) : distance;
}

float SplineFollower::GetPosition() const {
    const Spline* s = spline.Get();
    return s != nullptr ? s->NormalizeDistance(position_) : position_;
}

void SplineFollower::SetPercent(float percent) {
    const Spline* s = spline.Get();
    if (s == nullptr) {
        Log::Error("SplineFollower '", name(), "': SetPercent needs a spline; set spline first");
        return;
    }
    position_ = s->PercentToDistance(percent);
}

float SplineFollower::GetPercent() const {
    const Spline* s = spline.Get();
    return s != nullptr ? s->DistanceToPercent(position_) : 0.0f;
}

void SplineFollower::Apply() {
    if (spline) {
        Place(true);
    }
}

void SplineFollower::Update() {
    if (!spline) {
        return;
    }
    const bool first = !initialised_;
    initialised_ = true;
    if (playing_) {
        const float delta = speed * engine().time().deltaTime;
        if (delta != 0.0f && std::isfinite(delta)) {
            Move(delta);
        }
    }
    // A handler may have deactivated the object or taken the spline away.
    if (isActiveAndEnabled() && spline) {
        Place(first);
    }
}

void SplineFollower::Move(float delta) {
    const int travel = delta > 0.0f ? 1 : -1;
    float remaining = std::abs(delta);
    for (int guard = 0; remaining > 0.0f && guard < kMaxPointsPerFrame; ++guard) {
        Spline* s = spline.Get();
        if (s == nullptr) {
            return;
        }
        const float length = s->Length();
        if (!(length > 0.0f)) {
            return;
        }
        const int dir = travel * heading_;  // Follow() may have turned the heading
        float pos = s->NormalizeDistance(position_);
        if (s->closed && dir < 0 && pos <= 0.0f) {
            pos = length;  // the seam, seen from the end
        }
        int index = -1;
        float gap = 0.0f;
        if (NextControlPoint(*s, pos, dir, remaining, index, gap)) {
            remaining -= gap;
            // The point's own distance, so connected points meet exactly; the closing point of a
            // closed spline is reached at its length.
            position_ = dir > 0 && index == 0 ? length : s->ControlPointDistance(index);
            Fire(*s, index);
            if (!isActiveAndEnabled() || !playing_) {
                return;  // a handler deactivated or paused the follower: it stops here
            }
            continue;
        }
        position_ = s->NormalizeDistance(pos + float(dir) * remaining);  // clamps at open ends
        remaining = 0.0f;
    }
}

bool SplineFollower::NextControlPoint(const Spline& s, float pos, int dir, float reach, int& index,
                                      float& gap) const {
    const int n = s.ControlPointCount();
    if (n == 0) {
        return false;
    }
    const bool onLastSpline = lastSpline_ == &s;
    const std::vector<cl::ControlPoint>& points = s.ControlPoints();
    auto distanceOf = [&](int i) { return points[size_t(i)].distance(); };
    // Distances grow with the index, so search for the first point beyond pos.
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (dir > 0 ? distanceOf(mid) <= pos : distanceOf(mid) < pos) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (dir > 0) {
        for (int i = lo;; ++i) {
            float d;
            if (i < n) {
                d = distanceOf(i);
            } else if (s.closed && i == n) {
                d = s.Length();  // the first point again, at the end of the loop
            } else {
                return false;
            }
            const int idx = i % n;
            const float g = d - pos;
            if (g > reach) {
                return false;
            }
            if (onLastSpline && idx == lastIndex_ && g <= kStandTolerance) {
                continue;
            }
            index = idx;
            gap = g;
            return true;
        }
    }
    for (int i = lo - 1; i >= 0; --i) {
        const float g = pos - distanceOf(i);
        if (g > reach) {
            return false;
        }
        if (onLastSpline && i == lastIndex_ && g <= kStandTolerance) {
            continue;
        }
        index = i;
        gap = g;
        return true;
    }
    return false;
}

void SplineFollower::Fire(Spline& onSpline, int index) {
    const ControlPoint* point = onSpline.ControlPoint(index);
    if (point == nullptr) {
        return;
    }
    lastSpline_ = &onSpline;
    lastIndex_ = index;
    ControlPointReachedArgs args(*this, *point, onSpline);
    onControlPointReached.Invoke(args);
}

glm::vec3 SplineFollower::Facing() const {
    const Spline* s = spline.Get();
    if (s == nullptr) {
        return transform().forward();
    }
    return s->EvaluateTangent(position_) * float(heading_);
}

void SplineFollower::Place(bool instant) {
    const Spline* s = spline.Get();
    Transform& t = transform();
    t.SetPosition(s->EvaluatePosition(position_));
    const glm::vec3 dir = Facing();
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (std::abs(glm::dot(dir, up)) > 0.9999f) {
        up = glm::vec3(0.0f, 0.0f, 1.0f);  // a vertical track: any up will do
    }
    const glm::quat target = glm::quatLookAtLH(dir, up);
    if (instant) {
        t.SetRotation(target);
        return;
    }
    // Exponential approach: the same turn per second whatever the frame rate. Frames are mostly of
    // one length, so the last blend is kept for its damping and frame length.
    const float dt = engine().time().deltaTime;
    if (!blendKept_ || BitCast<uint32_t>(dt) != blendDtBits_ ||
        BitCast<uint32_t>(directionDamping) != blendDampingBits_) {
        blend_ = 1.0f - std::exp(-std::max(0.0f, directionDamping) * dt);
        blendDtBits_ = BitCast<uint32_t>(dt);
        blendDampingBits_ = BitCast<uint32_t>(directionDamping);
        blendKept_ = true;
    }
    const float blend = blend_;
    if (blend >= 1.0f) {
        t.SetRotation(target);
    } else if (blend > 0.0f) {
        t.SetRotation(glm::slerp(t.rotation(), target, blend));
    }
}

std::string ToLogText(const SplineFollower& follower) {
    return follower.name() + " (SplineFollower)";
}

}  // namespace cl
