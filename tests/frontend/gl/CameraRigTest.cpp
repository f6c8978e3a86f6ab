#include "gl/CameraRig.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/camera/VehicleCamera.h"
#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

class CameraRigTest : public testing::EngineTest {
protected:
    void SetUp() override {
        engine.LoadSceneNow("c", [&](Scene& s) {
            train = s.CreateRoot("Train");
            train->transform().SetPosition({10, 0, 50});
            train->transform().SetEulerAngles({0, 90, 0});  // facing +x
            GameObject* cam = s.CreateRoot("Main Camera");
            camera = cam->AddComponent<Camera>();
            rig = cam->AddComponent<VehicleCamera>();
            rig->target = train;
            rig->distance = 14;
            rig->height = 5;
        });
    }
    GameObject* train = nullptr;
    Camera* camera = nullptr;
    VehicleCamera* rig = nullptr;
    CameraRig view;
};

TEST_F(CameraRigTest, SitsBehindAndAboveTheTargetAlongItsFacingAndLooksAtIt) {
    view.Advance(camera, 1.0f / 60.0f);
    const View& v = view.view();
    EXPECT_NEAR(v.eye.x, 10 - 14, 1e-3);
    EXPECT_NEAR(v.eye.y, 5, 1e-3);
    EXPECT_NEAR(v.eye.z, 50, 1e-3);
    // Looking forward and down at the target.
    EXPECT_GT(v.forward.x, 0.9f);
    EXPECT_LT(v.forward.y, 0.0f);
    // In the left-handed world +x of a train facing +z is on its right: the view must agree.
    train->transform().SetEulerAngles({0, 0, 0});
    for (int i = 0; i < 600; ++i) {
        view.Advance(camera, 1.0f / 60.0f);
    }
    const glm::vec4 right =
        view.view().ViewMatrix() * glm::vec4(train->transform().position() + glm::vec3(5, 0, 0), 1);
    EXPECT_GT(right.x, 0.0f) << "the scene would be mirrored";
}

// Looking down at the train, what the camera looks at sits at the screen's centre and an upright
// pole off to the side projects to one screen column from foot to top: nothing leans.
TEST_F(CameraRigTest, UprightThingsStayUprightWhenTheCameraLooksDown) {
    for (int i = 0; i < 600; ++i) {
        view.Advance(camera, 1.0f / 60.0f);
    }
    const View& v = view.view();
    ASSERT_LT(v.forward.y, -0.1f) << "the shot looks down";
    const glm::mat4 viewProj = v.Projection(16.0f / 9.0f) * v.ViewMatrix();
    auto screen = [&](glm::vec3 p) {
        const glm::vec4 c = viewProj * glm::vec4(p, 1.0f);
        return glm::vec2(c.x / c.w, c.y / c.w);
    };
    const glm::vec2 centre = screen(v.eye + v.forward * 20.0f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
    const glm::vec3 foot = train->transform().position() + glm::vec3(15, 0, 25);
    const glm::vec2 low = screen(foot), high = screen(foot + glm::vec3(0, 20, 0));
    ASSERT_GT(std::fabs(low.x), 0.2f) << "the pole stands off to the side";
    EXPECT_NEAR(low.x, high.x, 1e-4f) << "the pole leans";
    EXPECT_GT(high.y, low.y);
}

TEST_F(CameraRigTest, EasesAfterAMovingTargetButCutsToAJump) {
    view.Advance(camera, 1.0f / 60.0f);
    train->transform().SetPosition({12, 0, 50});  // two units ahead
    view.Advance(camera, 1.0f / 60.0f);
    const float eased = view.view().eye.x;
    EXPECT_GT(eased, -4.0f);
    EXPECT_LT(eased, -2.0f) << "a small move is followed, not jumped to";
    for (int i = 0; i < 300; ++i) {
        view.Advance(camera, 1.0f / 60.0f);
    }
    EXPECT_NEAR(view.view().eye.x, -2.0f, 1e-3);
    train->transform().SetPosition({500, 0, 50});  // the next step's start, far away
    view.Advance(camera, 1.0f / 60.0f);
    EXPECT_NEAR(view.view().eye.x, 500 - 14, 1e-3);
}

TEST_F(CameraRigTest, WithoutATargetTheCameraObjectIsTheEye) {
    rig->target = nullptr;
    camera->transform().SetPosition({1, 2, 3});
    camera->transform().SetEulerAngles({0, 180, 0});
    camera->fieldOfView = 45;
    view.Advance(camera, 1.0f / 60.0f);
    EXPECT_EQ(view.view().eye, glm::vec3(1, 2, 3));
    EXPECT_NEAR(view.view().forward.z, -1.0f, 1e-5);
    EXPECT_FLOAT_EQ(view.view().fieldOfView, 45.0f);
    view.Advance(nullptr, 1.0f / 60.0f);
    EXPECT_EQ(view.view().eye, View{}.eye) << "no camera: the default view";
}

}  // namespace
}  // namespace cl::frontend
