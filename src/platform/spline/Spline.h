#pragma once
// Spline: a smooth track through an ordered list of control points, measured in distance units.
//
//   ControlPoint   one point of a spline: index, name, world position, distance along the spline,
//                  its object (when it has one) and its connection to other splines (if any)
//   Spline         the component: builds the curve and its arc-length table, answers queries
//
// The curve is a centripetal Catmull-Rom spline (alpha 0.5 by default: no cusps or loops inside a
// segment, even with unevenly spaced points), open or closed. Positions along it are distances in
// world units, found through an arc-length table, so a follower moving at speed s covers s units a
// second wherever it is. TF ("percent") is the relative position, distance / Length().
//
// Control points come either from the spline object's children named "CP0000", "CP0001", ...
// (ordered by their number) or from data (SetControlPoints). Positions are taken in world space
// when the table is built; track content is static at run time, so the table is built on the first
// query after the component wakes and again only when Rebuild() is called, e.g. after moving the
// spline or its points. Queries never fail: a spline without points answers its own position and
// length 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Engine.h"

namespace cl {

class Spline;
class SplineConnection;

class ControlPoint {
public:
    [[nodiscard]] int index() const { return index_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    // World position as of the last build of the table.
    [[nodiscard]] glm::vec3 position() const { return position_; }
    // Distance from the start of the spline, in world units.
    [[nodiscard]] float distance() const { return distance_; }
    // The spline this point belongs to (its owner).
    [[nodiscard]] Spline& spline() const { return *spline_; }
    // The point's scene object; nullptr for points given as data or whose object is gone.
    [[nodiscard]] GameObject* gameObject() const { return object_.Get(); }
    [[nodiscard]] Transform* transform() const;
    // The connection joining this point to other splines, or nullptr.
    [[nodiscard]] SplineConnection* connection() const;

private:
    friend class Spline;
    Spline* spline_ = nullptr;
    int index_ = 0;
    std::string name_;
    glm::vec3 position_{0.0f};
    float distance_ = 0.0f;
    Ref<GameObject> object_;
};

class Spline : public Component {
public:
    [[nodiscard]] std::string_view TypeName() const override { return "Spline"; }

    // Whether the last point joins back to the first. Call Rebuild() after changing it.
    bool closed = false;
    // Catmull-Rom knot exponent: 0 uniform, 0.5 centripetal, 1 chordal. Rebuild() after changing.
    float alpha = 0.5f;
    // Arc-length samples per segment; more gives a finer distance mapping on tight curves.
    int samplesPerSegment = 32;

    void Awake() override;

    // Takes the control points from the children named "CP" followed by digits, ordered by their
    // number, and rebuilds the table. Other children are ignored. Two children with the same
    // number log an error; both are kept, in child order. For a spline given as data, rebuilds the
    // table from the stored points.
    void Rebuild();
    // Uses these world positions as the control points (named "CP0000", "CP0001", ...) instead of
    // children, and rebuilds the table.
    void SetControlPoints(std::vector<glm::vec3> worldPositions);

    // Total length in world units (0 with fewer than two points).
    [[nodiscard]] float Length() const;
    // World position at a distance from the start. Open splines clamp the distance to
    // [0, Length()]; closed ones wrap it.
    [[nodiscard]] glm::vec3 EvaluatePosition(float distance) const;
    // Unit tangent (direction of increasing distance) at a distance; (0, 0, 1) on a spline without
    // extent.
    [[nodiscard]] glm::vec3 EvaluateTangent(float distance) const;
    // TF of a distance (clamped or wrapped like positions), and back. 0 on a spline without length.
    [[nodiscard]] float DistanceToPercent(float distance) const;
    [[nodiscard]] float PercentToDistance(float percent) const;
    // A distance brought into the spline's range: clamped on open splines, wrapped on closed ones.
    [[nodiscard]] float NormalizeDistance(float distance) const;

    [[nodiscard]] int ControlPointCount() const;
    // Precondition: 0 <= index < ControlPointCount(); otherwise logs an error and returns nullptr.
    [[nodiscard]] const cl::ControlPoint* ControlPoint(int index) const;
    // Distance of control point `index` along the spline; 0 (and an error) for a bad index.
    [[nodiscard]] float ControlPointDistance(int index) const;
    // All control points, in order (their distances grow with the index).
    [[nodiscard]] const std::vector<cl::ControlPoint>& ControlPoints() const {
        EnsureBuilt();
        return points_;
    }

private:
    friend class ControlPoint;
    friend class SplineConnection;

    struct Segment {
        // p(u) = ((a u + b) u + c) u + d for u in [0, 1]
        glm::vec3 a, b, c, d;
    };

    struct Located {
        uint32_t bits = 0;
        int segment = 0;
        float u = 0.0f;
        uint32_t sample = 0;  // the first table entry beyond the distance
        float distance = 0.0f;
        // The answers there, once asked.
        bool hasPosition = false;
        bool hasTangent = false;
        glm::vec3 position{0.0f};
        glm::vec3 tangent{0.0f};
    };

    void EnsureBuilt() const {
        if (!built_) {
            Build();
        }
    }
    void Build() const;
    void BuildTable() const;
    void CollectChildren() const;
    // Segment and local parameter of a distance already in range, in an entry of the cache
    // (valid until the next Locate).
    Located& Locate(float distance) const;
    // `sample` is the first table entry beyond the distance (as upper_bound finds it); `hint` a
    // guess at it, from which the table is walked.
    void LocateAfresh(float distance, uint32_t hint, int& segment, float& u,
                      uint32_t& sample) const;
    [[nodiscard]] glm::vec3 SegmentPoint(int segment, float u) const;
    [[nodiscard]] glm::vec3 SegmentDerivative(int segment, float u) const;
    [[nodiscard]] int SegmentCount() const;
    void SetConnection(int index, SplineConnection* connection);
    [[nodiscard]] SplineConnection* ConnectionOf(int index) const;

    // The table is a cache of the points, so queries may (re)build it lazily.
    mutable bool built_ = false;
    bool fromData_ = false;
    std::vector<glm::vec3> dataPoints_;
    mutable std::vector<cl::ControlPoint> points_;
    mutable std::vector<Segment> segments_;
    mutable std::vector<float> sampleDistance_;  // cumulative, samplesPerSegment per segment + 1
    // The curve at the start of each sample, as a locate measures from it.
    mutable std::vector<glm::vec3> sampleStart_;
    mutable int samples_ = 32;  // samples per segment used by the table
    mutable float length_ = 0.0f;
    // The last few Locates, by the bits of their distance: each follower (and each other caller)
    // asks again at the distance it stands on, and for the tangent after the position. A miss
    // walks the table from the nearest remembered sample, which for a caller that moved a little
    // is a step or two. Forgotten whenever the table is built.
    static constexpr int kLocateCache = 4;
    mutable Located located_[kLocateCache];
    mutable int locatedCount_ = 0;
    mutable int locatedNext_ = 0;  // the entry a miss replaces, oldest first
    // Kept by index across rebuilds, so a connection survives Rebuild().
    std::vector<Ref<SplineConnection>> connections_;
};

}  // namespace cl
