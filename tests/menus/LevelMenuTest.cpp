#include <gtest/gtest.h>

#include "ads/PluginsInitialization.h"
#include "ads/RewardedVideoHandler.h"
#include "menus/LevelMenuController.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"
#include "support/GameScenes.h"

namespace cl {
namespace {

// The values are child positions inside a level's item, used directly by GetChild, so they have to
// follow the order in which the item's children are built.
enum Part { kButton = 0, kSelected = 1, kLock = 2, kBadge = 3 };

// The level selection scene on content of 14 levels (so the video's limit of twelve shows): each
// item with its button, selected look, lock and video badge.
class LevelMenuTest : public testing::MenuTest {
protected:
    // Two more than the limit: with 12 levels open the badge is on 13 and a lock on 14, so both
    // lists still have something to check.
    static constexpr int kItems = 14;

    LevelMenuTest() {
        // A copy first: assign must not be given an element of the vector it refills (libc++
        // frees the old elements before copying from it).
        const auto first = content.levels.front();
        content.levels.assign(kItems, first);
        onSceneBuilt = [this](int buildIndex, Scene& s) {
            if (buildIndex != kLevelSelection) {
                return;
            }
            controller = testing::FindInScene<LevelMenuController>(s);
            builtStripPosition = controller->Content->transform().localPosition();
            if (damageSecondItem) {
                // The second item keeps its button alone: no look, lock or badge.
                GameObject* item = controller->Content->GetChild(1);
                while (item->childCount() > 1) {
                    item->GetChild(1)->SetParent(nullptr);
                }
            }
        };
        AddRunState();
    }

    // Levels count from 1 and children from 0: level 5 is child 4. activeSelf reads the part's own
    // switch, whatever its parents are set to.
    [[nodiscard]] bool PartOn(int level, Part part) const {
        return controller->Content->GetChild(level - 1)->GetChild(part)->activeSelf();
    }
    [[nodiscard]] std::vector<int> LevelsWith(Part part) const {
        std::vector<int> levels;
        for (int level = 1; level <= kItems; ++level) {
            if (PartOn(level, part)) {
                levels.push_back(level);
            }
        }
        return levels;
    }
    // Both ends are included, so Range(14, 14) holds one level; with from above to the list is
    // empty.
    [[nodiscard]] static std::vector<int> Range(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) {
            v.push_back(i);
        }
        return v;
    }
    [[nodiscard]] glm::vec3 stripPosition() const {
        return controller->Content->transform().localPosition();
    }
    [[nodiscard]] int currentLevel() const { return SceneController::instance->currentLevel; }
    [[nodiscard]] bool playShown() const { return controller->SelectLevelButton->activeSelf(); }
    [[nodiscard]] bool panelShown() const {
        return controller->VideoNotAvailableScreen->activeSelf();
    }

    // Requests a video from the badge and lets the service play it out.
    void WatchToTheEnd() {
        controller->WatchVideo();
        // Half a second past the video's length leaves room for the completion to arrive.
        StepSeconds(ads().script.videoSeconds + 0.5f);
    }

