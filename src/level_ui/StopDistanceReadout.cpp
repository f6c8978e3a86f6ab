#include "level_ui/StopDistanceReadout.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include <glm/geometric.hpp>

#include "level_ui/HudLookup.h"
#include "level_ui/LevelsUIManager.h"
#include "levels/DrivingTaskController.h"
#include "platform/core/BitCast.h"
#include "platform/core/CharConv.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Shapes.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"

namespace cl {

namespace {

// How near a track the zone's centre must be to count as lying on it.
constexpr float kOnTrack = 1.0f;
// Below this the read-out shows tenths: the last metres are where a stop is made or missed.
constexpr float kTenthsBelow = 10.0f;
// The least distance shown outside the zone: the doors stay shut until "IN ZONE", so a train a
// few centimetres short must not read "0.0 m".
constexpr float kLeastShown = 0.1f;

// Along-track gap between two distances on a spline, the short way round on a closed one.
float TrackGap(const Spline& spline, float a, float b) {
    float gap = std::fabs(a - b);
    if (spline.closed) {
        gap = std::min(gap, spline.Length() - gap);
    }
    return gap;
}

void Show(const Ref<GameObject>& group, bool shown) {
    if (GameObject* go = group.Get(); go != nullptr && go->activeSelf() != shown) {
        go->SetActive(shown);
    }
}

}  // namespace

size_t StopDistanceReadout::WriteDistanceText(const Measure& m, char (&buf)[kTextSize]) {
    constexpr std::string_view kInZone = "IN ZONE";
    constexpr std::string_view kToTheStop = " m to the stop";
    if (m.inZone) {
        return size_t(std::copy(kInZone.begin(), kInZone.end(), buf) - buf);
    }
    const char* prefix = m.alongTrack ? "" : "~";
    const bool tenths = m.toZone < kTenthsBelow;
    if (!std::isfinite(m.toZone)) {
        // printf's own spelling of what is not a number of metres.
        return size_t(
            std::snprintf(buf, sizeof buf, "%s%.1f m to the stop", prefix, double(m.toZone)));
    }
    const float shown = std::max(m.toZone, kLeastShown);
    // The same digits as "%.1f" and "%ld": both round the exact value to the nearest.
    char* at = std::copy_n(prefix, m.alongTrack ? 0 : 1, buf);
    char* const end = buf + sizeof buf - kToTheStop.size();
    at = tenths ? ToChars(at, end, double(shown), std::chars_format::fixed, 1).ptr
                : std::to_chars(at, end, std::lround(shown)).ptr;
    return size_t(std::copy(kToTheStop.begin(), kToTheStop.end(), at) - buf);
}

std::string StopDistanceReadout::DistanceText(const Measure& m) {
    char buf[kTextSize];
    return std::string(buf, WriteDistanceText(m, buf));
}

StopDistanceReadout::TextKey StopDistanceReadout::KeyOf(const Measure& m) {
    TextKey key;
    key.inZone = m.inZone;
    if (m.inZone) {
        return key;
    }
    key.alongTrack = m.alongTrack;
    key.tenths = m.toZone < kTenthsBelow;
    // Whole metres show as rounded; tenths by the value itself (equal values, equal text).
    key.value = key.tenths ? BitCast<int32_t>(m.toZone) : std::lround(m.toZone);
    return key;
}

std::string StopDistanceReadout::AccuracyText(float fromMark) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f m from the mark", double(fromMark));
    return buf;
}

bool StopDistanceReadout::ZoneOnSpline(BoxCollider& zone, Spline& spline, float& distance) {
    if (cachedZone_.Get() != &zone || cachedSpline_.Get() != &spline) {
        cachedZone_ = &zone;
        cachedSpline_ = &spline;
        cachedOnSpline_ =
            hud::PlaceOnSpline(spline, zone.WorldBox().center, kOnTrack, cachedDistance_);
    }
    distance = cachedDistance_;
    return cachedOnSpline_;
}

