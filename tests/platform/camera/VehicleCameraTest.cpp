/*
 * Checks which object a camera aims at when its view is changed for a vehicle. The fixture makes a
 * camera and a train, and tests hang view configurations with look-at points below the train. A
 * test sets the camera's index and mode, calls ChangeCameraView and reads back target, index and
 * mode without stepping a frame. The mode starts as something other than Fixed wherever it is
 * checked, so the check proves that the call changed it.
 */
#include <climits>
#include <string>
#include <vector>

#include "platform/camera/VehicleCamera.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

// The members are public because one test reaches them from lambdas through a VehicleCameraTest
// reference. Protected members could not be used that way from the class that TEST_F derives.
class VehicleCameraTest : public testing::EngineTest {
public:
    VehicleCameraTest() {
        camera = engine.CreateObject("Main Camera")->AddComponent<VehicleCamera>();
        train = engine.CreateObject("Train");
    }
    // A view configuration on a child of the train, with n look-at points under it.
    VehicleViewConfig* AddViews(int n, GameObject* holder = nullptr) {
        // The default child is called "Views", the name by which a later test finds it to switch
        // it off.
        holder = holder ? holder : train->AddChild("Views");
        auto* config = holder->AddComponent<VehicleViewConfig>();
        for (int i = 0; i < n; ++i) {
            // Points are appended, never cleared here. points[i] matches look-at point i only
            // while a single configuration has been added since the list was last emptied.
            points.push_back(holder->AddChild("LookAt" + std::to_string(i)));
            config->lookAtPoints.emplace_back(points.back());
        }
        return config;
    }

    VehicleCamera* camera = nullptr;
    GameObject* train = nullptr;
    std::vector<GameObject*> points;
};

TEST_F(VehicleCameraTest, ChangeCameraViewMovesOnToTheNextLookAtPoint) {
    struct Case {
        // The expected index is (index + 1) modulo count, taken into 0..count-1. For {3, 7} that
        // is 8 mod 3 = 2, and for {3, -4} it is -3 mod 3 = 0. With INT_MAX the sum does not fit an
        // int, yet the answer must still be 0, since 2147483648 is even.
        int count, index, expected;
    };
    const Case cases[] = {
        {4, 2, 3},   // the next one
        {4, 3, 0},   // wraps round
        {4, -1, 0},  // the level start decrements before changing, so -1 takes the first
        {4, 0, 1},  {1, 0, 0},       {3, 7, 2},  // a scene value past the end still lands in range
        {3, -4, 0}, {2, INT_MAX, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << " of " << c.count);
        // Restarts the numbering so that points[expected] refers to this case's points.
        points.clear();
        GameObject* views = train->AddChild("Views");
        AddViews(c.count, views);
        camera->viewIndex = c.index;
        camera->mode = CameraMode::Free;
        camera->ChangeCameraView(train);
        EXPECT_EQ(camera->viewIndex, c.expected);
        EXPECT_EQ(camera->target.Get(), points[size_t(c.expected)]);
        EXPECT_EQ(camera->mode, CameraMode::Fixed);
        // The train keeps the views of each case, and a search that met an earlier one would use
        // the wrong number of points.
        views->SetActive(false);  // out of the way of the next case
    }
}

TEST_F(VehicleCameraTest, ChangeCameraViewCyclesThroughEveryPoint) {
    AddViews(3);
    // Starting from -1, six calls give the indices 0, 1, 2, 0, 1, 2.
    camera->viewIndex = -1;
    std::vector<GameObject*> seen;
    for (int i = 0; i < 6; ++i) {
        camera->ChangeCameraView(train);
        seen.push_back(camera->target.Get());
    }
    EXPECT_EQ(seen, (std::vector<GameObject*>{points[0], points[1], points[2], points[0], points[1],
                                              points[2]}));
}

TEST_F(VehicleCameraTest, FindsTheConfigurationDeepAmongActiveChildren) {
    // The configuration sits two levels below the train, so looking at direct children alone would
    // miss it.
    GameObject* deep = train->AddChild("Body")->AddChild("Cab");
    AddViews(2, deep);
    camera->viewIndex = 0;
    camera->ChangeCameraView(train);
    EXPECT_EQ(camera->target.Get(), points[1]);
}

TEST_F(VehicleCameraTest, WithoutAnActiveConfigurationTheCameraFramesTheVehicle) {
    struct Case {
        const char* what;
        void (*arrange)(VehicleCameraTest&);
    };
    const Case cases[] = {
        {"no configuration", [](VehicleCameraTest&) {}},
        {"configuration on an inactive child",
         [](VehicleCameraTest& t) {
             t.AddViews(3);
             t.train->FindChild("Views")->SetActive(false);
         }},
    };
    // The cases share one train and what they add stays there, so the case without a configuration
    // has to come first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(*this);
        camera->viewIndex = 1;
        camera->mode = CameraMode::Orbit;
        camera->ChangeCameraView(train);
        EXPECT_EQ(camera->target.Get(), train);
        EXPECT_EQ(camera->viewIndex, 1) << "the index is kept for when views come back";
        EXPECT_EQ(camera->mode, CameraMode::Fixed);
    }
}

TEST_F(VehicleCameraTest, ConfigurationWithoutLookAtPointsFramesTheVehicleAndWarns) {
    // With no points there is no range to wrap the index into, so it keeps its value and the
    // vehicle itself becomes the target.
    AddViews(0);
    camera->viewIndex = 0;
    camera->mode = CameraMode::Free;
    camera->ChangeCameraView(train);
    EXPECT_EQ(camera->target.Get(), train);
    EXPECT_EQ(camera->viewIndex, 0);
    EXPECT_EQ(camera->mode, CameraMode::Fixed);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Train' has no look-at points"));
}

TEST_F(VehicleCameraTest, NoVehicleKeepsTheTargetAndSaysSo) {
    GameObject* platform = engine.CreateObject("Platform");
    // A target set beforehand shows that a null vehicle leaves it in place, although the mode
    // still changes to Fixed.
    camera->target = platform;
    camera->mode = CameraMode::Free;
    camera->ChangeCameraView(nullptr);
    EXPECT_EQ(camera->target.Get(), platform);
    EXPECT_EQ(camera->mode, CameraMode::Fixed);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ChangeCameraView: no vehicle"));
}

}  // namespace
}  // namespace cl
