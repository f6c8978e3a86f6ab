// What lies over what on the shipped first level: the slow-down warning keeps clear of the view
// ahead and of the other widgets, a pause screen covers the tip and its close button, nothing
// covers the route strip, and the game-over screen shows its reason without the quote marks the
// reason is stored in.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ShippedLevel.h"
#include "level_ui/LevelsUIManager.h"
#include "platform/ui/Ui.h"
#include "play/MonkeyWidgets.h"

namespace cl {
namespace {

using testing::ShippedLevel;

struct Box {
    glm::vec2 min, max;
    [[nodiscard]] bool Overlaps(const Box& o) const {
        return std::min(max.x, o.max.x) > std::max(min.x, o.min.x) &&
               std::min(max.y, o.max.y) > std::max(min.y, o.min.y);
    }
};

Box BoxOf(const GameObject& go) {
    const UiRect* r = go.GetComponent<UiRect>();
    EXPECT_NE(r, nullptr) << go.name();
    if (r == nullptr) {
        return {};
    }
    const glm::vec2 c = r->ScreenCentre();
    return {c - r->size * 0.5f, c + r->size * 0.5f};
}

// The first object of that name anywhere in the scene, depth first.
GameObject* Named(GameObject& go, std::string_view name) {
    if (go.name() == name) {
        return &go;
    }
    for (int i = 0; i < go.childCount(); ++i) {
        if (GameObject* found = Named(*go.GetChild(i), name)) {
            return found;
        }
    }
    return nullptr;
}

GameObject* Named(Scene& scene, std::string_view name) {
    for (int i = 0; i < scene.rootCount(); ++i) {
        if (GameObject* found = Named(*scene.GetRoot(i), name)) {
            return found;
        }
    }
    return nullptr;
}

bool Reachable(Engine& engine, std::string_view name) {
    const std::vector<play::ReachableWidget> widgets = play::ReachableWidgets(engine);
    return std::any_of(widgets.begin(), widgets.end(),
                       [&](const play::ReachableWidget& w) { return w.object->name() == name; });
}

TEST(LevelOverlays, TheSlowDownWarningCoversNeitherTheViewAheadNorAWidgetThenTheReasonIsUnquoted) {
    ShippedLevel level(1);
    level.StartDriving();
    ASSERT_TRUE(level.DriveUntil({.skipStop = true}, [&] {
        return level.ui()->SlowDownUI->activeInHierarchy();
    })) << "the warning comes up on the way to the first stop";
    const Box warning = BoxOf(*level.ui()->SlowDownUI);
    // The track ahead, and the stop on it, run to the horizon in the middle of the view.
    EXPECT_FALSE(warning.Overlaps({{450, 140}, {830, 720}}))
        << warning.min.x << "," << warning.min.y << " .. " << warning.max.x << "," << warning.max.y;
    Scene& scene = level.engine().ActiveScene();
    // Shown or not, each of these has its place; the warning may come up beside any of them.
    for (const char* name : {"Timer", "PauseButton", "CameraButton", "YourSpeedUI", "TurnAheadUI",
                             "OpenDoorButton", "CloseDoorButton", "SpeedBack", "BrakeButton",
                             "TurnBack", "StopDistanceUI", "StopAccuracyUI", "BoardingUI",
                             "NextStarUI", "DrivingHintUI", "RouteUI", "Tip1", "Tip2", "Tip3"}) {
        const GameObject* other = Named(scene, name);
        ASSERT_NE(other, nullptr) << name;
        EXPECT_FALSE(warning.Overlaps(BoxOf(*other))) << "the warning covers " << name;
    }
    // The text fits its banner.
    const GameObject* text = level.ui()->SlowDownUI->GetChild(1);
    ASSERT_NE(text, nullptr);
    const Text* label = text->GetComponent<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "SLOW DOWN - STOP AHEAD");
    EXPECT_LE(0.6f * label->fontSize * float(label->text.size()), warning.max.x - warning.min.x);

    ASSERT_TRUE(level.DriveUntil({.skipStop = true},
                                 [&] { return level.Showing(ScreenName::GameOverScreen); }));
    const Text* reason = level.ui()->GameOverText->GetComponent<Text>();
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->text, "YOU DID NOT STOP AT THE BUS STOP");
    EXPECT_EQ(level.ui()->GameOverReason(), "\"YOU DID NOT STOP AT THE BUS STOP\"");
}

TEST(LevelOverlays, APauseScreenCoversTheTipAndItsCloseButton) {
    ShippedLevel level(1);
    level.StartDriving();
    level.Frames(2);
    const GameObject* tips = Named(level.engine().ActiveScene(), "LoadingScreenUI");
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(tips->activeSelf()) << "a tip shows as the drive starts";
    EXPECT_TRUE(Reachable(level.engine(), "CloseTip"));

    ASSERT_TRUE(level.Click("PauseButton"));
    level.Frames(2);
    ASSERT_TRUE(level.Showing(ScreenName::PauseScreen));
    EXPECT_FALSE(Reachable(level.engine(), "CloseTip"))
        << "the tip's x is pressed through the pause";
    EXPECT_TRUE(Reachable(level.engine(), "ResumeButton"));

    ASSERT_TRUE(level.Click("ResumeButton"));
    level.Frames(2);
    EXPECT_TRUE(Reachable(level.engine(), "CloseTip")) << "the tip is back in play after the pause";
}

// The route strip is never covered: not by a tip as the drive starts, nor by another widget of
// the level, nor by the objective card and the window's controls card beside it (the strip waits
// until they are gone), and it leaves the top centre open to the sky.
TEST(LevelOverlays, NothingCoversTheRouteStrip) {
    ShippedLevel level(1);
    const GameObject* strip0 = Named(level.engine().ActiveScene(), "RouteUI");
    ASSERT_NE(strip0, nullptr);
    EXPECT_FALSE(strip0->activeInHierarchy()) << "not under the objective and controls cards";
    level.StartDriving();
    level.Frames(2);
    Scene& scene = level.engine().ActiveScene();
    const GameObject* route = Named(scene, "RouteUI");
    ASSERT_NE(route, nullptr);
    ASSERT_TRUE(route->activeInHierarchy());
    ASSERT_TRUE(Named(scene, "LoadingScreenUI")->activeSelf()) << "a tip shows as the drive starts";
    const Box strip = BoxOf(*route);
    for (const char* name : {"Timer", "PauseButton", "CameraButton", "YourSpeedUI", "TurnAheadUI",
                             "SlowDownUI", "StopDistanceUI", "StopAccuracyUI", "BoardingUI",
                             "NextStarUI", "DrivingHintUI", "Tip1", "Tip2", "Tip3"}) {
        const GameObject* other = Named(scene, name);
        ASSERT_NE(other, nullptr) << name;
        EXPECT_FALSE(strip.Overlaps(BoxOf(*other))) << name << " covers the route strip";
    }
    EXPECT_LT(strip.max.x, 640.0f) << "the top centre stays open to the sky";
}

}  // namespace
}  // namespace cl