StopDistanceReadout::Measure StopDistanceReadout::MeasureNow(BoxCollider& sensor, BoxCollider& zone,
                                                             GameObject* driveStep) {
    Measure m;
    m.valid = true;
    sensorBox_ = sensor.WorldBox();
    if (&zone != boxedZone_.Get() || driveStep != boxedStep_.Get()) {
        boxedZone_ = &zone;
        boxedStep_ = driveStep;
        zoneBox_ = zone.WorldBox();
    }
    const Obb& sensorBox = sensorBox_;
    const Obb& zoneBox = zoneBox_;
    m.inZone = Overlaps(sensorBox, zoneBox);
    // The sensor's reach along the track and the zone's half length (both boxes lie along it).
    const float sensorHalf = sensorBox.halfExtents.z;
    const float zoneHalf = zoneBox.halfExtents.z;

    SplineFollower* follower = follower_.Get();
    if (&sensor != followedSensor_.Get() || follower == nullptr) {
        followedSensor_ = &sensor;
        follower_ = sensor.gameObject().GetComponentInParent<SplineFollower>();
        follower = follower_.Get();
    }
    Spline* spline = follower != nullptr ? follower->spline.Get() : nullptr;
    float zoneAt = 0.0f;
    if (spline != nullptr && ZoneOnSpline(zone, *spline, zoneAt)) {
        const float at = follower->GetPosition();
        // The sensor may sit ahead of or behind its follower's point.
        const glm::vec3 offset = sensorBox.center - follower->transform().position();
        const float sensorAt = at + glm::dot(offset, spline->EvaluateTangent(at));
        m.alongTrack = true;
        m.fromMark = TrackGap(*spline, sensorAt, zoneAt);
        m.toZone = std::max(0.0f, m.fromMark - zoneHalf - sensorHalf);
    } else {
        // In the zone's frame: how far outside its footprint the sensor's centre is.
        const glm::vec3 d = sensorBox.center - zoneBox.center;
        const float across =
            std::max(0.0f, std::fabs(glm::dot(d, zoneBox.axis[0])) - zoneBox.halfExtents.x);
        const float along = std::max(0.0f, std::fabs(glm::dot(d, zoneBox.axis[2])) - zoneHalf);
        m.fromMark = hud::Horizontal(sensorBox.center, zoneBox.center);
        m.toZone = std::max(0.0f, std::sqrt(across * across + along * along) - sensorHalf);
    }
    if (m.inZone) {
        m.toZone = 0.0f;
    }
    return m;
}

void StopDistanceReadout::LateUpdate() {
    const float now = engine().time().timeSinceLevelLoad;
    DrivingTaskController* drive = hud::RunningDrive();
    GameObject* driveStep = drive != nullptr ? &drive->gameObject() : nullptr;

    if (driveStep != lastDrive_.Get()) {
        // A driving step that ended with the sensor in the zone ended with a stop there.
        if (lastDrive_ && lastInZone_) {
            if (Text* t = AccuracyLabel.Get()) {
                t->text = AccuracyText(lastFromMark_);
            }
            accuracyUntil_ = now + accuracySeconds;
        }
        lastDrive_ = driveStep;
        lastInZone_ = false;
    }
    const LevelsUIManager* ui = LevelsUIManager::instance.Get();
    if (driveStep != nullptr || (ui != nullptr && ui->hasLevelEnded())) {
        // A new approach replaces the line; an end screen ends it.
        accuracyUntil_ = std::min(accuracyUntil_, now);
    }
    Show(AccuracyUI, now < accuracyUntil_);

    BoxCollider* sensor = driveStep != nullptr ? hud::StopSensor() : nullptr;
    BoxCollider* zone = sensor != nullptr ? hud::ParkingZone() : nullptr;
    measure_ =
        sensor != nullptr && zone != nullptr ? MeasureNow(*sensor, *zone, driveStep) : Measure{};
    if (measure_.valid) {
        lastInZone_ = measure_.inZone;
        lastFromMark_ = measure_.fromMark;
        if (Text* t = DistanceLabel.Get()) {
            // The text is rebuilt only when it would read differently.
            const TextKey key = KeyOf(measure_);
            if (t != shownLabel_.Get() || key != shownKey_) {
                shownLabel_ = t;
                shownKey_ = key;
                char buf[kTextSize];
                t->text.assign(buf, WriteDistanceText(measure_, buf));  // keeps its capacity
            }
            t->color = measure_.inZone ? zoneColor : approachColor;
        }
    }
    Show(DistanceUI, measure_.valid && !hud::ObjectiveShowing());
}

}  // namespace cl
