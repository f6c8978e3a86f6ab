/*
 * Checks how a renderer picks between a material shared with others and a copy of its own. Asking
 * for material() makes the copy, and from then on drawnMaterial() answers with it. Writes to the
 * copy stay with that renderer, while writes to the shared material show through renderers that
 * have made no copy. SetSharedMaterial() throws the copy away, so the order of these calls decides
 * what is drawn.
 */
#include "platform/render/Renderer.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

using RendererTest = testing::EngineTest;

TEST_F(RendererTest, OwnMaterialIsCopiedOnceAndLeavesTheSharedOneAlone) {
    const MaterialPtr bodywork = MakeMaterial("Bodywork", "livery0", {0.2f, 0.4f, 0.6f, 1.0f});
    bodywork->SetTextureOffset("_MainTex", {0.5f, 0.0f});
    auto* cab = engine.CreateObject("Cab")->AddComponent<Renderer>();
    auto* coach = engine.CreateObject("Coach")->AddComponent<Renderer>();
    cab->sharedMaterial = bodywork;
    coach->sharedMaterial = bodywork;

    // Held by reference, so the address checks below can tell the same copy from a fresh one with
    // equal values.
    Material& own = cab->material();
    EXPECT_NE(&own, bodywork.get());
    EXPECT_EQ(own.mainTexture, "livery0") << "the copy starts as the shared material";
    EXPECT_EQ(own.color, bodywork->color);
    EXPECT_EQ(own.GetTextureOffset("_MainTex"), glm::vec2(0.5f, 0.0f));

    own.mainTexture = "water";
    own.SetTextureOffset("_MainTex", {0.0f, 3.0f});
    EXPECT_EQ(&cab->material(), &own) << "copied only the first time";
    EXPECT_EQ(cab->material().mainTexture, "water");
    EXPECT_EQ(cab->drawnMaterial(), &own);

    // The shared material and the other renderer are untouched.
    EXPECT_EQ(bodywork->mainTexture, "livery0");
    EXPECT_EQ(bodywork->GetTextureOffset("_MainTex"), glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(coach->drawnMaterial(), bodywork.get());
    EXPECT_EQ(cab->sharedMaterial, bodywork);

    // A change to the shared material reaches every renderer still drawing it.
    bodywork->mainTexture = "livery2";
    EXPECT_EQ(coach->drawnMaterial()->mainTexture, "livery2");
    EXPECT_EQ(cab->drawnMaterial()->mainTexture, "water");
}

TEST_F(RendererTest, SetSharedMaterialDropsTheOwnCopy) {
    auto* r = engine.CreateObject("Sign")->AddComponent<Renderer>();
    // With neither a shared nor an own material the answer is null, so callers must check it.
    EXPECT_EQ(r->drawnMaterial(), nullptr);
    r->material().color = {1, 0, 0, 1};  // an own material even without a shared one
    ASSERT_NE(r->drawnMaterial(), nullptr);
    EXPECT_EQ(r->drawnMaterial()->color, glm::vec4(1, 0, 0, 1));

    const MaterialPtr sky = MakeMaterial("Sky");
    r->SetSharedMaterial(sky);
    EXPECT_EQ(r->drawnMaterial(), sky.get());
    // Compares addresses, because the new copy has the same values as sky.
    EXPECT_NE(&r->material(), sky.get()) << "asking again copies the new shared material";
    EXPECT_EQ(sky->color, glm::vec4(1.0f));
}

}  // namespace
}  // namespace cl
