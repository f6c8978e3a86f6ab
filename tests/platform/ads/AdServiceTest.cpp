/*
 * Checks the simulated ad service against a scripted course of events: what it shows, how long
 * that lasts and when its events reach subscribers. The fixture subscribes to both events and adds
 * a probe component, and all three write into one journal, whose order shows the phase of
 * delivery. Calls are recorded and a video starts or stops at once, while events wait for a later
 * frame, so tests step the engine before they count them. Durations run in unscaled time and
 * therefore go on in a paused game.
 */
#include <string>
#include <vector>

#include "platform/ads/AdService.h"
#include "platform/links/Links.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

// Notes in which frame and phase the service's events reach the game.
class UpdateProbe : public Component {
public:
    // Keeps a reference to the fixture's journal, so its entries interleave with those of the
    // event handlers in the order they happen.
    explicit UpdateProbe(std::vector<std::string>& journal) : journal_(journal) {}
    void Update() override { journal_.push_back("update"); }

private:
    std::vector<std::string>& journal_;
};

class AdServiceTest : public testing::EngineTest {
protected:
    AdServiceTest() {
        engine.CreateObject("Probe")->AddComponent<UpdateProbe>(journal);
        ads().onInitialized.Subscribe([this] {
            ++initEvents;
            journal.push_back("initialized");
        });
        ads().onRewardedVideoCompleted.Subscribe([this] {
            ++completions;
            journal.push_back("completed");
        });
    }
    SimulatedAdService& ads() { return Ads(engine); }
    // Brings the service up with no delay; two frames leave room for finishing and then for
    // delivering the event. The counter and journal are cleared so that a test starts from
    // nothing. A failed ASSERT here leaves just this helper, not the calling test.
    void InitializeNow() {
        ads().script.initDelay = 0.0f;
        ads().Initialize(true);
        StepFrames(2);
        ASSERT_TRUE(ads().initialized());
        initEvents = 0;
        journal.clear();
    }
    // Steps 1/60 s frames until the condition holds; returns the unscaled seconds it took, or -1.
    template <class F>
    float SecondsUntil(F condition, float limit) {
        // The clock is unscaled, so this also measures with a time scale of 0. The condition is
        // first looked at after a step, which makes one frame the shortest result.
        const float start = engine.time().unscaledTime;
        while (engine.time().unscaledTime - start < limit) {
            engine.Step(1.0f / 60.0f);
            if (condition()) {
                return engine.time().unscaledTime - start;
            }
        }
        return -1.0f;
    }

    std::vector<std::string> journal;
    int initEvents = 0;
    int completions = 0;
};

constexpr float kFrame = 1.0f / 60.0f;

TEST_F(AdServiceTest, InitialisesAfterItsDelayOfUnscaledTimeAndTellsTheGameNextFrame) {
    engine.SetTimeScale(0.0f);  // the delay runs in unscaled time, even in a paused game
    ads().script.initDelay = 0.5f;
    ads().Initialize(true);
    EXPECT_FALSE(ads().initialized());
    EXPECT_TRUE(ads().consent());

    // The service finishes on a whole frame, hence a tolerance of one and a half frames around 0.5
    // s.
    EXPECT_NEAR(SecondsUntil([&] { return ads().initialized(); }, 2.0f), 0.5f, 1.5f * kFrame);
    EXPECT_EQ(initEvents, 0) << "raised at the end of the frame, so not yet delivered";
    journal.clear();
    StepFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"initialized", "update"}))
        << "delivered in the message phase of the next frame";

    // Asking again while initialised reports success again, once.
    ads().Initialize(true);
    // Still 1, since the repeated success is queued and not raised inside the call.
    EXPECT_EQ(initEvents, 1);
    StepFrames(3);
    EXPECT_EQ(initEvents, 2);
}

TEST_F(AdServiceTest, InitialiseAskedTwiceWhilePendingSucceedsOnce) {
    ads().script.initDelay = 0.2f;
    ads().Initialize(false);
    // Three frames are 0.05 s, well inside the 0.2 s delay, so the second request meets the first
    // one still pending.
    StepFrames(3);
    ads().Initialize(true);
    StepSeconds(1.0f);
    EXPECT_TRUE(ads().initialized());
    EXPECT_EQ(initEvents, 1);
    EXPECT_EQ(ads().CountCalls("initialize"), 2);
}

