/*
 * Runs the start-up scene on simulated services and checks what reaches preferences, ads and scene
 * loading before and after the player agrees. The fixture catches the splash object and the
 * consent screen as the scene is built, so a test must load the scene before it touches either.
 * Agreeing stores the preference, initialises the ads and activates the splash, whose countdown
 * then leads to the main menu. A stored consent takes the same path without showing the screen.
 */
#include <gtest/gtest.h>

#include "ads/PluginsInitialization.h"
#include "menus/SplashController.h"
#include "menus/UserConsent.h"
#include "platform/links/Links.h"
#include "run/PrefKeys.h"
#include "support/GameScenes.h"

namespace cl {
namespace {

// The start-up scene: the run state with the ad start-up, the splash (inactive until consent) and
// the consent screen.
class UserConsentTest : public testing::MenuTest {
protected:
    UserConsentTest() {
        // The index check keeps both references on the start-up scene after the splash has moved
        // on to the main menu.
        onSceneBuilt = [this](int buildIndex, Scene& s) {
            if (buildIndex == kStartUp) {
                splash = &testing::FindInScene<SplashController>(s)->gameObject();
                consent = testing::FindInScene<UserConsent>(s);
            }
        };
    }

    Ref<GameObject> splash;
    Ref<UserConsent> consent;
};

TEST_F(UserConsentTest, FirstStartWaitsOnTheScreenAndStartsNothing) {
    LoadAndSettle(kStartUp);
    // Six seconds exceed the 5 s splash countdown, so a splash that had started by mistake would
    // have left the scene by now.
    StepSeconds(6.0f);
    EXPECT_TRUE(consent->gameObject().activeSelf());
    EXPECT_FALSE(splash->activeSelf());
    EXPECT_EQ(ads().CountCalls("initialize"), 0);
    EXPECT_FALSE(PluginsInitialization::isPluginInitialized);
    EXPECT_EQ(activeIndex(), kStartUp);
    EXPECT_EQ(CountExact("0 User"), 1);
}

TEST_F(UserConsentTest, OkRecordsConsentInitialisesAdsAndStartsTheSplash) {
    LoadAndSettle(kStartUp);
    consent->Ok();

    EXPECT_EQ(prefs().GetInt(PrefKeys::UserConsent), 1);
    EXPECT_TRUE(PluginsInitialization::isConsent);
    ASSERT_EQ(ads().CountCalls("initialize"), 1);
    EXPECT_TRUE(ads().consent());
    EXPECT_TRUE(splash->activeSelf());
    EXPECT_FALSE(consent->gameObject().activeSelf());
    EXPECT_EQ(CountExact("1 User1"), 1);

    // The splash counts its 5 s from its activation, then moves on to the next build index.
    StepSeconds(4.9f);
    EXPECT_EQ(activeIndex(), kStartUp);
    EXPECT_TRUE(PluginsInitialization::isPluginInitialized);
    StepSeconds(0.2f);
    EXPECT_EQ(activeIndex(), kMainMenu);
}

TEST_F(UserConsentTest, LaterStartsPassStraightThrough) {
    // The preference has to be stored before the load, because the screen decides while the scene
    // starts whether to step aside.
    prefs().SetInt(PrefKeys::UserConsent, 1);
    LoadAndSettle(kStartUp);

    EXPECT_FALSE(consent->gameObject().activeSelf());
    EXPECT_TRUE(splash->activeSelf());
    ASSERT_EQ(ads().CountCalls("initialize"), 1);
    EXPECT_TRUE(ads().consent());
    EXPECT_FALSE(PluginsInitialization::isConsent) << "only agreeing in this run sets it";
    EXPECT_EQ(CountExact("1 User"), 1);
    StepSeconds(5.1f);
    EXPECT_EQ(activeIndex(), kMainMenu);
}

TEST_F(UserConsentTest, PrivacyPolicyOpensTheLinkAndChangesNothingElse) {
    LoadAndSettle(kStartUp);
    consent->PrivacyPolicy();
    consent->policy = "https://example.org/policy";
    consent->PrivacyPolicy();
    StepFrames(3);

    // The first page is the content's policy, the second the one set here.
    const std::vector<std::string> expected = {content.catalogue.privacyPolicy,
                                               "https://example.org/policy"};
    EXPECT_EQ(engine.System<LinkSystem>().opened(), expected);
    EXPECT_TRUE(consent->gameObject().activeSelf());
    EXPECT_FALSE(splash->activeSelf());
    // Asking for the key, not its value, tells an unanswered screen from a stored 0.
    EXPECT_FALSE(prefs().HasKey(PrefKeys::UserConsent));
    EXPECT_EQ(ads().CountCalls("initialize"), 0);
}

TEST_F(UserConsentTest, PolicyThatIsNotAWebAddressIsRefused) {
    LoadAndSettle(kStartUp);
    consent->policy = "file:///etc/passwd";
    consent->PrivacyPolicy();
    EXPECT_TRUE(engine.System<LinkSystem>().opened().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "policy"));
}

}  // namespace
}  // namespace cl
