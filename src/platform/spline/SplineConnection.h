#pragma once
// SplineConnection: joins control points of several splines that meet at one place (a junction).
//
// A follower that reaches a connected control point is offered the connection in its
// control-point-reached event and may move onto any of the other points (see SplineFollower).
// The points are kept in the order they were added, so "the first other point" means the same
// track on every run.

#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/spline/Spline.h"

namespace cl {

class SplineConnection : public Component {
public:
    [[nodiscard]] std::string_view TypeName() const override { return "SplineConnection"; }

    // Joins control point `index` of `spline`. A point already in another connection moves to this
    // one (with a warning); adding a point twice changes nothing. Points further than 0.01 units
    // from the first point joined are kept but logged, since a follower would jump there.
    // Precondition: 0 <= index < spline.ControlPointCount(); otherwise logs an error and returns
    // false.
    bool AddControlPoint(Spline& spline, int index);
    // Removes a point; unknown points are ignored.
    void RemoveControlPoint(const ControlPoint& point);

    // The joined points whose splines are still alive, in the order they were added.
    [[nodiscard]] std::vector<const ControlPoint*> ControlPoints() const;
    // Every joined point except `point`, in the order they were added.
    [[nodiscard]] std::vector<const ControlPoint*> OtherControlPoints(
        const ControlPoint& point) const;
    [[nodiscard]] bool Contains(const ControlPoint& point) const;

    void OnDestroy() override;

private:
    struct Member {
        Ref<Spline> spline;
        int index;
    };
    [[nodiscard]] const ControlPoint* Resolve(const Member& m) const;

    std::vector<Member> members_;
};

}  // namespace cl
