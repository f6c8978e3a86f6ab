// Every stop's station as the level builder makes it from the shipped content.

#include "content/Station.h"

#include <cmath>
#include <map>
#include <string>

#include "content/Content.h"
#include "content/LevelSections.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

class ShippedStations : public testing::EngineTest {
protected:
    ShippedStations() {
        content::LoadResult r = content::LoadContent(content::DefaultContentDir());
        for (const auto& e : r.errors) {
            ADD_FAILURE() << content::FormatError(e);
        }
        data = std::move(r.content);
    }

    content::EnvBuild Build(int number) {
        content::EnvBuild env;
        engine.LoadSceneNow("Stations", [&](Scene& scene) {
            env = content::BuildEnvironment(scene, data.environments[size_t(number - 1)], number,
                                            data.train.walkSpeed);
        });
        env.root->SetActive(true);
        return env;
    }

    content::Content data;
};

TEST_F(ShippedStations, EveryStopHasItsStationOnThePlatformTopAndItsNameOnTheBoards) {
    // What every station has, and whether it stands on the platform's top (else it is held up
    // by something that does: the canopy's roof, a bench seat, a lamp's arm, a board).
    const std::map<std::string, bool> wanted = {
        {"CanopyPost", true}, {"CanopyRoof", false}, {"Bench", false},   {"BenchLeg", true},
        {"LampPost", true},   {"Lamp", false},       {"EdgeLine", true}, {"Sign", false},
        {"SignPost", true},   {"Shelter", true},
    };
    int stations = 0;
    for (int number = 1; number <= int(data.environments.size()); ++number) {
        const content::EnvBuild env = Build(number);
        const auto& def = data.environments[size_t(number - 1)];
        GameObject* stops = env.root->FindChild("BusStops");
        ASSERT_NE(stops, nullptr);
        ASSERT_EQ(stops->childCount(), int(def.stops.size()));
        for (int i = 0; i < stops->childCount(); ++i) {
            SCOPED_TRACE(::testing::Message()
                         << "environment " << number << ", stop " << def.stops[size_t(i)].name);
            GameObject* stop = stops->GetChild(i);
            const Renderer* platform = stop->FindChild("Platform")->GetComponent<Renderer>();
            GameObject* station = stop->FindChild("Station");
            ASSERT_NE(station, nullptr);
            ++stations;
            const Transform& pt = platform->transform();
            const float platformTop = pt.position().y + platform->size.y * 0.5f;
            std::map<std::string, int> found;
            for (const Renderer* r : station->GetComponentsInChildren<Renderer>(true)) {
                const std::string& name = r->gameObject().name();
                ++found[name];
                const Transform& t = r->transform();
                // In the platform's space: within its footprint, above its top.
                const glm::vec3 at = pt.InverseTransformPoint(t.position());
                EXPECT_LE(std::abs(at.x) + r->size.x * 0.5f, platform->size.x * 0.5f + 1e-3f)
                    << name << " overhangs the platform's sides";
                EXPECT_LE(std::abs(at.z) + r->size.z * 0.5f, platform->size.z * 0.5f + 1e-3f)
                    << name << " overhangs the platform's ends";
                const float bottom = t.position().y - r->size.y * 0.5f;
                EXPECT_GE(bottom, platformTop - 1e-3f) << name << " sinks into the platform";
                auto w = wanted.find(name);
                if (w != wanted.end() && w->second) {
                    EXPECT_NEAR(bottom, platformTop, 0.02f) << name << " stands on the top";
                }
                if (name == "Sign") {
                    EXPECT_EQ(r->drawnMaterial()->mainTexture,
                              content::SignTexture(def.stops[size_t(i)].name));
                    EXPECT_GT(bottom, platformTop + 1.9f) << "the board is above the crowd";
                }
            }
            for (const auto& [name, onTop] : wanted) {
                EXPECT_GT(found[name], 0) << "no " << name;
            }
            // The safety line runs along the track's edge of the platform, the whole length.
            const Renderer* line = station->FindChild("EdgeLine")->GetComponent<Renderer>();
            const glm::vec3 lineAt = pt.InverseTransformPoint(line->transform().position());
            const glm::vec3 track = pt.InverseTransformPoint(stop->transform().position());
            const float fromTrack = std::abs(lineAt.x - track.x);
            const float edge = std::abs(track.x) - platform->size.x * 0.5f;
            EXPECT_GT(fromTrack, edge) << "on the platform";
            EXPECT_LT(fromTrack - edge, 1.0f) << "within a metre of the edge";
            EXPECT_GT(line->size.z, platform->size.z * 0.9f);
            EXPECT_TRUE(station->GetComponentsInChildren<Collider>(true).empty())
                << "the station adds no collider";
        }
    }
    EXPECT_GE(stations, 12);
}

}  // namespace
}  // namespace cl
