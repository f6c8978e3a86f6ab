// The scenery and the train's bodies as the level builder makes them from the shipped content.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "content/Content.h"
#include "content/Facades.h"
#include "content/LevelSections.h"
#include "content/SceneParts.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineFollower.h"
#include "support/EngineFixture.h"
#include "train/DoorLeaf.h"
#include "train/TrainInputController.h"

namespace cl {
namespace {

using content::EnvBuild;
using content::TrainBuild;

// Content is loaded once per test, in the constructor. Build then makes one environment and the
// train from it and fills env and train, which PlaceTrain and the measuring helpers read, so Build
// comes first. Calling it again replaces both, and pointers taken from the earlier build should
// not be used after that.
class ShippedScenery : public testing::EngineTest {
protected:
    // Faults are reported without stopping, before the content is moved out of the result.
    ShippedScenery() {
        content::LoadResult r = content::LoadContent(content::DefaultContentDir());
        for (const auto& e : r.errors) {
            ADD_FAILURE() << content::FormatError(e);
        }
        data = std::move(r.content);
    }

    // Environment `number` (shown) and the train, as the level builder makes them.
    void Build(int number) {
        // Environments are numbered from one but stored from zero: number 2 reads environments[1],
        // while the builder is still given 2.
        engine.LoadSceneNow("Scenery", [this, number](Scene& scene) {
            env = content::BuildEnvironment(scene, data.environments[size_t(number - 1)], number,
                                            data.train.walkSpeed);
            train = content::BuildTrain(scene, data);
        });
        env.root->SetActive(true);
    }

    // The train standing with its trailing follower at `distance` along `spline`.
    void PlaceTrain(const std::string& spline, float distance) {
        // Follower 0 leads and follower 1 trails, so only the leading one is set kFollowerSpacing
        // further on. The spline has to be long enough for distance plus that spacing.
        for (int k = 0; k < 2; ++k) {
            auto* f = Follower(k);
            // at() throws on a name the environment lacks, where operator[] would add an empty
            // entry.
            f->spline = env.splines.at(spline);
            f->SetPosition(distance + (k == 0 ? TrainInputController::kFollowerSpacing : 0.0f));
        }
        // The bodies are laid along the rails while frames run, so poses are read only after
        // these.
        StepFrames(2);
    }

    SplineFollower* Follower(int k) {
        return train.root->FindChild("Follower" + std::to_string(k))
            ->GetComponent<SplineFollower>();
    }
    Renderer* Part(int k, const std::string& name) {
        return Follower(k)
            ->gameObject()
            .FindChild("Carriage")
            ->FindChild(name)
            ->GetComponent<Renderer>();
    }
    // A body's front and rear end, at the height of the track.
    std::pair<glm::vec3, glm::vec3> Ends(int k) {
        // The centre is dropped to height 0, but `half` keeps any slope of the body, so the two
        // ends can differ in height. OffTrack ignores that; a full 3D length does not.
        const Transform& t = Part(k, "Body")->transform();
        const glm::vec3 half = t.forward() * (data.train.carriageLength * 0.5f);
        const glm::vec3 ground(t.position().x, 0.0f, t.position().z);
        return {ground + half, ground - half};
    }
    // Horizontal distance from a point to the nearest track of the environment.
    float OffTrack(glm::vec3 p) {
        // Tries every spline at steps of 0.05. A point exactly on a track is at most about 0.025
        // from a sample, or just under 0.05 past the last one, so the sampling error stays below
        // the 0.1 that the tests allow.
        float best = std::numeric_limits<float>::max();
        for (const auto& [name, s] : env.splines) {
            for (float d = 0.0f; d <= s->Length(); d += 0.05f) {
                const glm::vec3 q = s->EvaluatePosition(d);
                best = std::min(best, glm::length(glm::vec2(p.x - q.x, p.z - q.z)));
            }
        }
        return best;
    }

