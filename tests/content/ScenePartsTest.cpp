// The figures' looks and the models built from SceneParts.

#include "content/SceneParts.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/Content.h"
#include "content/LevelSections.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

using content::FigurePart;
using content::FigureParts;

const char* const kKinds[] = {"Man", "Woman", "Granny", "Child"};

bool SameParts(const std::vector<FigurePart>& a, const std::vector<FigurePart>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const FigurePart& x, const FigurePart& y) {
                          return x.name == y.name && x.shape == y.shape &&
                                 x.position == y.position && x.size == y.size && x.color == y.color;
                      });
}

const FigurePart* Find(const std::vector<FigurePart>& parts, const std::string& name) {
    for (const FigurePart& p : parts) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

float TopOf(const std::vector<FigurePart>& parts) {
    float top = 0.0f;
    for (const FigurePart& p : parts) {
        top = std::max(top, p.position.y + p.size.y * 0.5f);
    }
    return top;
}

std::tuple<float, float, float> Rgb(glm::vec4 c) {
    return {c.r, c.g, c.b};
}

TEST(FigureParts, AFigureIsBuiltTheSameEveryTimeFromItsNameAlone) {
    for (const char* kind : kKinds) {
        for (int i = 0; i < 6; ++i) {
            const std::string name = kind + std::to_string(i);
            SCOPED_TRACE(name);
            const auto parts = FigureParts(kind, name);
            EXPECT_TRUE(SameParts(parts, FigureParts(kind, name)));
            // Legs, torso, arms and head, standing on its feet.
            for (const char* part :
                 {"LegLeft", "LegRight", "Body", "ArmLeft", "ArmRight", "Head"}) {
                EXPECT_NE(Find(parts, part), nullptr) << part;
            }
            float bottom = 1e9f;
            for (const FigurePart& p : parts) {
                bottom = std::min(bottom, p.position.y - p.size.y * 0.5f);
            }
            EXPECT_NEAR(bottom, 0.0f, 1e-4f);
            EXPECT_LT(Find(parts, "LegLeft")->position.y, Find(parts, "Body")->position.y);
            EXPECT_LT(Find(parts, "Body")->position.y, Find(parts, "Head")->position.y);
        }
    }
}

TEST(FigureParts, KindsAndIndicesWearDifferentClothes) {
    std::map<std::string, std::set<std::tuple<float, float, float>>> coats;
    std::map<std::string, float> tallest;
    for (const char* kind : kKinds) {
        int differentFromNext = 0;
        for (int i = 0; i < 12; ++i) {
            const auto parts = FigureParts(kind, kind + std::to_string(i));
            coats[kind].insert(Rgb(Find(parts, "Body")->color));
            tallest[kind] = std::max(tallest[kind], TopOf(parts));
            differentFromNext +=
                SameParts(parts, FigureParts(kind, kind + std::to_string(i + 1))) ? 0 : 1;
        }
        EXPECT_EQ(differentFromNext, 12) << kind << ": neighbours in a crowd differ";
        EXPECT_GE(coats[kind].size(), 3u) << kind << ": a crowd of one kind wears several coats";
    }
    // The kinds have coats of their own.
    for (const char* a : kKinds) {
        for (const char* b : kKinds) {
            if (std::string(a) < std::string(b)) {
                EXPECT_NE(coats[a], coats[b]) << a << " and " << b;
            }
        }
    }
    EXPECT_LT(tallest["Child"], 0.75f * tallest["Man"]);
    EXPECT_LT(tallest["Granny"], tallest["Man"] * 1.01f);
    // A grey-haired granny.
    const glm::vec4 hair = Find(FigureParts("Granny", "Granny0"), "Hair")->color;
    EXPECT_GT(std::min({hair.r, hair.g, hair.b}), 0.6f);
}

class ShippedFigures : public testing::EngineTest {};

TEST_F(ShippedFigures, WaitingFiguresKeepTheirNamesBehavioursAndLookAsTheirNamesSay) {
    content::LoadResult r = content::LoadContent(content::DefaultContentDir());
    ASSERT_TRUE(r.errors.empty());
    const content::EnvironmentDef& def = r.content.environments[0];
    // Built twice: the same figures, part for part.
    std::vector<std::vector<std::tuple<std::string, glm::vec3, glm::vec4>>> builds;
    for (int pass = 0; pass < 2; ++pass) {
        engine.LoadSceneNow("Figures", [&](Scene& scene) {
            const content::EnvBuild env =
                content::BuildEnvironment(scene, def, 1, r.content.train.walkSpeed);
            GameObject* stop = env.root->FindChild("BusStops")->GetChild(0);
            GameObject* holders = stop->FindChild("WaitingPassengers")->FindChild("Passengers");
            ASSERT_EQ(holders->childCount(), int(def.stops[0].waiting.size()));
            builds.emplace_back();
            for (int i = 0; i < holders->childCount(); ++i) {
                GameObject* figure = holders->GetChild(i)->GetChild(0);
                const std::string& kind = def.stops[0].waiting[size_t(i)];
                EXPECT_EQ(figure->name(), kind + std::to_string(i));
                EXPECT_NE(figure->GetComponent<Animator>(), nullptr);
                ASSERT_NE(figure->FindChild("InsideSensor"), nullptr);
                EXPECT_NE(figure->FindChild("InsideSensor")->GetComponent<SphereCollider>(),
                          nullptr);
                const auto want = FigureParts(kind, figure->name());
                for (const FigurePart& p : want) {
                    GameObject* part = figure->FindChild(p.name);
                    ASSERT_NE(part, nullptr) << p.name;
                    EXPECT_EQ(part->GetComponent<Collider>(), nullptr) << "looks only";
                    const Renderer* pr = part->GetComponent<Renderer>();
                    builds.back().emplace_back(figure->name() + "/" + p.name,
                                               part->transform().localPosition(),
                                               pr->drawnMaterial()->color);
                }
            }
        });
    }
    ASSERT_EQ(builds.size(), 2u);
    EXPECT_EQ(builds[0], builds[1]);
}

TEST_F(ShippedFigures, AWalkingFigureSwingsItsLimbsAboutTheHipAndWalksAsBefore) {
    content::LoadResult r = content::LoadContent(content::DefaultContentDir());
    ASSERT_TRUE(r.errors.empty());
    const content::EnvironmentDef& def = r.content.environments[0];
    // Built twice, the second time with the gait switched off: the figure goes the same way.
    std::vector<glm::vec3> walked;
    for (const bool gait : {true, false}) {
        SCOPED_TRACE(gait ? "with the gait" : "without");
        GameObject* figure = nullptr;
        engine.LoadSceneNow("Gait", [&](Scene& scene) {
            const content::EnvBuild env =
                content::BuildEnvironment(scene, def, 1, r.content.train.walkSpeed);
            env.root->SetActive(true);
            GameObject* stop = env.root->FindChild("BusStops")->GetChild(0);
            figure = stop->FindChild("WaitingPassengers")
                         ->FindChild("Passengers")
                         ->GetChild(0)
                         ->GetChild(0);
        });
        StepFrames(2);
        auto* g = figure->GetComponent<content::FigureGait>();
        ASSERT_NE(g, nullptr);
        g->SetEnabled(gait);
        GameObject* leftLeg = figure->FindChild("LegLeft");
        GameObject* rightLeg = figure->FindChild("LegRight");
        const glm::vec3 restLeft = leftLeg->transform().localPosition();
        figure->GetComponent<Animator>()->SetFloat("Forward", 1.0f);
        float widest = 0.0f;
        for (int frame = 0; frame < 40; ++frame) {
            StepFrames(1);
            const float left = leftLeg->transform().localEulerAngles().x;
            const float right = rightLeg->transform().localEulerAngles().x;
            const float l = left > 180.0f ? left - 360.0f : left;
            const float rr = right > 180.0f ? right - 360.0f : right;
            widest = std::max(widest, std::abs(l));
            if (gait) {
                EXPECT_NEAR(l, -rr, 1e-3f) << "the legs swing opposite ways";
                // The leg turns about the hip: its top stays where it was.
                const Transform& t = leftLeg->transform();
                const float half = leftLeg->GetComponent<Renderer>()->size.y * 0.5f;
                const glm::vec3 top = t.localPosition() + t.localRotation() * glm::vec3(0, half, 0);
                EXPECT_NEAR(top.y, restLeft.y + half, 1e-3f);
                EXPECT_NEAR(top.z, restLeft.z, 1e-3f);
            }
        }
        EXPECT_EQ(widest > 10.0f, gait) << "a stride's swing";
        walked.push_back(figure->transform().position());
        if (gait) {
            figure->GetComponent<Animator>()->SetFloat("Forward", 0.0f);
            StepSeconds(2.0f);
            EXPECT_LT(g->amount(), 0.01f);
            EXPECT_NEAR(glm::length(leftLeg->transform().localPosition() - restLeft), 0.0f, 0.01f)
                << "standing again";
        }
    }
    EXPECT_EQ(walked[0], walked[1]);
}

}  // namespace
}  // namespace cl
