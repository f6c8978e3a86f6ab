/*
 * Keeps a two-way link between a junction and the spline points joined there: the junction lists
 * spline and index pairs, and each spline records the junction by point index. Adding, removing
 * and destroying update both sides together. Points are looked up afresh on each query, so the
 * list holds no pointers into a spline's point storage.
 */
#include "platform/spline/SplineConnection.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace cl {

namespace {
constexpr float kJoinTolerance = 0.01f;
}

bool SplineConnection::AddControlPoint(Spline& spline, int index) {
    if (index < 0 || index >= spline.ControlPointCount()) {
        Log::Error("SplineConnection '", name(), "': control point index ", index,
                   " is out of range for spline '", spline.name(), "' with ",
                   spline.ControlPointCount(), " points; join an existing point");
        return false;
    }
    // Taken only after the range check, since a bad index would give nullptr here.
    const ControlPoint& point = *spline.ControlPoint(index);
    if (Contains(point)) {
        return true;
    }
    // Leaving the old connection first keeps the point out of two member lists at once.
    if (SplineConnection* previous = point.connection(); previous != nullptr && previous != this) {
        Log::Warning("SplineConnection '", name(), "': ", spline.name(), "/", point.name(),
                     " moves here from connection '", previous->name(), "'");
        previous->RemoveControlPoint(point);
    }
    // Only the first member is measured against, and the check is skipped if it no longer
    // resolves. A gap of 0.05 logs a warning, yet the point is still joined.
    if (!members_.empty()) {
        if (const ControlPoint* first = Resolve(members_.front())) {
            const float gap = glm::length(first->position() - point.position());
            if (gap > kJoinTolerance) {
                Log::Warning("SplineConnection '", name(), "': ", spline.name(), "/", point.name(),
                             " lies ", gap, " units from ", first->spline().name(), "/",
                             first->name(), "; a follower would jump between them");
            }
        }
    }
    members_.push_back({Ref<Spline>(&spline), index});
    spline.SetConnection(index, this);
    return true;
}

void SplineConnection::RemoveControlPoint(const ControlPoint& point) {
    Spline* spline = &point.spline();
    const auto before = members_.size();
    std::erase_if(members_, [&](const Member& m) {
        return m.spline.Get() == spline && m.index == point.index();
    });
    // The spline's link is cleared only if it still names this connection.
    if (members_.size() != before && point.connection() == this) {
        spline->SetConnection(point.index(), nullptr);
    }
}

// Returns nullptr for a dead spline or an index past its present end: index 5 on a spline rebuilt
// with 4 points is skipped but stays in the list. Negative indices were refused on adding.
const ControlPoint* SplineConnection::Resolve(const Member& m) const {
    const Spline* spline = m.spline.Get();
    if (spline == nullptr || m.index >= spline->ControlPointCount()) {
        return nullptr;
    }
    return spline->ControlPoint(m.index);
}

std::vector<const ControlPoint*> SplineConnection::ControlPoints() const {
    std::vector<const ControlPoint*> out;
    for (const Member& m : members_) {
        if (const ControlPoint* cp = Resolve(m)) {
            out.push_back(cp);
        }
    }
    return out;
}

std::vector<const ControlPoint*> SplineConnection::OtherControlPoints(
    const ControlPoint& point) const {
    std::vector<const ControlPoint*> out;
    for (const Member& m : members_) {
        // Matched by spline and index; a point that isn't a member excludes nothing.
        if (m.spline.Get() == &point.spline() && m.index == point.index()) {
            continue;
        }
        if (const ControlPoint* cp = Resolve(m)) {
            out.push_back(cp);
        }
    }
    return out;
}

bool SplineConnection::Contains(const ControlPoint& point) const {
    return std::any_of(members_.begin(), members_.end(), [&](const Member& m) {
        return m.spline.Get() == &point.spline() && m.index == point.index();
    });
}

// Uses the stored index without Resolve, so links of points that no longer resolve are checked
// too.
void SplineConnection::OnDestroy() {
    for (const Member& m : members_) {
        if (Spline* spline = m.spline.Get();
            spline != nullptr && spline->ConnectionOf(m.index) == this) {
            spline->SetConnection(m.index, nullptr);
        }
    }
    members_.clear();
}

}  // namespace cl