TEST_F(AdServiceTest, NeverInitialisingServiceStaysSilent) {
    ads().script.init = AdScript::Init::Never;
    ads().Initialize(true);
    StepSeconds(5.0f);
    EXPECT_FALSE(ads().initialized());
    EXPECT_EQ(initEvents, 0);

    // None of these requests shows anything, but the video request is still counted below:
    // recording does not depend on initialisation.
    ads().ShowRewardedVideo(5);
    ads().ShowBanner(0);
    ads().ShowInterstitial(1);
    StepSeconds(5.0f);
    EXPECT_FALSE(ads().videoPlaying());
    EXPECT_FALSE(ads().bannerVisible());
    EXPECT_FALSE(ads().interstitialShowing());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(ads().CountCalls("initialize"), 1);
    EXPECT_EQ(ads().CountCalls("show-video"), 1);
}

TEST_F(AdServiceTest, RewardedVideoBeforeInitialisationIsRecordedButNotShown) {
    ads().script.initDelay = 1.0f;
    ads().Initialize(true);
    ads().ShowRewardedVideo(3);
    EXPECT_FALSE(ads().videoPlaying());
    ASSERT_FALSE(ads().calls().empty());
    EXPECT_EQ(ads().calls().back().what, "show-video");
    EXPECT_EQ(ads().calls().back().placeholder, 3);
    StepSeconds(6.0f);  // initialised meanwhile: the early request is not replayed
    EXPECT_TRUE(ads().initialized());
    EXPECT_FALSE(ads().videoPlaying());
    EXPECT_EQ(completions, 0);
}

TEST_F(AdServiceTest, RewardedVideoOutcomesFollowTheScript) {
    struct Case {
        AdScript::Video video;
        const char* what;
        bool shown;       // a video starts playing
        float endsAfter;  // seconds until it stops playing; -1 for never by itself
        int completions;
    };
    // With videos of 3 s, closing early ends at half the length, 1.5 s, and raises no completion;
    // the double completion ends once but raises two events.
    const Case cases[] = {
        {AdScript::Video::Complete, "complete", true, 3.0f, 1},
        {AdScript::Video::Fail, "fail", false, 0.0f, 0},
        {AdScript::Video::Close, "close early", true, 1.5f, 0},
        {AdScript::Video::Twice, "complete twice", true, 3.0f, 2},
        {AdScript::Video::Manual, "manual", true, -1.0f, 0},
    };
    InitializeNow();
    engine.SetTimeScale(0.0f);  // the game pauses for the offer; the video plays on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ads().script.video = c.video;
        ads().script.videoSeconds = 3.0f;
        completions = 0;
        ads().ShowRewardedVideo(5);
        EXPECT_EQ(ads().videoPlaying(), c.shown);
        if (c.shown) {
            const float ended = SecondsUntil([&] { return !ads().videoPlaying(); }, 10.0f);
            if (c.endsAfter < 0.0f) {
                // Here -1 is the helper's answer for the limit of 10 s passing with the video
                // still playing.
                EXPECT_EQ(ended, -1.0f);
            } else {
                EXPECT_NEAR(ended, c.endsAfter, 1.5f * kFrame);
            }
        }
        EXPECT_EQ(completions, 0) << "nothing is delivered in the frame the video ends";
        StepFrames(2);
        EXPECT_EQ(completions, c.completions);
        if (c.video == AdScript::Video::Manual) {
            EXPECT_TRUE(ads().videoPlaying());
            // A manual video ends its playback inside this call, but the completion follows one
            // frame later.
            ads().FinishVideo(true);
            EXPECT_FALSE(ads().videoPlaying());
            EXPECT_EQ(completions, 0) << "not synchronous";
            StepFrames(1);
            EXPECT_EQ(completions, 1);
        }
    }
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Ads: rewarded video 5 failed to show"));
}

