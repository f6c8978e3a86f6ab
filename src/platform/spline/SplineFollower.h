#pragma once
// SplineFollower: carries its object along a spline.
//
//   ControlPointReachedArgs   what a control-point-reached handler gets, with Follow()
//   SplineFollower            the component
//
// Motion. Each Update moves the follower by speed x scaled deltaTime (so it stands still while the
// game is paused by timeScale 0, and while Pause()d) and places its object there. The follower has
// a heading (+1 or -1): positive speed moves it towards the spline's end when the heading is +1
// and towards its start when it is -1; negative speed moves it the other way. Its object faces
// along the heading, so a negative speed backs the object up without turning it round (as a train
// reverses); the facing turns towards the tangent at directionDamping per second (300 is in effect
// instant). On an open spline the follower stops at either end: the position is clamped, the speed
// and play state are kept, nothing overshoots. A closed spline wraps around.
//
// Control points. Whenever the follower passes a control point, in either direction, it fires
// onControlPointReached once for it; a frame that passes several fires for each, in the order they
// are passed. A point counts as passed when the follower arrives on it, not when it departs from
// it, so a follower placed on a point fires it only after coming back to it.
//
// Junctions. A handler may call args.Follow(other) with one of the connection's other control
// points: the follower moves onto that point's spline at that point (the points of a connection
// share one place, so there is no jump), picks the heading that keeps it travelling the same way
// in the world, and updates args.spline()/args.tf() to the new place, so a handler that then sets
// spline and percent from the args stays exactly there. The rest of the frame's travel continues
// on the new spline and fires the points passed there; the point landed on is not fired again.
// Handlers must not Rebuild() a spline: the args point into its table.

#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineConnection.h"

namespace cl {

class SplineFollower;

class ControlPointReachedArgs {
public:
    // The control point passed.
    [[nodiscard]] const ControlPoint& controlPoint() const { return *controlPoint_; }
    // Its connection to other splines, or nullptr.
    [[nodiscard]] SplineConnection* connection() const { return connection_; }
    // The spline the follower is on: the passed point's spline, or the new one after Follow().
    [[nodiscard]] Spline* spline() const { return spline_; }
    // The follower's TF on spline().
    [[nodiscard]] float tf() const { return tf_; }
    [[nodiscard]] SplineFollower& follower() const { return *follower_; }
    [[nodiscard]] bool followed() const { return followed_; }

    // Moves the follower onto `other`'s spline at `other`, heading chosen automatically.
    // Precondition: `other` belongs to connection(); otherwise logs an error and does nothing.
    void Follow(const ControlPoint& other);

private:
    friend class SplineFollower;
    ControlPointReachedArgs(SplineFollower& follower, const ControlPoint& point, Spline& spline);

    SplineFollower* follower_;
    const ControlPoint* controlPoint_;
    SplineConnection* connection_;
    Spline* spline_;
    float tf_;
    bool followed_ = false;
};

class SplineFollower : public Component {
public:
    [[nodiscard]] std::string_view TypeName() const override { return "SplineFollower"; }

    // The spline followed; may be set directly or through SetSpline.
    Ref<Spline> spline;
    // Units per second along the spline; negative moves against the heading.
    float speed = 0.0f;
    // How quickly the facing follows the tangent, per second: higher is faster, 300 is instant.
    float directionDamping = 300.0f;
    // Fired for each control point passed; see the header comment.
    Event<ControlPointReachedArgs&> onControlPointReached;

    // Changes the spline; the position (in distance units) and heading are kept, brought into the
    // new spline's range when it is used.
    void SetSpline(Spline* newSpline) { spline = newSpline; }

    void Play() { playing_ = true; }
    void Pause() { playing_ = false; }
    [[nodiscard]] bool isPlaying() const { return playing_; }

    // Position along the spline in distance units (clamped on open splines, wrapped on closed
    // ones). Without a spline it is stored as given and brought into range once there is one.
    void SetPosition(float distance);
    [[nodiscard]] float GetPosition() const;
    // Relative position (TF, 0..1). Precondition: a spline is set; otherwise logs an error and
    // changes nothing (GetPercent answers 0).
    void SetPercent(float percent);
    [[nodiscard]] float GetPercent() const;

    // +1 or -1: which way positive speed moves along the spline, and which way the object faces.
    [[nodiscard]] int heading() const { return heading_; }
    void SetHeading(int heading) { heading_ = heading < 0 ? -1 : 1; }

    // Places the object at its current position and facing now. Without a spline, does nothing.
    void Apply();
    // True from the first Update with a spline on.
    [[nodiscard]] bool initialised() const { return initialised_; }

    void Update() override;

private:
    friend class ControlPointReachedArgs;

    void Move(float delta);
    void Fire(Spline& onSpline, int index);
    void Place(bool instant);
    [[nodiscard]] glm::vec3 Facing() const;
    // The nearest control point strictly ahead within `reach`, skipping the one just handled.
    bool NextControlPoint(const Spline& s, float pos, int dir, float reach, int& index,
                          float& gap) const;

    float position_ = 0.0f;
    int heading_ = 1;
    bool playing_ = true;
    bool initialised_ = false;
    // The control point the follower last fired or landed on; not fired again while the follower
    // still stands on it (a handler's SetPercent may land a hair before it).
    Ref<Spline> lastSpline_;
    int lastIndex_ = -1;
    // The facing's last blend, by the bits of the frame length and damping it was worked from.
    bool blendKept_ = false;
    uint32_t blendDtBits_ = 0;
    uint32_t blendDampingBits_ = 0;
    float blend_ = 0.0f;
};

// Log text of a follower: its object's name and kind.
std::string ToLogText(const SplineFollower& follower);

}  // namespace cl