    content::Content data;
    EnvBuild env;
    TrainBuild train;
};

TEST_F(ShippedScenery, CarriagesSitOnTheRailsAndMeetAtTheGangway) {
    // Straights and curves, one with the trailing body reaching back almost to the junction at
    // the start of the pier.
    struct Case {
        int env;
        const char* spline;
        float distance;  // of the trailing follower
    };
    for (const Case c : {Case{1, "Main", 60}, Case{2, "Shore", 60}, Case{2, "Pier", 150},
                         Case{2, "Pier", 30}, Case{3, "Hill", 120}}) {
        SCOPED_TRACE(::testing::Message() << c.spline << " at " << c.distance);
        Build(c.env);
        PlaceTrain(c.spline, c.distance);
        for (int k = 0; k < 2; ++k) {
            const auto [front, rear] = Ends(k);
            EXPECT_LT(OffTrack(front), 0.1f) << "carriage " << k << " front";
            EXPECT_LT(OffTrack(rear), 0.1f) << "carriage " << k << " rear";
        }
        // Between the bodies only the couplers' gap, covered by the gangway.
        const glm::vec3 leadRear = Ends(0).second;
        const glm::vec3 trailFront = Ends(1).first;
        // Front and rear are swapped between the bodies: the leading one's rear faces the trailing
        // one's front.
        const float gap = glm::length(leadRear - trailFront);
        EXPECT_LT(gap, 1.0f) << "the bodies all but touch";
        const Renderer* gangway = Part(0, "Gangway");
        const glm::vec3 joint = (leadRear + trailFront) * 0.5f;
        const glm::vec3 g = gangway->transform().position();
        EXPECT_LT(glm::length(glm::vec2(g.x - joint.x, g.z - joint.z)), 0.05f);
        // Centred on the joint and longer than the gap, the gangway reaches into both bodies: with
        // a gap of 0.6, a length of 1.0 would overlap each by 0.2.
        EXPECT_GT(gangway->size.z, gap);
    }
}

TEST_F(ShippedScenery, WheelsStandOnTheRailsAndDoorOutlinesFrameTheLeaves) {
    Build(1);
    PlaceTrain("Main", 60);
    const Spline& track = *env.splines.at("Main");
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(::testing::Message() << "carriage " << k);
        GameObject* car = Follower(k)->gameObject().FindChild("Carriage");
        int wheels = 0;
        for (const Renderer* r : car->GetComponentsInChildren<Renderer>()) {
            if (r->gameObject().name() != "Wheel") {
                continue;
            }
            ++wheels;
            // The wheel's axle runs across the track: its disc is its size's x and z.
            const glm::vec3 at = r->transform().position();
            const float radius = r->size.x * 0.5f;
            float best = 1e9f, along = 0.0f;
            for (float d = 0.0f; d <= track.Length(); d += 0.05f) {
                const glm::vec3 q = track.EvaluatePosition(d);
                const float off = glm::length(glm::vec2(at.x - q.x, at.z - q.z));
                if (off < best) {
                    best = off;
                    along = d;
                }
            }
            EXPECT_NEAR(best, content::kRailGauge * 0.5f, 0.03f) << "over a rail";
            EXPECT_NEAR(at.y - radius, track.EvaluatePosition(along).y + content::kRailTop, 0.02f)
                << "on the rail's top";
            EXPECT_NEAR(
                std::abs(glm::dot(r->transform().up(), Part(k, "Body")->transform().right())), 1.0f,
                1e-3f)
                << "turned across the track";
        }
        EXPECT_EQ(wheels, 8) << "two bogies of two axles";

        // Each doorway's outline: posts beside the closed leaf, a lintel over it, all behind the
        // leaf's outer face so the leaf slides over them.
        std::vector<const Renderer*> frames;
        for (const Renderer* r : car->GetComponentsInChildren<Renderer>()) {
            if (r->gameObject().name() == "DoorFrame") {
                frames.push_back(r);
            }
        }
        int leaves = 0;
        for (const DoorLeaf* leaf : car->GetComponentsInChildren<DoorLeaf>()) {
            ++leaves;
            const auto* lr = leaf->gameObject().GetComponent<Renderer>();
            const glm::vec3 l = leaf->transform().localPosition();
            const glm::vec3 half = lr->size * 0.5f;
            int posts = 0, lintels = 0;
            for (const Renderer* f : frames) {
                const glm::vec3 p = f->transform().localPosition();
                const glm::vec3 fh = f->size * 0.5f;
                if (std::signbit(p.x) != std::signbit(l.x) || std::abs(p.z - l.z) > 1.5f) {
                    continue;
                }
                EXPECT_LE(std::abs(p.x) + fh.x, std::abs(l.x) + half.x + 1e-4f)
                    << "the outline stands proud of the leaf";
                const bool post = std::abs(std::abs(p.z - l.z) - (half.z + fh.z)) < 1e-3f &&
                                  std::abs(p.y - l.y) < 1e-3f && fh.y >= half.y;
                const bool lintel = std::abs(p.z - l.z) < 1e-3f && fh.z >= half.z - 1e-3f &&
                                    std::abs((p.y - fh.y) - (l.y + half.y)) < 1e-3f;
                posts += post ? 1 : 0;
                lintels += lintel ? 1 : 0;
            }
            EXPECT_EQ(posts, 2) << leaf->gameObject().name() << " at z " << l.z;
            EXPECT_EQ(lintels, 1) << leaf->gameObject().name() << " at z " << l.z;
            // Fully open, the leaf still lies on the body's side.
            EXPECT_LT(std::abs(l.z + leaf->travel) + half.z, data.train.carriageLength * 0.5f);
        }
        EXPECT_EQ(leaves, 4);
        EXPECT_EQ(int(frames.size()), 3 * leaves);
    }
    // The cabs: a windscreen and headlamps at the front of the leading carriage and at the back
    // of the trailing one, facing out.
    for (int k = 0; k < 2; ++k) {
        const Transform& body = Part(k, "Body")->transform();
        const glm::vec3 screen = Part(k, "Windscreen")->transform().position() - body.position();
        const float out = glm::dot(screen, body.forward()) * (k == 0 ? 1.0f : -1.0f);
        EXPECT_NEAR(out, data.train.carriageLength * 0.5f, 0.1f) << "carriage " << k;
        EXPECT_NE(Part(k, "Headlamp"), nullptr);
    }
    // The roof is a mid grey, not white.
    const glm::vec4 roof = Part(0, "Roof")->drawnMaterial()->color;
    EXPECT_LT(std::max({roof.r, roof.g, roof.b}), 0.7f);
    EXPECT_GT(std::min({roof.r, roof.g, roof.b}), 0.3f);
}

TEST_F(ShippedScenery, FacadeRowsStandOnTheGroundInWholeStoreysOfTheirStyle) {
    // Every environment's facade rows, as built: the style's texture on each building, its
    // height a whole number of storeys, its foot on the line's level.
    int facades = 0;
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        Build(number);
        const auto& def = data.environments[size_t(number - 1)];
        GameObject* scenery = env.root->FindChild("Scenery");
        ASSERT_NE(scenery, nullptr);
        for (size_t r = 0; r < def.rows.size(); ++r) {
            const content::FacadeStyle* style = content::FindFacade(def.rows[r].facade);
            for (int k = 0;; ++k) {
                GameObject* go =
                    scenery->FindChild("Row" + std::to_string(r) + "_" + std::to_string(k));
                if (go == nullptr) {
                    break;
                }
                const auto* building = go->GetComponent<Renderer>();
                const std::string& texture = building->drawnMaterial()->mainTexture;
                if (style == nullptr) {
                    EXPECT_EQ(texture, "") << go->name();
                    continue;
                }
                ++facades;
                EXPECT_EQ(texture, "facade_" + std::string(style->name));
                const float storeys = building->size.y / style->storey;
                EXPECT_NEAR(storeys, std::round(storeys), 1e-4f) << go->name();
                EXPECT_GE(storeys, 1.0f - 1e-4f);
                const float foot = go->transform().position().y - building->size.y * 0.5f;
                const Spline& line = *env.splines.at(def.rows[r].spline);
                EXPECT_NEAR(foot, line.EvaluatePosition(def.rows[r].from).y, 0.5f) << go->name();
            }
        }
    }
    EXPECT_GT(facades, 30);
}