TEST_F(AdServiceTest, FinishVideoDecidesTheOutcomeOfAManualVideo) {
    InitializeNow();
    ads().script.video = AdScript::Video::Manual;
    ads().ShowRewardedVideo(2);
    ads().FinishVideo(false);  // closed by the viewer
    StepFrames(3);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(ads().videoPlaying());
    // With nothing playing the call must not invent a completion, even when told the video was
    // watched.
    ads().FinishVideo(true);  // no video is playing now
    StepFrames(3);
    EXPECT_EQ(completions, 0);
}

TEST_F(AdServiceTest, SecondVideoRequestWhilePlayingIsIgnored) {
    InitializeNow();
    ads().ShowRewardedVideo(5);
    StepSeconds(1.0f);
    ads().ShowRewardedVideo(5);
    // After 1 s of a 3 s video 2 s remain; a restart by the second request would show about 3.
    EXPECT_NEAR(ads().videoTimeLeft(), 2.0f, 2.0f * kFrame) << "the first video goes on";
    StepSeconds(5.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ads().CountCalls("show-video"), 2);
}

TEST_F(AdServiceTest, BannerAndInterstitialShowOnlyOnceInitialised) {
    ads().script.initDelay = 0.5f;
    ads().Initialize(true);
    ads().ShowBanner(0);
    ads().ShowInterstitial(1);
    EXPECT_FALSE(ads().bannerVisible());
    EXPECT_FALSE(ads().interstitialShowing());
    StepSeconds(1.0f);

    ads().ShowBanner(0);
    EXPECT_TRUE(ads().bannerVisible());
    ads().HideBanner();
    EXPECT_FALSE(ads().bannerVisible());

    ads().script.interstitialSeconds = 2.0f;
    ads().ShowInterstitial(1);
    EXPECT_TRUE(ads().interstitialShowing());
    EXPECT_NEAR(SecondsUntil([&] { return !ads().interstitialShowing(); }, 5.0f), 2.0f,
                1.5f * kFrame);
    // The first interstitial ran out by itself after 2 s; this one is ended by hand without a
    // frame in between.
    ads().ShowInterstitial(4);
    ads().DismissInterstitial();
    EXPECT_FALSE(ads().interstitialShowing());
}

TEST_F(AdServiceTest, EveryCallIsRecordedInOrder) {
    ads().Initialize(false);
    ads().LoadRewardedVideo(5);
    ads().ShowRewardedVideo(5);
    ads().ShowBanner(0);
    ads().HideBanner();
    ads().ShowInterstitial(2);
    ads().LoadRewardedVideo(3);
    // No frame is stepped, so the list is filled by the calls themselves. Calls without a
    // placeholder, such as hide-banner, are recorded with 0.
    std::vector<std::pair<std::string, int>> seen;
    for (const auto& c : ads().calls()) {
        seen.emplace_back(c.what, c.placeholder);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"initialize", 0},
                                                              {"load-video", 5},
                                                              {"show-video", 5},
                                                              {"show-banner", 0},
                                                              {"hide-banner", 0},
                                                              {"interstitial", 2},
                                                              {"load-video", 3}}));
    EXPECT_EQ(ads().CountCalls("load-video"), 2);
    EXPECT_EQ(ads().CountCalls("interstitial"), 1);
    EXPECT_EQ(ads().CountCalls("rate-us"), 0);
}

TEST_F(AdServiceTest, OneServicePerEngineWithLinksThatCanBeOpened) {
    EXPECT_EQ(&Ads(engine), &ads());
    EXPECT_TRUE(ads().InstanceExists());
    // The script can make the service claim to be absent while the object still exists, and the
    // new answer replaces the true one given just before.
    ads().script.instanceExists = false;
    EXPECT_FALSE(Ads(engine).InstanceExists());
    // The default links must pass the link gate, or the rate-us button would do nothing.
    EXPECT_TRUE(IsOpenableLink(ads().RateUsLink()));
    EXPECT_TRUE(IsOpenableLink(ads().MoreGamesLink()));
}

}  // namespace
}  // namespace cl
