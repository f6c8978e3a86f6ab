#include "platform/spline/Spline.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <glm/geometric.hpp>

#include "platform/core/BitCast.h"
#include "platform/spline/SplineConnection.h"

namespace cl {

namespace {
constexpr float kTinyLength = 1e-6f;

// "CP0012" -> 12; -1 for names that are not control points.
int ControlPointNumber(std::string_view name) {
    if (name.size() < 3 || name.substr(0, 2) != "CP") {
        return -1;
    }
    int number = 0;
    const char* first = name.data() + 2;
    const char* last = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(first, last, number);
    // The whole rest of the name must be a number that fits an int: "CP12" gives 12, while "CP12b"
    // stops early and "CP-3" parses as negative, so both are refused.
    if (ec != std::errc{} || ptr != last || number < 0) {
        return -1;
    }
    return number;
}

std::string ControlPointName(int index) {
    char buf[16];
    const int digits = index < 10000 ? 4 : 8;
    std::snprintf(buf, sizeof buf, "CP%0*d", digits, index);
    return buf;
}
}  // namespace

Transform* ControlPoint::transform() const {
    GameObject* go = object_.Get();
    return go != nullptr ? &go->transform() : nullptr;
}

SplineConnection* ControlPoint::connection() const {
    return spline_->ConnectionOf(index_);
}

// Children may still be added after the component wakes (objects built in a live scene), so the
// table is built on the first query rather than here.
void Spline::Awake() {
    built_ = false;
}

void Spline::Rebuild() {
    built_ = false;
    EnsureBuilt();
}

void Spline::SetControlPoints(std::vector<glm::vec3> worldPositions) {
    fromData_ = true;
    dataPoints_ = std::move(worldPositions);
    Rebuild();
}

void Spline::Build() const {
    built_ = true;
    // Cache entries are keyed by distance alone, so any left from the old shape would answer with
    // stale points.
    locatedCount_ = 0;
    locatedNext_ = 0;
    if (fromData_) {
        points_.clear();
        for (size_t i = 0; i < dataPoints_.size(); ++i) {
            cl::ControlPoint cp;
            cp.name_ = ControlPointName(int(i));
            cp.position_ = dataPoints_[i];
            points_.push_back(std::move(cp));
        }
    } else {
        CollectChildren();
    }
    for (size_t i = 0; i < points_.size(); ++i) {
        points_[i].spline_ = const_cast<Spline*>(this);
        points_[i].index_ = int(i);
    }
    BuildTable();
}

void Spline::CollectChildren() const {
    struct Found {
        int number;
        GameObject* go;
    };
    std::vector<Found> found;
    const GameObject& self = gameObject();
    for (int i = 0; i < self.childCount(); ++i) {
        GameObject* child = self.GetChild(i);
        const int number = ControlPointNumber(child->name());
        if (number >= 0) {
            found.push_back({number, child});
        }
    }
    // Ordering is by number, not by text, so CP10 follows CP2. The stable sort keeps child order
    // for equal numbers, as the message below says.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.number < b.number; });
    for (size_t i = 1; i < found.size(); ++i) {
        if (found[i].number == found[i - 1].number) {
            Log::Error("Spline '", name(), "': two control points are named '", found[i].go->name(),
                       "'; give each child a distinct CP number so the "
                       "order is clear (both kept, in child order)");
        }
    }
    points_.clear();
    for (const Found& f : found) {
        cl::ControlPoint cp;
        cp.name_ = f.go->name();
        cp.position_ = f.go->transform().position();
        cp.object_ = f.go;
        points_.push_back(std::move(cp));
    }
}

// Reads points_ without building first, as BuildTable calls it during a build. Four points give
// three segments, or four when closed.
int Spline::SegmentCount() const {
    const int n = int(points_.size());
    if (n < 2) {
        return 0;
    }
    return closed ? n : n - 1;
}

void Spline::BuildTable() const {
    const int n = int(points_.size());
    const int segmentCount = SegmentCount();
    // Copied once so that lookups divide by the same count the table was built with, even if
    // samplesPerSegment is changed later; at least 1 keeps those divisions valid.
    samples_ = std::max(1, samplesPerSegment);
    segments_.clear();
    sampleDistance_.assign(1, 0.0f);
    sampleStart_.clear();
    length_ = 0.0f;
    if (segmentCount == 0) {
        for (auto& cp : points_) {
            cp.distance_ = 0.0f;
        }
        return;
    }

    auto point = [&](int i) -> glm::vec3 {
        if (closed) {
            return points_[size_t((i % n + n) % n)].position_;
        }
        // Open ends continue straight on, mirrored through the end point.
        if (i < 0) {
            return 2.0f * points_[0].position_ - points_[1].position_;
        }
        if (i >= n) {
            return 2.0f * points_[size_t(n - 1)].position_ - points_[size_t(n - 2)].position_;
        }
        return points_[size_t(i)].position_;
    };

    for (int k = 0; k < segmentCount; ++k) {
        const glm::vec3 p0 = point(k - 1), p1 = point(k), p2 = point(k + 1), p3 = point(k + 2);
        Segment s{};
        // The segment is still stored, because segment numbers and table offsets are worked out
        // from the control point index and would shift if one were left out.
        if (glm::length(p2 - p1) < kTinyLength) {
            s.a = s.b = s.c = glm::vec3(0.0f);  // coincident points: the segment stands still
            s.d = p1;
            segments_.push_back(s);
            continue;
        }
        // Non-uniform Catmull-Rom written as a Hermite segment (tangents scaled to u in [0, 1]).
        float dt0 = std::pow(glm::length(p1 - p0), alpha);
        float dt1 = std::pow(glm::length(p2 - p1), alpha);
        float dt2 = std::pow(glm::length(p3 - p2), alpha);
        // Knot spacing is chord length to the power alpha. A value near zero would blow up the
        // divisions below, so the outer spacings borrow dt1. With p0 equal to p1, m1 ends up as
        // half of p2 - p1.
        if (dt1 < 1e-4f) {
            dt1 = 1.0f;
        }
        if (dt0 < 1e-4f) {
            dt0 = dt1;
        }
        if (dt2 < 1e-4f) {
            dt2 = dt1;
        }
        glm::vec3 m1 = (p1 - p0) / dt0 - (p2 - p0) / (dt0 + dt1) + (p2 - p1) / dt1;
        glm::vec3 m2 = (p2 - p1) / dt1 - (p3 - p1) / (dt1 + dt2) + (p3 - p2) / dt2;
        m1 *= dt1;
        m2 *= dt1;
        // The cubic runs from p1 at u = 0 to p2 at u = 1, with slopes m1 and m2 there. For evenly
        // spaced points 0, 1, 2, 3 on a line, m1 = m2 = 1, so a and b vanish and the position is 1
        // + u.
        s.a = 2.0f * p1 - 2.0f * p2 + m1 + m2;
        s.b = -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2;
        s.c = m1;
        s.d = p1;
        segments_.push_back(s);
    }

    // Accumulate in double so long tracks keep their sub-millimetre distances.
    sampleDistance_.reserve(size_t(segmentCount * samples_ + 1));
    double total = 0.0;
    for (int k = 0; k < segmentCount; ++k) {
        glm::vec3 prev = SegmentPoint(k, 0.0f);
        for (int j = 1; j <= samples_; ++j) {
            const glm::vec3 p = SegmentPoint(k, float(j) / float(samples_));
            total += double(glm::length(p - prev));
            sampleDistance_.push_back(float(total));
            prev = p;
        }
    }
    length_ = float(total);
    // Worked out as LocateAfresh would: the same parameter, so the same point to the bit.
    const float step = 1.0f / float(samples_);
    sampleStart_.resize(sampleDistance_.size() - 1);
    for (size_t lo = 0; lo < sampleStart_.size(); ++lo) {
        sampleStart_[lo] = SegmentPoint(int(lo) / samples_, float(int(lo) % samples_) * step);
    }
    for (int i = 0; i < n; ++i) {
        // Each segment adds samples_ entries after the leading 0, so point i sits at i * samples_.
        // When closed, the final entry is the full lap.
        points_[size_t(i)].distance_ = sampleDistance_[size_t(i * samples_)];
    }
}

glm::vec3 Spline::SegmentPoint(int segment, float u) const {
    const Segment& s = segments_[size_t(segment)];
    return ((s.a * u + s.b) * u + s.c) * u + s.d;
}

glm::vec3 Spline::SegmentDerivative(int segment, float u) const {
    const Segment& s = segments_[size_t(segment)];
    return (3.0f * s.a * u + 2.0f * s.b) * u + s.c;
}

Spline::Located& Spline::Locate(float distance) const {
    const uint32_t bits = BitCast<uint32_t>(distance);
    for (int i = 0; i < locatedCount_; ++i) {
        if (located_[i].bits == bits) {
            return located_[i];
        }
    }
    // A miss: the entry nearest in distance gives the walk its start.
    uint32_t hint = 0;
    float nearestGap = std::numeric_limits<float>::infinity();
    for (int i = 0; i < locatedCount_; ++i) {
        const float gap = std::abs(located_[i].distance - distance);
        if (gap < nearestGap) {
            nearestGap = gap;
            hint = located_[i].sample;
        }
    }
    Located& e = located_[locatedNext_];
    locatedNext_ = (locatedNext_ + 1) % kLocateCache;
    locatedCount_ = std::min(locatedCount_ + 1, kLocateCache);
    LocateAfresh(distance, hint, e.segment, e.u, e.sample);
    e.bits = bits;
    e.distance = distance;
    e.hasPosition = false;
    e.hasTangent = false;
    return e;
}

// Needs at least one segment: a table with only the leading 0 has no interval to use, so callers
// handle that case first.
void Spline::LocateAfresh(float distance, uint32_t hint, int& segment, float& u,
                          uint32_t& sample) const {
    // The first entry beyond the distance, as upper_bound would find it: walked from the hint for
    // a few steps (the table is sorted, so the walk ends on the same entry), searched otherwise.
    const std::vector<float>& table = sampleDistance_;
    const size_t count = table.size();
    size_t at = std::min<size_t>(hint, count);
    constexpr int kWalk = 8;
    int steps = 0;
    // An entry beyond the distance just below the hint means the answer lies further back;
    // otherwise it is at the hint or ahead. The binary search covers only that side.
    if (at > 0 && !(table[at - 1] <= distance)) {
        while (at > 0 && table[at - 1] > distance && steps < kWalk) {
            --at;
            ++steps;
        }
        if (at > 0 && table[at - 1] > distance) {
            at = size_t(std::upper_bound(table.begin(), table.begin() + ptrdiff_t(at), distance) -
                        table.begin());
        }
    } else {
        while (at < count && table[at] <= distance && steps < kWalk) {
            ++at;
            ++steps;
        }
        if (at < count && table[at] <= distance) {
            at = size_t(std::upper_bound(table.begin() + ptrdiff_t(at), table.end(), distance) -
                        table.begin());
        }
    }
    sample = uint32_t(at);
    // At the very end no entry lies beyond, so the last interval is used. With four samples and
    // entries 0, 2.5, 5, 7.5, 10, distance 6 gives at = 3, lo = 2, f = 0.4, u0 = 0.5 and u = 0.6.
    size_t hi = std::clamp<size_t>(at, 1, count - 1);
    const size_t lo = hi - 1;
    const float d0 = sampleDistance_[lo];
    const float d1 = sampleDistance_[hi];
    const float f = d1 > d0 ? std::clamp((distance - d0) / (d1 - d0), 0.0f, 1.0f) : 0.0f;
    segment = int(lo) / samples_;
    const float step = 1.0f / float(samples_);
    const float u0 = float(int(lo) % samples_) * step;
    u = u0 + f * step;
    if (f <= 0.0f || f >= 1.0f) {
        return;  // on a sample: exact already
    }
    // The curve's speed varies within a sample, so the linear guess is refined with Newton steps
    // on the distance from the sample's start (its chord, which the table also measures).
    const glm::vec3 start = sampleStart_[lo];
    for (int i = 0; i < 2; ++i) {
        const float speed = glm::length(SegmentDerivative(segment, u));
        if (speed <= kTinyLength) {
            break;
        }
        const float along = d0 + glm::length(SegmentPoint(segment, u) - start);
        // The distance error divided by speed is the change in u: 0.1 short at speed 10 adds 0.01.
        // The clamp holds u inside the sample whose start the chord is measured from.
        u = std::clamp(u + (distance - along) / speed, u0, u0 + step);
    }
}

float Spline::Length() const {
    EnsureBuilt();
    return length_;
}

// An open spline clamps and a closed one wraps: with length 10, 12 becomes 10 or 2, and -3 becomes
// 0 or 7. Zero length or a non-finite distance gives 0.
float Spline::NormalizeDistance(float distance) const {
    EnsureBuilt();
    if (!(length_ > 0.0f) || !std::isfinite(distance)) {
        return 0.0f;
    }
    if (!closed) {
        return std::clamp(distance, 0.0f, length_);
    }
    float d = std::fmod(distance, length_);
    if (d < 0.0f) {
        d += length_;
    }
    // Adding the length to a tiny negative remainder can round to the length itself, which is the
    // same place as 0.
    return d >= length_ ? 0.0f : d;
}

glm::vec3 Spline::EvaluatePosition(float distance) const {
    EnsureBuilt();
    if (points_.empty()) {
        return transform().position();
    }
    if (segments_.empty()) {
        return points_[0].position_;
    }
    const float d = NormalizeDistance(distance);
    if (!closed && d >= length_) {
        return points_.back().position_;  // exactly the last point, where connections meet
    }
    Located& at = Locate(d);
    if (!at.hasPosition) {
        at.position = SegmentPoint(at.segment, at.u);
        at.hasPosition = true;
    }
    return at.position;
}

glm::vec3 Spline::EvaluateTangent(float distance) const {
    EnsureBuilt();
    if (segments_.empty() || !(length_ > 0.0f)) {
        return {0.0f, 0.0f, 1.0f};
    }
    const float d = NormalizeDistance(distance);
    Located& at = Locate(d);
    if (at.hasTangent) {
        return at.tangent;
    }
    const glm::vec3 derivative = SegmentDerivative(at.segment, at.u);
    if (glm::length(derivative) > kTinyLength) {
        at.tangent = glm::normalize(derivative);
        at.hasTangent = true;
        return at.tangent;
    }
    // A standing segment or a flat spot: take the direction between nearby positions instead.
    const float step = std::min(0.01f, length_ * 0.5f);
    // These calls can recycle the cache entry behind at, so it is not used past here. At an open
    // end one side clamps, leaving a one-sided chord.
    const glm::vec3 chord = EvaluatePosition(d + step) - EvaluatePosition(d - step);
    if (glm::length(chord) > kTinyLength) {
        return glm::normalize(chord);
    }
    return {0.0f, 0.0f, 1.0f};
}

float Spline::DistanceToPercent(float distance) const {
    const float length = Length();
    return length > 0.0f ? NormalizeDistance(distance) / length : 0.0f;
}

float Spline::PercentToDistance(float percent) const {
    const float length = Length();
    if (!std::isfinite(percent)) {
        return 0.0f;
    }
    // Fractions outside 0 to 1 follow the same rule: with length 10, 1.25 gives 2.5 on a loop and
    // 10 when open.
    return NormalizeDistance(percent * length);
}

int Spline::ControlPointCount() const {
    EnsureBuilt();
    return int(points_.size());
}

const cl::ControlPoint* Spline::ControlPoint(int index) const {
    EnsureBuilt();
    if (index < 0 || index >= int(points_.size())) {
        Log::Error("Spline '", name(), "': control point index ", index, " is out of range (",
                   int(points_.size()), " points); check ControlPointCount() first");
        return nullptr;
    }
    // Points into the vector that Build refills, so the pointer must not be kept across a Rebuild.
    return &points_[size_t(index)];
}

float Spline::ControlPointDistance(int index) const {
    const cl::ControlPoint* cp = ControlPoint(index);
    return cp != nullptr ? cp->distance() : 0.0f;
}

// Connections live apart from the points, so they survive a Rebuild and may be set before the
// first build. They stay with the index, even if the points are reordered.
void Spline::SetConnection(int index, SplineConnection* connection) {
    if (index < 0) {
        return;
    }
    if (size_t(index) >= connections_.size()) {
        connections_.resize(size_t(index) + 1);
    }
    connections_[size_t(index)] = connection;
}

SplineConnection* Spline::ConnectionOf(int index) const {
    if (index < 0 || size_t(index) >= connections_.size()) {
        return nullptr;
    }
    return connections_[size_t(index)].Get();
}

}  // namespace cl