TEST_F(ShippedScenery, CarriagesFollowTheTrainAfterStanding) {
    // Bodies keep their pose while their followers stand; moved elsewhere (here onto the
    // curves), they are laid along the rails again.
    Build(2);
    PlaceTrain("Shore", 60);
    // More frames at rest, after the two in PlaceTrain, so the next placement moves a train that
    // has been standing.
    StepFrames(3);
    PlaceTrain("Pier", 150);
    for (int k = 0; k < 2; ++k) {
        const auto [front, rear] = Ends(k);
        EXPECT_LT(OffTrack(front), 0.1f) << "carriage " << k << " front";
        EXPECT_LT(OffTrack(rear), 0.1f) << "carriage " << k << " rear";
    }
    // Any track would do for the ends above; the leading body also lies between its followers.
    const glm::vec3 body = Part(0, "Body")->transform().position();
    // The leading body's front hangs at its own follower and its centre lies half a spacing
    // behind, which is the middle of the line between the followers. On a curve that line is
    // slightly shorter than the spacing along the rails, hence the tolerance.
    const glm::vec3 mid =
        (Follower(0)->transform().position() + Follower(1)->transform().position()) * 0.5f;
    EXPECT_LT(glm::length(glm::vec2(body.x - mid.x, body.z - mid.z)), 0.1f);
}

