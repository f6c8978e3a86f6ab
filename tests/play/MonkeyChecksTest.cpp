// The monkey's rules on the shipped level scene: a normal run breaks none of them, and each fault
// a broken game could make inside a frame is reported as the rule it breaks.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "content/SceneBuilders.h"
#include "level_ui/LevelsUIManager.h"
#include "levels/GameController.h"
#include "platform/ads/AdService.h"
#include "platform/audio/Audio.h"
#include "platform/prefs/PrefStore.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"
#include "play/Autopilot.h"
#include "play/Controls.h"
#include "play/MonkeyChecks.h"
#include "play/Session.h"
#include "run/PlayerController.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"
#include "support/EngineFixture.h"
#include "train/TrainInputController.h"

namespace cl::play {
namespace {

using Fault = std::function<void(Engine&)>;

// The real game under the checks, as the monkey runs it.
class Rig {
public:
    // Boots the game in a fresh data folder and then attaches the checks. The order matters: the
    // checks are built from the run's content, which is asked for after Boot. A failed boot is
    // recorded as a test failure but does not stop the constructor.
    explicit Rig(int level) : run_(Options(dir_, level)) {
        previous_ = Log::SetSink([this](LogLevel l, std::string_view text) {
            // The sink is in place before the checks exist, so errors logged while booting pass by
            // here without being noted; the test on checks_ prevents access to an empty optional.
            if (l == LogLevel::Error && checks_) {
                checks_->NoteError(text);
            }
        });
        std::string error;
        booted_ = run_.Boot(error);
        EXPECT_TRUE(booted_) << error;
        checks_.emplace(run_.content());
        checks_->Attach(run_.engine());
    }
    // The sink captures this object, so the previous one is put back before any member is
    // destroyed. Later errors, such as those logged while the engine shuts down, no longer come
    // here.
    ~Rig() { Log::SetSink(previous_); }