    Ref<LevelMenuController> controller;
    glm::vec3 builtStripPosition{0.0f};
    bool damageSecondItem = false;
};

TEST_F(LevelMenuTest, FirstStartOpensLevelOneWithTheBadgeOnLevelTwo) {
    LoadAndSettle(kLevelSelection);

    EXPECT_EQ(prefs().GetInt(PrefKeys::LevelsUnlocked), 1);
    EXPECT_TRUE(log.Contains("LevelsUnlocked: 1"));
    EXPECT_EQ(controller->Levels.size(), size_t(kItems));
    EXPECT_EQ(currentLevel(), 1);
    EXPECT_EQ(LevelsWith(kSelected), std::vector<int>{1});
    EXPECT_EQ(LevelsWith(kButton), Range(2, kItems));
    EXPECT_EQ(LevelsWith(kBadge), std::vector<int>{2});
    EXPECT_EQ(LevelsWith(kLock), Range(3, kItems));
    EXPECT_TRUE(playShown());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(stripPosition(), glm::vec3(0.0f, builtStripPosition.y, builtStripPosition.z));
}

TEST_F(LevelMenuTest, StoredLevelsAreOpenAndTheHighestStartsSelected) {
    prefs().SetInt(PrefKeys::LevelsUnlocked, 4);
    LoadAndSettle(kLevelSelection);
    EXPECT_EQ(currentLevel(), 4);
    EXPECT_EQ(LevelsWith(kSelected), std::vector<int>{4});
    EXPECT_EQ(LevelsWith(kBadge), std::vector<int>{5});
    EXPECT_EQ(LevelsWith(kLock), Range(6, kItems));
    // The strip moves 450 to the left for each level after the first: (4 - 1) * 450 = 1350.
    EXPECT_FLOAT_EQ(stripPosition().x, -1350.0f);
}

TEST_F(LevelMenuTest, LockedLevelCanBeSelectedButNotPlayed) {
    LoadAndSettle(kLevelSelection);
    controller->SelectLevel(5);
    EXPECT_TRUE(log.Contains("level5"));
    EXPECT_EQ(LevelsWith(kSelected), std::vector<int>{5});
    EXPECT_FALSE(PartOn(5, kButton));
    EXPECT_TRUE(PartOn(5, kLock));
    EXPECT_EQ(currentLevel(), 5);
    EXPECT_FALSE(playShown());
    EXPECT_FLOAT_EQ(stripPosition().x, 0.0f) << "selecting does not scroll";

    controller->SelectLevel(1);
    EXPECT_TRUE(playShown());
    EXPECT_EQ(currentLevel(), 1);
}

TEST_F(LevelMenuTest, EveryLevelOpenShowsNoBadge) {
    prefs().SetInt(PrefKeys::LevelsUnlocked, kItems);
    LoadAndSettle(kLevelSelection);
    EXPECT_TRUE(LevelsWith(kBadge).empty());
    EXPECT_TRUE(LevelsWith(kLock).empty());
}

TEST_F(LevelMenuTest, FinishedVideoOpensOneMoreLevelUpToTwelve) {
    // At 11 the video opens the last level it may; at 12 it still plays, but the count stays.
    const struct {
        int open;
        int stored;
    } cases[] = {{5, 6}, {11, 12}, {12, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        prefs().SetInt(PrefKeys::LevelsUnlocked, c.open);
        LoadAndSettle(kLevelSelection);
        // The flag is static and outlives a scene, so the ads are initialised in the first case
        // only.
        if (!PluginsInitialization::isPluginInitialized) {
            InitialiseAds();
        }
        WatchToTheEnd();

        EXPECT_EQ(prefs().GetInt(PrefKeys::LevelsUnlocked), c.stored);
        EXPECT_EQ(currentLevel(), c.stored);
        EXPECT_EQ(LevelsWith(kSelected), std::vector<int>{c.stored});
        EXPECT_FLOAT_EQ(stripPosition().x, -450.0f * float(c.stored - 1));
        EXPECT_EQ(LevelsWith(kBadge), std::vector<int>{c.stored + 1});
        EXPECT_EQ(LevelsWith(kLock), Range(c.stored + 2, kItems));
        EXPECT_TRUE(playShown());
        LoadAndSettle(kMainMenu);
    }
    EXPECT_EQ(ads().CountCalls("show-video"), 3);
    for (const auto& call : ads().calls()) {
        if (call.what == "show-video") {
            EXPECT_EQ(call.placeholder, 2);
        }
    }
}

TEST_F(LevelMenuTest, TwoCompletionsForOneVideoOpenOneLevel) {
    prefs().SetInt(PrefKeys::LevelsUnlocked, 5);
    InitialiseAds();
    // The service reports the end twice. The first report sets the reward flag and is paid, 5 to
    // 6; the second finds the flag set and is dropped.
    ads().script.video = AdScript::Video::Twice;
    LoadAndSettle(kLevelSelection);
    WatchToTheEnd();
    EXPECT_EQ(prefs().GetInt(PrefKeys::LevelsUnlocked), 6);
    EXPECT_EQ(log.Count("opening one more level"), 1);

    // The next request clears the flag again, so the next video is paid.
    WatchToTheEnd();
    EXPECT_EQ(prefs().GetInt(PrefKeys::LevelsUnlocked), 7);
}

TEST_F(LevelMenuTest, CreatedAfterInitialisationPreloadsItsVideo) {
    InitialiseAds();
    LoadAndSettle(kLevelSelection);
    ASSERT_EQ(ads().CountCalls("load-video"), 1);
    EXPECT_EQ(ads().calls().back().placeholder, 2);
}

TEST_F(LevelMenuTest, MissingAdObjectShowsTheNotAvailablePanelOnly) {
    InitialiseAds();
    ads().script.instanceExists = false;
    LoadAndSettle(kLevelSelection);
    // Set beforehand so that a cleared flag would show: without the ad object the request ends
    // before it touches the flag.
    PluginsInitialization::isRewarded = true;
    controller->WatchVideo();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(ads().CountCalls("show-video"), 0);
    EXPECT_TRUE(PluginsInitialization::isRewarded) << "the flag is left alone";

    controller->CloseVideoNotAvailableScreen();
    EXPECT_FALSE(panelShown());
}

TEST_F(LevelMenuTest, UninitialisedBadgeTapRequestsNothing) {
    LoadAndSettle(kLevelSelection);
    // Starts from a set flag to show that the request clears it even though no video can follow.
    PluginsInitialization::isRewarded = true;
    controller->WatchVideo();
    StepSeconds(4.0f);
    EXPECT_EQ(ads().CountCalls("show-video"), 0);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(PluginsInitialization::isRewarded) << "every request clears the flag";
    EXPECT_EQ(prefs().GetInt(PrefKeys::LevelsUnlocked), 1);
}

TEST_F(LevelMenuTest, CompletionPaysOnlyAnEnabledScreenThatAskedForTheVideo) {
    LoadAndSettle(kLevelSelection);
    controller->gameObject().SetActive(false);
    ads().onRewardedVideoCompleted.Invoke();
    EXPECT_EQ(prefs().GetInt(PrefKeys::LevelsUnlocked), 1);

    // Enabled, but the video was another screen's (or nobody's): used up, nothing paid.
    controller->gameObject().SetActive(true);
    PluginsInitialization::isRewarded = false;
    RewardedVideoHandler::Instance().RequestedBy(0);
    ads().onRewardedVideoCompleted.Invoke();
    EXPECT_EQ(prefs().GetInt(PrefKeys::LevelsUnlocked), 1);
    EXPECT_TRUE(PluginsInitialization::isRewarded);

    // Its own video is paid.
    InitialiseAds();
    controller->WatchVideo();
    EXPECT_FALSE(PluginsInitialization::isRewarded);
    ads().onRewardedVideoCompleted.Invoke();
    EXPECT_EQ(prefs().GetInt(PrefKeys::LevelsUnlocked), 2);
    EXPECT_TRUE(PluginsInitialization::isRewarded);
}

TEST_F(LevelMenuTest, SecondNetworkGrantsWithoutTheFlagAndRefusesWithThePanel) {
    LoadAndSettle(kLevelSelection);
    PluginsInitialization::isRewarded = true;
    // This network's completion does not look at the flag: with it set, two calls still grant two
    // levels, 1 to 2 to 3.
    controller->OnNetworkRewardedVideoComplete();
    EXPECT_EQ(prefs().GetInt(PrefKeys::LevelsUnlocked), 2);
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    controller->OnNetworkRewardedVideoComplete();
    EXPECT_EQ(prefs().GetInt(PrefKeys::LevelsUnlocked), 3);

    controller->OnNetworkRewardedVideoFailedToShow();
    EXPECT_TRUE(panelShown());
}

TEST_F(LevelMenuTest, PlayGoesOnAndBackGoesToTheMainMenu) {
    LoadAndSettle(kLevelSelection);
    controller->NextScene();
    StepFrames(2);
    EXPECT_EQ(activeIndex(), kLevelSelection + 1);

    LoadAndSettle(kLevelSelection);
    controller->PreviousScene();
    StepFrames(2);
    EXPECT_EQ(activeIndex(), kMainMenu);
}

TEST_F(LevelMenuTest, SetTimeWritesMinutesAndTwoDigitSeconds) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "0:00"},   {7, "0:07"},     {59, "0:59"}, {60, "1:00"},
                 {125, "2:05"}, {3600, "60:00"}, {-3, "0:00"}};
    Text text;
    for (const auto& c : cases) {
        LevelMenuController::SetTime(text, c.seconds);
        EXPECT_EQ(text.text, c.text) << c.seconds;
    }
}

TEST_F(LevelMenuTest, ItemWithTooFewChildrenIsLoggedNotACrash) {
    // Read by the build hook, so it has to be set before the load.
    damageSecondItem = true;
    LoadAndSettle(kLevelSelection);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Levels[1] has no child"));
    // Level 1 and the play button still work, so one incomplete item does not stop the rest of the
    // set-up.
    EXPECT_TRUE(controller->Content->GetChild(0)->GetChild(kSelected)->activeSelf());
    EXPECT_TRUE(playShown());
}

}  // namespace
}  // namespace cl