TEST_F(ShippedScenery, CarriagesHangFromTheirFollowersAlongTheChord) {
    // On a curve, in all three axes: each body's front end is at its own follower and the
    // leading body points from the trailing follower to the leading one.
    Build(2);
    PlaceTrain("Pier", 150);
    const float half = TrainInputController::kFollowerSpacing * 0.5f;
    const glm::vec3 lead = Follower(0)->transform().position();
    const glm::vec3 trail = Follower(1)->transform().position();
    for (int k = 0; k < 2; ++k) {
        // Body's parent, the Carriage object, is what gets laid between the followers; Body itself
        // may sit at an offset inside it.
        const Transform& body = Part(k, "Body")->transform().gameObject().parent()->transform();
        const glm::vec3 head = Follower(k)->transform().position();
        EXPECT_LT(glm::length(body.position() + body.forward() * half - head), 0.05f)
            << "carriage " << k;
    }
    const Transform& leadBody = Part(0, "Body")->transform().gameObject().parent()->transform();
    // A dot product of 0.99999 allows about a quarter of a degree. Only the leading body is
    // checked, as the trailing one has no follower behind it to point from.
    EXPECT_GT(glm::dot(leadBody.forward(), glm::normalize(lead - trail)), 0.99999f);
}

TEST_F(ShippedScenery, TheCoastHasASeaAboveTheSandUnderTheFerry) {
    Build(2);
    const Renderer* ground = env.root->FindChild("Ground")->GetComponent<Renderer>();
    const GameObject* sea = env.root->FindChild("Water0");
    ASSERT_NE(sea, nullptr);
    const Renderer* water = sea->GetComponent<Renderer>();
    EXPECT_EQ(water->shape, Shape::Plane);
    EXPECT_EQ(water->sharedMaterial->mainTexture, "water");
    EXPECT_GT(water->transform().position().y, ground->transform().position().y + 0.1f)
        << "a sea under the ground plane is hidden by it";
    const glm::vec3 c = water->transform().position();
    const Spline& ferry = *env.splines.at("FerryRoute");
    // The plane is treated as an unrotated rectangle around c, so each sample must lie within half
    // its size on both axes.
    for (float d = 0.0f; d < ferry.Length(); d += 20.0f) {
        const glm::vec3 p = ferry.EvaluatePosition(d);
        EXPECT_LT(std::abs(p.x - c.x), water->size.x * 0.5f) << "ferry at " << d;
        EXPECT_LT(std::abs(p.z - c.z), water->size.z * 0.5f) << "ferry at " << d;
    }
    // The shore line stays dry.
    const Spline& shore = *env.splines.at("Shore");
    for (float d = 0.0f; d < shore.Length(); d += 20.0f) {
        const glm::vec3 p = shore.EvaluatePosition(d);
        // Land is on the side of larger z. A sea centred at z -50 with size 60 would end at -20,
        // and the shore would have to stay above that.
        EXPECT_GT(p.z, c.z + water->size.z * 0.5f) << "shore at " << d;
    }
}

