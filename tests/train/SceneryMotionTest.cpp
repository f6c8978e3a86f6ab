// The water's texture scroll and the environment-2 turn of an assembly's objects.

#include "platform/render/Renderer.h"
#include "platform/spline/SplineFollower.h"
#include "support/EngineFixture.h"
#include "train/RotateObjects.h"
#include "train/WaterMovement.h"

namespace cl {
namespace {

using SceneryMotion = testing::EngineTest;

TEST_F(SceneryMotion, WaterScrollsWithGameTimeAndStandsStillInThePause) {
    Ref<Renderer> water;
    // Both renderers get the same shared material, so a scroll written into the shared one would
    // show on the pond as well.
    Ref<Renderer> other;
    engine.LoadSceneNow("Water", [&](Scene& scene) {
        auto shared = MakeMaterial("Water", "water");
        GameObject* go = scene.CreateRoot("Lake");
        water = go->AddComponent<Renderer>();
        water->SetSharedMaterial(shared);
        go->AddComponent<WaterMovement>();
        other = scene.CreateRoot("Pond")->AddComponent<Renderer>();
        other->SetSharedMaterial(shared);
    });
    StepSeconds(10.0f);
    const glm::vec2 offset = water->material().GetTextureOffset("_MainTex");
    EXPECT_EQ(offset.x, 0.0f);
    // Ten seconds at 0.5 a second give 5. The wider tolerance here allows for stepping in whole
    // frames; the next check ties the offset closely to the clock itself.
    EXPECT_NEAR(offset.y, 5.0f, 0.01f);
    EXPECT_NEAR(offset.y, engine.time().time * 0.5f, 1e-5f);
    EXPECT_EQ(other->drawnMaterial()->GetTextureOffset("_MainTex"), glm::vec2(0.0f))
        << "only the object's own material moves";

    // At time scale 0 the game clock stands still, and since the offset follows that clock it must
    // stay exactly equal, not merely close.
    engine.SetTimeScale(0.0f);
    StepSeconds(2.0f);
    EXPECT_EQ(water->material().GetTextureOffset("_MainTex"), offset);
}

class EnvironmentTurn : public testing::EngineTest {
protected:
    void Build(int environment, bool followerReady) {
        engine.LoadSceneNow("Assembly", [&](Scene& scene) {
            auto* spline = scene.CreateRoot("Track")->AddComponent<Spline>();
            spline->SetControlPoints({{0, 0, 0}, {0, 0, 100}});
            track = spline;
            GameObject* assembly = scene.CreateRoot("Assembly");
            holder = assembly->AddChild("Body");
            GameObject* wheels = assembly->AddChild("Wheels");
            follower = wheels->AddComponent<SplineFollower>();
            if (followerReady) {
                follower->spline = spline;
            }
            turned = assembly->AddChild("Sign");
            turned->transform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
            turned->transform().SetLocalPosition({2.0f, 0.0f, 0.0f});
            rotate = assembly->AddComponent<RotateObjects>();
            rotate->ObjectsToRotate = {turned};
            rotate->environmentNumber = environment;
        });
    }
    Ref<Spline> track;
    Ref<GameObject> holder;
    Ref<GameObject> turned;
    Ref<SplineFollower> follower;
    Ref<RotateObjects> rotate;
};

TEST_F(EnvironmentTurn, Environment2TurnsTheObjectsHalfRoundUnderTheFirstChild) {
    Build(2, true);
    StepFrames(3);
    EXPECT_EQ(turned->parent(), holder.Get());
    EXPECT_EQ(turned->transform().localEulerAngles(), glm::vec3(0.0f, 210.0f, 0.0f));
    EXPECT_EQ(turned->transform().position(), glm::vec3(2.0f, 0.0f, 0.0f)) << "world place kept";
    // Build never fills this list, so its one entry shows that the component collected the
    // follower on Wheels by itself.
    EXPECT_EQ(rotate->m_SplineControllers.size(), 1u);
    // A second half turn in these frames would bring the sign from 210 back round to 30.
    StepFrames(3);
    EXPECT_EQ(turned->transform().localEulerAngles(), glm::vec3(0.0f, 210.0f, 0.0f)) << "once";
}

TEST_F(EnvironmentTurn, OtherEnvironmentsChangeNothing) {
    // Each pass loads the scene afresh and rebinds the Refs, so no state is carried from
    // environment 1 to 3.
    for (int environment : {1, 3}) {
        Build(environment, true);
        StepFrames(5);
        EXPECT_NE(turned->parent(), holder.Get()) << environment;
        EXPECT_EQ(turned->transform().localEulerAngles(), glm::vec3(0.0f, 30.0f, 0.0f));
    }
}

TEST_F(EnvironmentTurn, TheTurnWaitsUntilEveryFollowerIsReady) {
    Build(2, false);
    StepFrames(5);
    EXPECT_EQ(turned->transform().localEulerAngles().y, 30.0f);
    // Naming the spline is the only change made here, so the turn that follows can only have been
    // waiting for it.
    follower->spline = track.Get();
    StepFrames(2);
    EXPECT_EQ(turned->transform().localEulerAngles().y, 210.0f);
}

}  // namespace
}  // namespace cl
