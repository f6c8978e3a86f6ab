// Placing a point on a track keeps the coarse samples of the tracks it searched: the answers must
// follow a track that is rebuilt with other points and stay right as more tracks are searched
// than it keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_ui/HudLookup.h"
#include "platform/spline/Spline.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

class PlaceOnSplineTest : public testing::EngineTest {};

// A straight track along z from 0 to `length`, `x` to the side.
std::vector<glm::vec3> Straight(float x, float length) {
    return {{x, 0, 0}, {x, 0, length * 0.5f}, {x, 0, length}};
}

TEST_F(PlaceOnSplineTest, FollowsTracksRebuiltOrManyAsTheyAreNow) {
    std::vector<Spline*> tracks;
    engine.LoadSceneNow("tracks", [&](Scene& s) {
        for (int i = 0; i < 6; ++i) {  // more than the samples kept
            tracks.push_back(s.CreateRoot("Track" + std::to_string(i))->AddComponent<Spline>());
            tracks.back()->SetControlPoints(Straight(10.0f * float(i), 100.0f + 20.0f * float(i)));
        }
    });
    // Each track twice over, so a later search meets samples kept from an earlier one.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", track " + std::to_string(i));
            float at = -1.0f;
            EXPECT_TRUE(
                hud::PlaceOnSpline(*tracks[size_t(i)], {10.0f * float(i), 0, 60}, 1.0f, at));
            EXPECT_NEAR(at, 60.0f, 0.05f);
            EXPECT_FALSE(
                hud::PlaceOnSpline(*tracks[size_t(i)], {10.0f * float(i) + 5, 0, 60}, 1.0f, at))
                << "5 m to the side is off the track";
        }
    }

    // Rebuilt longer, then moved aside with the same length: the place is where the track is now.
    struct Case {
        const char* what;
        std::vector<glm::vec3> points;
        glm::vec3 place;
        float at;
    };
    const std::vector<Case> cases = {
        {"longer", Straight(0.0f, 300.0f), {0, 0, 250}, 250.0f},
        {"moved aside", Straight(40.0f, 300.0f), {40, 0, 120}, 120.0f},
        {"turned round", {{40, 0, 300}, {40, 0, 150}, {40, 0, 0}}, {40, 0, 100}, 200.0f},
    };
    Spline& track = *tracks[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        track.SetControlPoints(c.points);
        float at = -1.0f;
        EXPECT_TRUE(hud::PlaceOnSpline(track, c.place, 1.0f, at));
        EXPECT_NEAR(at, c.at, 0.05f);
    }
}

}  // namespace
}  // namespace cl