    // One frame: `before` gives input, `during` acts as the game would inside the frame.
    std::optional<std::string> Frame(const Fault& before = {}, const Fault& during = {}) {
        // Input is given before BeginFrame, as a player would act between frames.
        if (before) {
            before(engine());
        }
        checks_->BeginFrame();
        run_.Step();
        // Runs after the game's own step but before EndFrame, so the checks see the change as
        // something the game did in this frame. It also has the last word over whatever the step
        // set.
        if (during) {
            during(engine());
        }
        return checks_->EndFrame(engine());
    }
    // Frames until `seconds` of the run's clock pass; the first break, if any.
    std::optional<std::string> Frames(double seconds, const Fault& during = {},
                                      Autopilot* pilot = nullptr) {
        // Measured on the run's clock, not in real time, so the number of frames does not depend
        // on how fast the machine is. The loop relies on each step moving that clock on.
        const double end = run_.clock() + seconds;
        while (run_.clock() < end) {
            // With a pilot, its Tick is the input of every frame. Without one, the empty Fault is
            // skipped by Frame.
            auto broken =
                Frame(pilot ? Fault([pilot](Engine& e) { pilot->Tick(e); }) : Fault{}, during);
            if (broken) {
                return broken;
            }
        }
        return std::nullopt;
    }
    Engine& engine() { return run_.engine(); }
    MonkeyChecks& checks() { return *checks_; }

private:
    static SessionOptions Options(const testing::TempDir& dir, int level) {
        SessionOptions o;
        o.dataDir = dir.path().string();
        o.level = level;
        return o;
    }
    testing::TempDir dir_;
    Session run_;
    std::optional<MonkeyChecks> checks_;
    Log::Sink previous_;
    bool booted_ = false;
};

// Null when no interface manager is present, for example before a level scene has been loaded.
GameObject* Screen(ScreenName s) {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    return ui ? ui->getScreenObject(s) : nullptr;
}

Fault Show(ScreenName s, bool on) {
    // The screen is looked up when the fault runs, not when it is made: the table of cases is
    // built before any game has been started. It needs a loaded level, as the result is not tested
    // for null.
    return [s, on](Engine&) { Screen(s)->SetActive(on); };
}

Fault Click(const char* name) {
    // Only the pointer is captured, so the name has to outlive the fault, as the constants used
    // here do.
    return [name](Engine& e) { ClickByName(e, name); };
}

Fault StoreInt(std::string key, int32_t v) {
    // Writes straight to the store, past the game's own rules; the key is copied into the fault,
    // so a temporary string may be passed.
    return [key, v](Engine& e) { e.System<PrefStore>().SetInt(key, v); };
}

SplineFollower* Leader() {
    // Needs a running level with at least one spline controller on the train; nothing here is
    // tested for null or empty.
    GameController* game = GameController::instance.Get();
    auto* drive = game->m_playerController->GetComponent<TrainInputController>();
    return drive->m_SplineControllers.front().Get();
}

TEST(MonkeyChecks, TheAutopilotWinningLevelOneFromStartUpBreaksNoRule) {
    Rig rig(0);
    AutopilotOptions o;
    o.stopAfterLevel = 1;
    Autopilot pilot(o);
    // 140 s of the run's clock is the upper limit for getting from start-up through level 1. The
    // counts below prove that the level was really won, since a pilot doing nothing could also
    // break no rule.
    EXPECT_EQ(rig.Frames(140.0, {}, &pilot), std::nullopt);
    EXPECT_EQ(rig.checks().tally().levelsCompleted, 1);
    // Winning level 1 opens level 2, so the stored count is 2.
    EXPECT_EQ(rig.engine().System<PrefStore>().GetInt(PrefKeys::LevelsUnlocked), 2);
    EXPECT_GE(rig.checks().tally().scenesVisited.size(), 5u);
}

struct FaultCase {
    const char* what;
    // One entry for each frame, played in order. Faults that need a state first, such as the pause
    // screen, spend earlier entries on reaching it.
    std::vector<std::pair<Fault, Fault>> frames;  // input before, the game's act during a frame
    const char* rule;                             // a part of the reported rule
};

TEST(MonkeyChecks, AFaultInsideAFrameIsReportedAsTheRuleItBreaks) {
    const Fault none;
    const Fault pause = Click(content::names::kPauseButton);
    const Fault resume = Click(content::names::kResumeButton);
    // Each case goes around the game to make the state a broken game would leave, then names the
    // words the report must contain. Most need one frame. The pause and end screen cases need
    // more, because their rules concern what happens after a screen has come up.
    const std::vector<FaultCase> cases = {
        {"a best time without a completion",
         {{none, StoreInt(PrefKeys::LevelTimeKey(1), 50)}},
         "a best time 50 s stored for level 1 without a completion"},
        {"cash without a completion",
         {{none, StoreInt(std::string(PrefKeys::PlayerCash), 500)}},
         "cash paid in level 1 without a completion"},
        {"negative cash",
         {{none, StoreInt(std::string(PrefKeys::playerCash), -5)}},
         "playerCash is negative"},
        {"an unlock without a completion",
         {{none, StoreInt(std::string(PrefKeys::LevelsUnlocked), 3)}},
         "the unlock count went from 0 to 3"},
        {"a train for nothing",
         {{none, StoreInt(PrefKeys::VehicleKey(2), 1)}},
         "Vehicle2 became owned without paying 25000"},
        {"an error", {{none, [](Engine&) { Log::Error("boom"); }}}, "an error was logged: boom"},
        {"two initialisations",
         {{none,
           [](Engine& e) {
               // Both calls fall inside a single frame, so the checks have to count calls rather
               // than compare the state before and after.
               Ads(e).Initialize(true);
               Ads(e).Initialize(true);
           }}},
         "the ads were initialised twice"},
        {"a key behind the pause screen",
         {{pause, none},
          {[](Engine& e) {
               // A game whose interface lets the press through to the covered slider.
               e.System<UiSystem>().SetInputGate(nullptr);
               e.System<UiSystem>().PostSliderValue(*LevelsUIManager::instance->speedSlider.Get(),
                                                    7.0f);
           },
           none}},
         "SpeedSlider acted behind the PauseScreen, which covers it"},
        {"the train moving while paused",
         {{pause, none},
          {none, none},
          {none,
           [](Engine&) {
               // The pause is pressed in the first frame and a frame with no act follows. Only
               // then is the leading follower pushed 3 units along z, directly through its
               // transform, which the pause does not prevent.
               Transform& t = Leader()->transform();
               t.SetPosition(t.position() + glm::vec3(0.0f, 0.0f, 3.0f));
           }}},
         "the train moves under the pause screen"},
        {"an end screen hidden without a press",
         {{none, Show(ScreenName::GameOverScreen, true)},
          {none, Show(ScreenName::GameOverScreen, false)}},
         "the GameOverScreen went away without a press"},
        {"a second end",
         {{none, Show(ScreenName::GameOverScreen, true)},
          {none,
           [](Engine& e) {
               // Hidden first and in the same frame, so only one end screen is up when the frame
               // is checked; two at once is a separate rule with its own case.
               Show(ScreenName::GameOverScreen, false)(e);
               Show(ScreenName::TimesUpScreen, true)(e);
           }}},
         "ended a second time: TimesUpScreen after GameOverScreen"},
        {"two end screens",
         {{none,
           [](Engine& e) {
               Show(ScreenName::GameOverScreen, true)(e);
               Show(ScreenName::LevelCompleteScreen, true)(e);
           }}},
         "two end screens show at once"},
        {"a sound changed by a pause",
         {{pause, none},
          {resume, [](Engine& e) { e.System<AudioSystem>().sources().front()->volume = 0.123f; }}},
         "before the pause"},
        {"a level above the unlock count",
         {{[](Engine& e) {
               // The unlock count has not been stored yet and reads 0, but level 1 counts as open
               // all the same, hence "with 1 open" in the report.
               SceneController::instance->currentLevel = 3;
               e.LoadScene(content::kLevelScene);
           },
           none}},
         "level 3 loaded with 1 open"},
        {"a train not owned",
         {{[](Engine& e) {
               // Chosen directly on the scene controller, so the purchase is passed over and the
               // fresh store holds no ownership of train 2.
               SceneController::instance->vehicleNumber = 2;
               e.LoadScene(content::kLevelScene);
           },
           none}},
         "train 2 driven without owning it"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game and data folder for every case, so one fault cannot cause the report of the
        // next.
        Rig rig(1);
        // The start of the level, the press on the objective card and the second after it must all
        // be free of breaks, so that the report below can only come from the fault.
        ASSERT_EQ(rig.Frames(1.0), std::nullopt);
        ASSERT_EQ(rig.Frame(Click(content::names::kObjectiveOk)), std::nullopt);
        ASSERT_EQ(rig.Frames(1.0), std::nullopt);
        std::optional<std::string> broken;
        for (const auto& [before, during] : c.frames) {
            // Only the first break counts: frames after it are skipped, since they could report
            // something that merely follows from it.
            if (!broken) {
                broken = rig.Frame(before, during);
            }
        }
        ASSERT_TRUE(broken.has_value());
        EXPECT_NE(broken->find(c.rule), std::string::npos) << *broken;
    }
}

// The settings screen stands in for the pause screen: the volumes set on it are the player's, not
// a pause that changed the sound, and the train stays still under it as under the pause.
TEST(MonkeyChecks, TheSettingsOverThePauseKeepThePausesRules) {
    Rig rig(1);
    ASSERT_EQ(rig.Frames(1.0), std::nullopt);
    ASSERT_EQ(rig.Frame(Click(content::names::kObjectiveOk)), std::nullopt);
    ASSERT_EQ(rig.Frames(1.0), std::nullopt);
    const Fault pause = [](Engine& e) { TogglePause(e); };
    const Fault settings[] = {pause,
                              Click("SettingsButton"),
                              [](Engine& e) { SlideByName(e, "SoundSlider", 0.3f); },
                              [](Engine& e) { SlideByName(e, "MusicSlider", 0.6f); },
                              Click("CloseSettings"),
                              pause};
    for (const Fault& f : settings) {
        ASSERT_EQ(rig.Frame(f), std::nullopt);
    }
    ASSERT_EQ(rig.engine().System<PrefStore>().GetFloat(PrefKeys::SoundVolume), 0.3f);
    ASSERT_EQ(rig.Frames(1.0), std::nullopt);

    ASSERT_EQ(rig.Frame(pause), std::nullopt);
    ASSERT_EQ(rig.Frame(Click("SettingsButton")), std::nullopt);
    ASSERT_TRUE(Screen(ScreenName::SettingsScreen)->activeInHierarchy());
    std::optional<std::string> broken;
    for (int i = 0; i < 3 && !broken; ++i) {
        broken = rig.Frame({}, [](Engine&) {
            Transform& t = Leader()->transform();
            t.SetPosition(t.position() + glm::vec3(0.0f, 0.0f, 3.0f));
        });
    }
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(*broken, "the train moves under the pause screen");
}

TEST(MonkeyChecks, AKeyBehindTheObjectiveCardBreaksTheRuleThePointerOnTheFreeSliderDoesNot) {
    Rig rig(1);
    ASSERT_EQ(rig.Frames(1.0), std::nullopt);
    // The game holds both back under the card; the checks are tried on one that lets them pass.
    rig.engine().System<UiSystem>().SetInputGate(nullptr);
    Slider* speed = LevelsUIManager::instance->speedSlider.Get();
    // The card leaves the speed slider uncovered: a drag with the pointer reaches it.
    EXPECT_EQ(rig.Frame([speed](Engine& e) { e.System<UiSystem>().PostSliderValue(*speed, 3.0f); }),
              std::nullopt);
    auto broken = rig.Frame([speed, &rig](Engine& e) {
        // The noted command is what sets this frame apart from the drag above: it tells the checks
        // that the slider input came from a key. The value is 4, not 3 again, so the input really
        // moves the slider.
        rig.checks().NoteCommand({e.time().unscaledTime, "speed", "4"});
        e.System<UiSystem>().PostSliderValue(*speed, 4.0f);
    });
    ASSERT_TRUE(broken.has_value());
    // Compared in full, unlike the other rules here, so a change of wording in the report has to
    // be made here as well.
    EXPECT_EQ(*broken, "SpeedSlider acted behind the objective card (keys must follow the screen)");
}

TEST(MonkeyChecks, AnOfferLeftWaitingAfterWatchVideoStrandsThePlayer) {
    Rig rig(1);
    ASSERT_EQ(rig.Frames(1.0), std::nullopt);
    ASSERT_EQ(rig.Frame(Click(content::names::kObjectiveOk)), std::nullopt);
    // The offer stays up and no video plays, whatever the game would do.
    const Fault keepOffer = [](Engine& e) {
        // Set again in every frame, together with showing the screen. If the game hides the offer
        // during its step, it is back before the frame is checked.
        Ads(e).script.video = AdScript::Video::Fail;
        Show(ScreenName::TimeRewardedVideoScreen, true)(e);
    };
    ASSERT_EQ(rig.Frame({}, keepOffer), std::nullopt);
    // The press itself may already be reported; if it is not, the wait of 11 s has to bring the
    // report. Either way the same rule is expected.
    auto broken = rig.Frame(Click(content::names::kWatchTimeVideo), keepOffer);
    if (!broken) {
        broken = rig.Frames(11.0, keepOffer);
    }
    ASSERT_TRUE(broken.has_value());
    EXPECT_NE(broken->find("Watch video leaves the player waiting"), std::string::npos) << *broken;
}

TEST(MonkeyChecks, NothingToPressForTwentySecondsStrandsThePlayer) {
    Rig rig(1);
    ASSERT_EQ(rig.Frames(1.0), std::nullopt);
    const Fault hideInterface = [](Engine& e) {
        Scene& s = e.ActiveScene();
        // Switches off every root object that carries a canvas. Repeated in each frame, so an
        // interface the game brings back is gone again before the check.
        for (int i = 0; i < s.rootCount(); ++i) {
            if (s.GetRoot(i)->GetComponent<Canvas>() != nullptr) {
                s.GetRoot(i)->SetActive(false);
            }
        }
    };
    // 15 s stays below the limit of 20 s and must pass. The 10 s that follow take the total to 25
    // s, so the count has to carry on across the two calls.
    EXPECT_EQ(rig.Frames(15.0, hideInterface), std::nullopt);
    auto broken = rig.Frames(10.0, hideInterface);
    ASSERT_TRUE(broken.has_value());
    EXPECT_NE(broken->find("nothing to press for 20 s in Level"), std::string::npos) << *broken;
}

}  // namespace
}  // namespace cl::play
