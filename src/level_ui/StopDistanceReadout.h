#pragma once
// The distance read-out of a driving step and the stop-accuracy line after it.
//
// During a driving step it shows how far the stop sensor is from the destination's parking zone
// ("182 m to the stop"), and "IN ZONE" while the sensor overlaps the zone, which is exactly when
// a stop there completes the step. The sensor rides on the leading follower, so in a reverse step
// it trails: the read-out measures from it, not from the end of the train that goes first.
//
// Along the track when the sensor's follower runs on the zone's own track; as the crow flies,
// marked with "~", while the train is still on another track (before a junction).
//
// When a driving step ends with the train standing in the zone, the accuracy line shows how far
// the sensor stopped from the zone's centre, the mark ("0.6 m from the mark"), for a few seconds.
//
// It only reads the scene and writes its own texts; the train and the steps never see it.

#include <string>

#include <glm/vec4.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/Shapes.h"

namespace cl {

class BoxCollider;
class Spline;
class SplineFollower;
class Text;

class StopDistanceReadout : public Component {
public:
    std::string_view TypeName() const override { return "StopDistanceReadout"; }

    // After the train has moved this frame.
    void LateUpdate() override;

    struct Measure {
        bool valid = false;       // a driving step with a shown zone and a sensor
        bool inZone = false;      // the sensor overlaps the zone
        bool alongTrack = false;  // measured along the zone's track
        float toZone = 0.0f;      // metres between the sensor and the zone (0 inside)
        float fromMark = 0.0f;    // metres between the sensor and the zone's centre
    };
    // What the read-out showed last (for other read-outs and tests).
    [[nodiscard]] const Measure& lastMeasure() const { return measure_; }
    // The stop sensor's box as measured this frame, or nullptr outside a driving step (boxes
    // cost a walk up the train's tree, so the read-outs share this one).
    [[nodiscard]] const Obb* sensorBox() const { return measure_.valid ? &sensorBox_ : nullptr; }

    // Read-out texts: "IN ZONE", "182 m to the stop", "8.4 m to the stop", "~420 m to the stop".
    [[nodiscard]] static std::string DistanceText(const Measure& m);
    // "0.6 m from the mark".
    [[nodiscard]] static std::string AccuracyText(float fromMark);

    Ref<GameObject> DistanceUI;  // shown during a driving step
    Ref<Text> DistanceLabel;
    Ref<GameObject> AccuracyUI;  // shown for accuracySeconds after a stop
    Ref<Text> AccuracyLabel;
    float accuracySeconds = 6.0f;  // of level time
    glm::vec4 zoneColor{0.3f, 0.85f, 0.45f, 1.0f};
    glm::vec4 approachColor{1.0f, 1.0f, 1.0f, 1.0f};

private:
    // What decides the distance text: equal keys, equal texts.
    struct TextKey {
        bool inZone = false;
        bool alongTrack = false;
        bool tenths = false;
        long value = 0;
        bool operator==(const TextKey&) const = default;
    };
    [[nodiscard]] static TextKey KeyOf(const Measure& m);
    // DistanceText written into `buf`; its length.
    static constexpr size_t kTextSize = 48;
    static size_t WriteDistanceText(const Measure& m, char (&buf)[kTextSize]);
    // `driveStep`: the running driving step (the zone's box is kept per zone and step).
    Measure MeasureNow(BoxCollider& sensor, BoxCollider& zone, GameObject* driveStep);
    // The zone centre's distance along `spline`, when the zone lies on it (cached per pair).
    bool ZoneOnSpline(BoxCollider& zone, Spline& spline, float& distance);

    Measure measure_;
    Obb sensorBox_;
    Ref<BoxCollider> boxedZone_;  // the zone zoneBox_ is of; zones stand still within a step
    Ref<GameObject> boxedStep_;
    Obb zoneBox_;
    Ref<GameObject> lastDrive_;  // the driving step measured last frame
    bool lastInZone_ = false;
    float lastFromMark_ = 0.0f;
    float accuracyUntil_ = -1.0f;

    Ref<BoxCollider> followedSensor_;  // the sensor follower_ carries
    Ref<SplineFollower> follower_;
    Ref<Text> shownLabel_;  // the label shownKey_ was written to
    TextKey shownKey_;

    Ref<BoxCollider> cachedZone_;
    Ref<Spline> cachedSpline_;
    bool cachedOnSpline_ = false;
    float cachedDistance_ = 0.0f;
};

}  // namespace cl
