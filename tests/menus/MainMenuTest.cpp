/*
 * Checks the main menu's panels, links and stored flags, and then the loading screen that leads
 * into a level. The main menu tests call the controller that a build hook picks out of each newly
 * built scene, and read panels, preferences, opened links or the quit request. The loading tests
 * step a counted number of frames instead, because what matters there is the frame in which the
 * banner goes, the load begins and the next scene takes over.
 */
#include <gtest/gtest.h>

#include "content/SceneBuilders.h"
#include "menus/LoadingController.h"
#include "menus/MainMenuController.h"
#include "platform/anim/Animator.h"
#include "platform/links/Links.h"
#include "run/GameLinks.h"
#include "run/PrefKeys.h"
#include "support/GameScenes.h"

namespace cl {
namespace {

class MainMenuTest : public testing::MenuTest {
protected:
    MainMenuTest() {
        // Refreshes the reference at every build of the main menu, so a test that loads it
        // repeatedly does not keep the controller of an earlier build.
        onSceneBuilt = [this](int buildIndex, Scene& s) {
            if (buildIndex == kMainMenu) {
                controller = testing::FindInScene<MainMenuController>(s);
            }
        };
        AddRunState();
    }

    Ref<MainMenuController> controller;
};

TEST_F(MainMenuTest, FirstFrameShowsOnlyTheMainPanel) {
    LoadAndSettle(kMainMenu);
    EXPECT_TRUE(controller->main_menu->activeSelf());
    EXPECT_FALSE(controller->SettingScreen->activeSelf());
    EXPECT_FALSE(controller->ExitScreen->activeSelf());
}

TEST_F(MainMenuTest, OpenWorldModeIsRecordedAtExactlyTenOpenLevels) {
    // One store for the whole table: the cases that store nothing come first.
    const struct {
        int levelsUnlocked;
        bool stored;
    } cases[] = {{9, false}, {11, false}, {10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelsUnlocked);
        prefs().SetInt(PrefKeys::LevelsUnlocked, c.levelsUnlocked);
        LoadAndSettle(kMainMenu);
        // Equality, not a minimum: 11 leaves the key absent just as 9 does. HasKey is used because
        // a plain read could not tell a missing key from a stored 0.
        EXPECT_EQ(prefs().HasKey(PrefKeys::hasOpenWorldMode), c.stored);
        if (c.stored) {
            EXPECT_EQ(prefs().GetInt(PrefKeys::hasOpenWorldMode), 1);
        }
        // Leaves the main menu, so the next case builds it afresh with the new count.
        LoadAndSettle(kStartUp);
    }
}

TEST_F(MainMenuTest, OptionsButtonTogglesTheAnimatorStartingWithFalse) {
    LoadAndSettle(kMainMenu);
    auto* animator = controller->OptionsPanel->GetComponent<Animator>();
    controller->ShowOptionsPanel();
    // The first press writes false; the parameter's presence shows that it was written at all.
    EXPECT_TRUE(animator->HasParameter("ShouldOpen"));
    EXPECT_FALSE(animator->GetBool("ShouldOpen"));
    controller->ShowOptionsPanel();
    EXPECT_TRUE(animator->GetBool("ShouldOpen"));
    EXPECT_EQ(CountExact("here"), 2);
}

TEST_F(MainMenuTest, SettingsAndExitConfirmation) {
    LoadAndSettle(kMainMenu);
    // The argument works in reverse: false opens the settings panel and true closes it.
    controller->Settings(false);
    EXPECT_TRUE(controller->SettingScreen->activeSelf());
    controller->Settings(true);
    EXPECT_FALSE(controller->SettingScreen->activeSelf());

    controller->Exit();
    EXPECT_FALSE(controller->main_menu->activeSelf());
    EXPECT_TRUE(controller->ExitScreen->activeSelf());
    controller->DontExit();
    EXPECT_TRUE(controller->main_menu->activeSelf());
    EXPECT_FALSE(controller->ExitScreen->activeSelf());
    EXPECT_FALSE(engine.quitRequested());
    controller->Exit();
    controller->DoExit();
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(MainMenuTest, PlayMovesToTheNextBuildIndex) {
    LoadAndSettle(kMainMenu);
    controller->Play();
    StepFrames(2);
    EXPECT_EQ(activeIndex(), kMainMenu + 1);
}

TEST_F(MainMenuTest, LinksOpenTheirPagesAndRatingIsRecorded) {
    LoadAndSettle(kMainMenu);
    controller->Game1();
    controller->Game2();
    controller->Game3();
    controller->MoreAppsYes();
    EXPECT_FALSE(prefs().HasKey(PrefKeys::RateUs));
    controller->RateUs();
    EXPECT_EQ(prefs().GetInt(PrefKeys::RateUs), 1);

    const auto& links = GameLinks::Configured();
    // The whole list of opened links is compared, so the order is that of the calls above. The
    // first three come from the game's configuration, the last two from the ad service's script.
    const std::vector<std::string> expected = {links.game1, links.game2, links.game3,
                                               ads().script.moreGamesLink, ads().script.rateUsLink};
    EXPECT_EQ(engine.System<LinkSystem>().opened(), expected);
}

// The loading scene sits right before the level scene and always loads the following build
// index, in the background, after hiding the banner.
class LoadingTest : public testing::MenuTest {
protected:
    LoadingTest() { AddRunState(); }
};

TEST_F(LoadingTest, LoadsTheNextBuildIndexWhateverCameBefore) {
    for (int before : {kLevelSelection, kVehicleSelection, kLevel, kMainMenu}) {
        SCOPED_TRACE(before);
        LoadAndSettle(before);
        // The count runs on through the whole loop, so each pass compares with its own starting
        // value.
        const int hidesBefore = ads().CountCalls("hide-banner");
        // Loaded without settling, which could step past the loading scene before it is looked at.
        ASSERT_TRUE(engine.LoadScene(kLoading));
        StepFrames(1);  // the loading scene's first frame: banner hidden, background load begun
        ASSERT_EQ(activeIndex(), kLoading);
        EXPECT_EQ(ads().CountCalls("hide-banner"), hidesBefore + 1);
        StepFrames(1);
        EXPECT_EQ(activeIndex(), kLoading) << "a background load takes more than a frame";
        StepFrames(3);
        EXPECT_EQ(activeIndex(), kLevel);
    }
}

TEST_F(LoadingTest, LastSceneInTheListLeavesTheLoadingSceneUp) {
    // A loading scene placed last has nothing to load: the engine logs it and the wheel spins on.
    const int last =
        engine.AddScene("LateLoading", [this](Scene& s) { content::BuildLoading(s, content); });
    LoadAndSettle(last);
    StepFrames(5);
    EXPECT_EQ(activeIndex(), last);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "build index " + std::to_string(last + 1)));
}

TEST_F(LoadingTest, WheelTurnsByItsSpeedEachFrameWhateverTheFrameTime) {
    GameObject* own = engine.CreateObject("Wheel");
    own->AddComponent<LoadingWheel>();
    GameObject* spinner = engine.CreateObject("Spinner");
    GameObject* other = engine.CreateObject("Other");
    auto* driven = other->AddComponent<LoadingWheel>();
    // This wheel turns another object by 5 a frame: three frames give 15, though one of them is
    // six times as long, and its own object stays still.
    driven->loadingWheel = spinner;
    driven->speed = 5.0f;

    StepFrames(1);  // Start
    const float ownStart = own->transform().localEulerAngles().z;
    const float spinnerStart = spinner->transform().localEulerAngles().z;
    StepFrames(2, 1.0f / 60.0f);
    StepFrames(1, 0.1f);
    // The default speed is -2 a frame, which makes -6 over the three measured frames.
    EXPECT_FLOAT_EQ(own->transform().localEulerAngles().z - ownStart, -6.0f);
    EXPECT_FLOAT_EQ(spinner->transform().localEulerAngles().z - spinnerStart, 15.0f);
    EXPECT_FLOAT_EQ(other->transform().localEulerAngles().z, 0.0f);
    // A wheel given no target turns the object it sits on.
    EXPECT_TRUE(own->GetComponent<LoadingWheel>()->loadingWheel == own);
}

}  // namespace
}  // namespace cl
