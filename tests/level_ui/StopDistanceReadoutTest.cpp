// The distance read-out's words for a measure: whole metres far off, tenths in the last ten, "~"
// when measured off the stop's track, and never "0.0 m" while the train is still outside the zone
// (the doors stay shut there, so a player reading 0.0 would wait for nothing).

#include <gtest/gtest.h>

#include <limits>

#include "level_ui/StopDistanceReadout.h"

namespace cl {
namespace {

StopDistanceReadout::Measure Outside(float toZone, bool alongTrack = true) {
    StopDistanceReadout::Measure m;
    m.valid = true;
    m.alongTrack = alongTrack;
    m.toZone = toZone;
    return m;
}

TEST(StopDistanceText, ReadsTheMetresAsAPlayerNeedsThem) {
    struct Case {
        StopDistanceReadout::Measure measure;
        const char* text;
    };
    StopDistanceReadout::Measure inside = Outside(0.0f);
    inside.inZone = true;
    const Case cases[] = {
        {inside, "IN ZONE"},
        {Outside(182.4f), "182 m to the stop"},
        {Outside(10.5f), "11 m to the stop"},
        {Outside(8.44f), "8.4 m to the stop"},
        {Outside(420.0f, false), "~420 m to the stop"},
        {Outside(3.25f, false), "~3.2 m to the stop"},
        // A few centimetres short still reads as short.
        {Outside(0.04f), "0.1 m to the stop"},
        {Outside(0.0f), "0.1 m to the stop"},
        {Outside(0.0f, false), "~0.1 m to the stop"},
        {Outside(0.1f), "0.1 m to the stop"},
        {Outside(0.16f), "0.2 m to the stop"},
        {Outside(std::numeric_limits<float>::infinity()), "inf m to the stop"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StopDistanceReadout::DistanceText(c.measure), c.text)
            << "toZone " << c.measure.toZone << (c.measure.alongTrack ? "" : " off the track");
    }
}

}  // namespace
}  // namespace cl