TEST_F(ShippedScenery, TheWindmillsSailsTurnInAnUprightPlaneWithGameTime) {
    Build(3);
    const content::Spin* hub = env.root->GetComponentInChildren<content::Spin>(true);
    ASSERT_NE(hub, nullptr);
    ASSERT_GE(hub->gameObject().childCount(), 2) << "two crossed sails";
    const Transform& t = hub->transform();
    EXPECT_NEAR(t.forward().y, 0.0f, 1e-4f) << "the sails' axis is level";
    const glm::vec3 sail0 = hub->gameObject().GetChild(0)->transform().up();
    const glm::vec3 sail1 = hub->gameObject().GetChild(1)->transform().up();
    EXPECT_NEAR(glm::dot(sail0, sail1), 0.0f, 1e-4f) << "the sails cross";
    // Every sail stays clear of the ground and of the tower as it turns.
    auto lowest = [&] {
        float y = std::numeric_limits<float>::max();
        for (int k = 0; k < hub->gameObject().childCount(); ++k) {
            const Transform& s = hub->gameObject().GetChild(k)->transform();
            const float half =
                hub->gameObject().GetChild(k)->GetComponent<Renderer>()->size.y * 0.5f;
            // Both tips of each sail count, since either may be the lower. With the centre at 8
            // and half a length of 5, an upright sail reaches down to 3 and a level one only to 8.
            y = std::min({y, (s.position() + s.up() * half).y, (s.position() - s.up() * half).y});
        }
        return y;
    };
    const glm::vec3 before = t.up();
    StepSeconds(0.5f);
    // Below 0.999 means more than about 2.5 degrees of turn. A speed giving whole turns in the
    // half second would read as standing still.
    EXPECT_LT(glm::dot(before, t.up()), 0.999f) << "the sails turn";
    EXPECT_NEAR(t.forward().y, 0.0f, 1e-4f);
    EXPECT_GT(lowest(), 2.0f);
    // Frames are still stepped with game time stopped, so sails driven by real time would fail
    // here.
    engine.time().timeScale = 0.0f;
    const glm::vec3 paused = t.up();
    StepSeconds(0.5f);
    EXPECT_GT(glm::dot(paused, t.up()), 0.99999f) << "paused, the sails stand still";
}

TEST_F(ShippedScenery, EveryParkingZoneHasAMarkerSeenFromAfarThatTheTrainPassesFreely) {
    for (int number = 1; number <= int(data.environments.size()); ++number) {
        SCOPED_TRACE(::testing::Message() << "environment " << number);
        Build(number);
        const Renderer* carriage = Part(0, "Body");
        const glm::vec3 envelope = carriage->size * 0.5f;  // half width, half height
        // Height of the body's top in the carriage's own frame: a centre at 2.0 and a height of
        // 3.0 give 3.5. It is compared with the marker's local heights, so both must count from
        // the same level.
        const float roof = carriage->transform().localPosition().y + envelope.y;
        GameObject* stops = env.root->FindChild("BusStops");
        ASSERT_NE(stops, nullptr);
        ASSERT_GT(stops->childCount(), 0);
        for (int i = 0; i < stops->childCount(); ++i) {
            GameObject* marker = stops->GetChild(i)->FindChild("ParkingMarker");
            ASSERT_NE(marker, nullptr);
            float top = 0.0f;
            for (const Renderer* r : marker->GetComponentsInChildren<Renderer>(true)) {
                const glm::vec3 at = r->transform().localPosition();
                top = std::max(top, at.y + r->size.y * 0.5f);
                // A piece may be low, beside the body or above the roof; one of these is enough.
                // With a half width of 1.5, a post of width 0.4 at x 2.5 has its inner edge at 2.3
                // and passes. The x axis of the marker is taken to run across the track.
                const bool aboveRails = at.y + r->size.y * 0.5f > 0.5f;
                const bool besideBody = std::abs(at.x) - r->size.x * 0.5f > envelope.x;
                const bool overRoof = at.y - r->size.y * 0.5f > roof;
                EXPECT_TRUE(!aboveRails || besideBody || overRoof)
                    << r->gameObject().name() << " stands in the carriages' way";
            }
            EXPECT_GE(top, 5.0f) << "the marker rises above the platform's waiting figures";
            // A collider is accepted only on the ParkingZone object; having none under the marker
            // passes too.
            for (const Collider* c : marker->GetComponentsInChildren<Collider>(true)) {
                EXPECT_EQ(c->gameObject().name(), "ParkingZone") << "the marker adds no collider";
            }
        }
    }
}

}  // namespace
}  // namespace cl
