#include "sdl/Input.h"

#include <string>
#include <vector>

#include "content/SceneBuilders.h"
#include "gl/SceneWalk.h"
#include "level_ui/LevelsUIManager.h"
#include "platform/ads/AdService.h"
#include "platform/prefs/PrefStore.h"
#include "play/Controls.h"
#include "play/Script.h"
#include "play/Session.h"
#include "run/PrefKeys.h"
#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

constexpr double kStep = 1.0 / 60.0;

SDL_Event Key(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event PadAxis(SDL_GameControllerAxis axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 3;
    e.caxis.axis = uint8_t(axis);
    e.caxis.value = int16_t(value);
    return e;
}

SDL_Event PadButton(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 3;
    e.cbutton.button = uint8_t(button);
    return e;
}

// Level 1 as the window starts it, past its objective card, with the window's input mapper and a
// recording of what the player does.
class LevelInput {
public:
    explicit LevelInput(const std::filesystem::path& dataDir) {
        play::SessionOptions so;
        so.dataDir = dataDir.string();
        so.level = 1;
        session_ = std::make_unique<play::Session>(so);
        std::string error;
        booted = session_->Boot(error);
        if (!booted) {
            ADD_FAILURE() << error;
            return;
        }
        Step();
        play::ClickByName(engine(), content::names::kObjectiveOk);
        Step();
        input = std::make_unique<InputMapper>(engine(), pointers, overlay, &recorder);
    }
    Engine& engine() { return session_->engine(); }
    void Send(const SDL_Event& e) { input->Handle(e, widgets, {1280.0f, 720.0f}); }
    // One window step: input, the script (when replaying), the engine, the recording.
    void Step(play::ScriptPlayer* script = nullptr) {
        if (input) {
            input->BeforeStep(kStep);
        }
        if (script != nullptr) {
            script->Tick(engine(), double(engine().time().unscaledTime));
        }
        engine().Step(float(kStep));
        recorder.AfterStep(play::CurrentSpeedSetting(engine()));
        walk.Collect(engine());
        widgets.Collect(walk.canvases);
    }
    [[nodiscard]] float speed() { return play::CurrentSpeedSetting(engine()); }
    [[nodiscard]] float turn() { return LevelsUIManager::instance.Get()->turnSlider->value(); }
    [[nodiscard]] Button* brake() {
        return engine().ActiveScene().Find("Canvas/PlayerUI/BrakeButton") != nullptr
                   ? engine()
                         .ActiveScene()
                         .Find("Canvas/PlayerUI/BrakeButton")
                         ->GetComponent<Button>()
                   : nullptr;
    }

    bool booted = false;
    PointerInput pointers;
    AdOverlay overlay;
    InputRecorder recorder;
    SceneWalk walk;
    WidgetList widgets;
    std::unique_ptr<InputMapper> input;

private:
    std::unique_ptr<play::Session> session_;
};

class InputTest : public ::testing::Test {
protected:
    testing::TempDir dir;
};

// Holding a key moves the speed slider one unit at once and then at the mapper's own rate, however
// often the system repeats the key; the recording of it replays to the same slider at every step.
TEST_F(InputTest, HeldSpeedKeysActAtTheirOwnRateAndReplayExactly) {
    LevelInput live(dir.path() / "live");
    ASSERT_TRUE(live.booted);
    ASSERT_FLOAT_EQ(live.speed(), 0.0f);
    std::vector<float> seen;
    struct Hold {
        SDL_Keycode key;
        int steps;
        float expected;  // the slider after the hold
    };
    // Every unit after the first takes 1/8 s, 7.5 steps: 60 steps give 1 + 8 units.
    const Hold holds[] = {
        {SDLK_UP, 60, 9.0f},                           // one second held
        {SDLK_s, 1, 8.0f},                             // a tap: one unit
        {SDLK_w, 8, 10.0f},                            // a tap held just past one interval
        {SDLK_DOWN, 30, 5.0f}, {SDLK_UP, 600, 15.0f},  // held long: stops at the top
    };
    for (const Hold& h : holds) {
        live.Send(Key(h.key, true));
        for (int i = 0; i < h.steps; ++i) {
            if (i % 2 == 1) {
                live.Send(Key(h.key, true, true));  // the system's repeat: ignored
            }
            live.Step();
            seen.push_back(live.speed());
            if (i == 0) {
                EXPECT_NE(live.speed(), seen.size() > 1 ? seen[seen.size() - 2] : 0.0f)
                    << "key " << SDL_GetKeyName(h.key) << " did nothing on its first step";
            }
        }
        live.Send(Key(h.key, false));
        EXPECT_FLOAT_EQ(live.speed(), h.expected) << "after holding " << SDL_GetKeyName(h.key);
        for (int i = 0; i < 20; ++i) {  // released: nothing more
            live.Step();
            seen.push_back(live.speed());
        }
        EXPECT_FLOAT_EQ(live.speed(), h.expected) << "after releasing " << SDL_GetKeyName(h.key);
    }

    play::ScriptParseError error{};
    auto commands = play::ParseScript(live.recorder.script().Text(), error);
    ASSERT_TRUE(commands) << error.message;
    play::ScriptPlayer player(std::move(*commands));
    LevelInput replay(dir.path() / "replay");
    ASSERT_TRUE(replay.booted);
    for (size_t i = 0; i < seen.size(); ++i) {
        replay.Step(&player);
        ASSERT_FLOAT_EQ(replay.speed(), seen[i]) << "step " << i << " of the replay";
    }
}

// With the autopilot the window records the controls at the engine (play::SetRecorder), and the
// player's keys go through those same controls: each press is written once, or a replay would
// pause and resume again at once.
TEST_F(InputTest, KeysAreRecordedOnceWhileTheControlsAreRecordedAtTheEngine) {
    LevelInput live(dir.path() / "live");
    ASSERT_TRUE(live.booted);
    play::SetRecorder(live.engine(), &live.recorder.script());
    for (SDL_Keycode key : {SDLK_v, SDLK_UP, SDLK_SPACE, SDLK_ESCAPE}) {
        live.Send(Key(key, true));
        live.Step();
        live.Send(Key(key, false));
        live.Step();
    }
    play::SetRecorder(live.engine(), nullptr);
    play::ScriptParseError error{};
    const auto commands = play::ParseScript(live.recorder.script().Text(), error);
    ASSERT_TRUE(commands) << error.message;
    const struct {
        const char* verb;
        int times;
    } expected[] = {{"camera", 1}, {"speed", 1}, {"brake", 2}, {"pause", 1}};
    for (const auto& e : expected) {
        int times = 0;
        for (const play::ScriptCommand& c : *commands) {
            times += c.verb == e.verb ? 1 : 0;
        }
        EXPECT_EQ(times, e.times) << e.verb << " in\n" << live.recorder.script().Text();
    }
}

// The brake held by Space or by a controller is the game's brake and looks pressed; let go, it is
// neither.
TEST_F(InputTest, BrakeHeldByAKeyOrAControllerLooksPressed) {
    LevelInput level(dir.path());
    ASSERT_TRUE(level.booted);
    Button* brake = level.brake();
    ASSERT_NE(brake, nullptr);
    struct Case {
        const char* name;
        SDL_Event press, release;
    };
    const Case cases[] = {
        {"Space", Key(SDLK_SPACE, true), Key(SDLK_SPACE, false)},
        {"B", PadButton(SDL_CONTROLLER_BUTTON_B, true), PadButton(SDL_CONTROLLER_BUTTON_B, false)},
        {"left trigger", PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000),
         PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0)},
    };
    for (const Case& c : cases) {
        play::SetSpeed(level.engine(), 6.0f);
        level.Step();
        ASSERT_FLOAT_EQ(level.speed(), 6.0f);
        level.Send(c.press);
        level.Step();
        level.input->BeforeDraw(level.widgets);
        EXPECT_TRUE(level.pointers.IsHeld(brake)) << c.name;
        EXPECT_FLOAT_EQ(level.speed(), 0.0f) << c.name << ": the brake leaves the slider at 0";
        level.Send(c.release);
        level.Step();
        level.input->BeforeDraw(level.widgets);
        EXPECT_FALSE(level.pointers.IsHeld(brake)) << c.name;
    }
}

// A turn press moves the turn slider one place towards its side and it stays there when the key
// is let go, as it does when the mouse lets go of it.
TEST_F(InputTest, TurnPressesStepTheSliderWhichStaysLikeAfterTheMouse) {
    LevelInput level(dir.path());
    ASSERT_TRUE(level.booted);
    struct Case {
        SDL_Event press, release;
        float expected;
    };
    const Case cases[] = {
        {Key(SDLK_LEFT, true), Key(SDLK_LEFT, false), -1.0f},
        {Key(SDLK_a, true), Key(SDLK_a, false), -1.0f},  // already left
        {Key(SDLK_d, true), Key(SDLK_d, false), 0.0f},
        {Key(SDLK_RIGHT, true), Key(SDLK_RIGHT, false), 1.0f},
        {PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true),
         PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false), 0.0f},
        {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -32000), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0), -1.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        level.Send(cases[i].press);
        level.Step();
        EXPECT_FLOAT_EQ(level.turn(), cases[i].expected) << "case " << i << " pressed";
        level.Send(cases[i].release);
        level.Step();
        EXPECT_FLOAT_EQ(level.turn(), cases[i].expected) << "case " << i << " released";
    }

    // The mouse: dragged to the right end and let go there.
    const Slider* turn = LevelsUIManager::instance.Get()->turnSlider.Get();
    const UiRect* rect = turn->gameObject().GetComponent<UiRect>();
    const glm::vec2 right = rect->ScreenCentre() + glm::vec2(rect->size.x * 0.5f - 5.0f, 0.0f);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = int(right.x);
    down.button.y = int(right.y);
    level.Send(down);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    level.Send(up);
    level.Step();
    EXPECT_FLOAT_EQ(level.turn(), 1.0f);
}

// A controller drives through the same controls as the keys: the trigger speeds up at the same
// rate, Start pauses the level.
TEST_F(InputTest, ControllerDrivesTheLevelLikeTheKeys) {
    LevelInput level(dir.path());
    ASSERT_TRUE(level.booted);
    level.Send(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    for (int i = 0; i < 60; ++i) {
        level.Step();
    }
    level.Send(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0));
    level.Step();
    EXPECT_FLOAT_EQ(level.speed(), 9.0f);

    level.Send(PadButton(SDL_CONTROLLER_BUTTON_START, true));
    level.Send(PadButton(SDL_CONTROLLER_BUTTON_START, false));
    level.Step();
    level.Step();
    GameObject* resume = nullptr;
    for (const WidgetEntry& e : level.widgets.entries()) {
        if (e.object->name() == content::names::kResumeButton) {
            resume = e.object;
        }
    }
    EXPECT_NE(resume, nullptr) << "Start did not pause the level";
}

}  // namespace
}  // namespace cl::frontend

namespace cl::frontend {
namespace {

// On the level selection the turn keys, the d-pad and the mouse wheel scroll the level strip,
// as its < and > buttons do, and the recording clicks those buttons.
TEST_F(InputTest, TurnControlsAndTheWheelScrollTheLevelStrip) {
    play::SessionOptions so;
    so.dataDir = dir.path().string();
    so.startScene = "LevelSelection";
    play::Session session(so);
    std::string error;
    ASSERT_TRUE(session.Boot(error)) << error;
    Engine& engine = session.engine();
    engine.Step(1.0f / 60.0f);
    GameObject* strip = engine.ActiveScene().Find("Canvas/Content");
    ASSERT_NE(strip, nullptr);
    PointerInput pointers;
    AdOverlay overlay;
    InputRecorder recorder;
    InputMapper input(engine, pointers, overlay, &recorder);
    WidgetList widgets;
    auto wheel = [](int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        return e;
    };
    auto x = [&] { return strip->transform().localPosition().x; };
    const float start = x();
    struct Case {
        std::vector<SDL_Event> events;
        int items;  // where the strip is then, in items from the start (after = negative x)
    };
    const std::vector<Case> cases = {
        {{Key(SDLK_RIGHT, true), Key(SDLK_RIGHT, false)}, 1},
        {{wheel(-1)}, 2},
        {{PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true),
          PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)},
         1},
        {{wheel(2)}, 0},
        {{Key(SDLK_a, true), Key(SDLK_a, false)}, 0},  // already at the first level
    };
    float step = 0.0f;
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const SDL_Event& e : cases[i].events) {
            input.Handle(e, widgets, {1280.0f, 720.0f});
        }
        engine.Step(1.0f / 60.0f);
        if (i == 0) {
            step = start - x();
            ASSERT_GT(std::abs(step), 100.0f) << "Right did not scroll the strip";
        }
        EXPECT_NEAR(x(), start - step * float(cases[i].items), 0.01f) << "case " << i;
    }
    const std::string text = recorder.script().Text();
    EXPECT_NE(text.find("click ScrollRight"), std::string::npos) << text;
    EXPECT_NE(text.find("click ScrollLeft"), std::string::npos) << text;
}

// On a menu screen Enter presses the main button and Backspace goes back, through the buttons
// themselves: each press is recorded as the click it is.
TEST_F(InputTest, MenuKeysPressTheScreensButtonsAndAreRecordedAsClicks) {
    play::SessionOptions so;
    so.dataDir = dir.path().string();
    so.startScene = "VehicleSelection";
    play::Session session(so);
    std::string error;
    ASSERT_TRUE(session.Boot(error)) << error;
    Engine& engine = session.engine();
    engine.Step(1.0f / 60.0f);
    PointerInput pointers;
    AdOverlay overlay;
    InputRecorder recorder;
    InputMapper input(engine, pointers, overlay, &recorder);
    WidgetList widgets;
    const glm::vec2 size{1280.0f, 720.0f};
    auto stepWhile = [&](std::string_view scene) {
        for (int i = 0; i < 600 && engine.ActiveScene().name() == scene; ++i) {
            engine.Step(1.0f / 60.0f);
        }
    };
    input.Handle(Key(SDLK_RETURN, true), widgets, size);  // PLAY with the owned first train
    stepWhile("VehicleSelection");
    ASSERT_EQ(engine.ActiveScene().name(), "LevelSelection");
    engine.Step(1.0f / 60.0f);
    input.Handle(Key(SDLK_BACKSPACE, true), widgets, size);
    input.Handle(Key(SDLK_BACKSPACE, false), widgets, size);
    stepWhile("LevelSelection");
    EXPECT_NE(engine.ActiveScene().name(), "LevelSelection") << "Backspace went back";
    const std::string text = recorder.script().Text();
    EXPECT_NE(text.find("click Canvas/VehiclePlayButton"), std::string::npos) << text;
    EXPECT_NE(text.find("click Canvas/BackButton"), std::string::npos) << text;
}

// While a rewarded video's overlay is up it takes every input: Enter and Esc, the controller and
// the wheel do not reach the screen under it (the vehicle screen, whose Enter would open the
// level list), and its reward goes to the screen that asked for it. From a fresh start, as a
// new player meets it: consent, PLAY, "+500 for a video".
TEST_F(InputTest, AnAdOverlayTakesEveryInputAndPaysTheScreenThatAskedForIt) {
    play::SessionOptions so;
    so.dataDir = dir.path().string();
    so.ads.initDelay = 0.0f;
    so.ads.video = AdScript::Video::Manual;  // a person at the window
    play::Session session(so);
    std::string error;
    ASSERT_TRUE(session.Boot(error)) << error;
    Engine& engine = session.engine();
    PointerInput pointers;
    AdOverlay overlay;
    InputRecorder recorder;
    InputMapper input(engine, pointers, overlay, &recorder);
    SceneWalk walk;
    WidgetList widgets;
    const glm::vec2 size{1280.0f, 720.0f};
    auto send = [&](const SDL_Event& e) { input.Handle(e, widgets, size); };
    auto press = [&](SDL_Keycode key) {
        send(Key(key, true));
        send(Key(key, false));
    };
    auto step = [&](double seconds) {
        for (double t = 0; t < seconds; t += kStep) {
            input.BeforeStep(kStep);
            engine.Step(float(kStep));
            overlay.Update(Ads(engine), double(engine.time().unscaledTime));
            walk.Collect(engine);
            widgets.Collect(walk.canvases);
        }
    };
    auto stepUntilScene = [&](std::string_view scene) {
        for (int i = 0; i < 600 && engine.ActiveScene().name() != scene; ++i) {
            step(kStep);
        }
        return engine.ActiveScene().name() == scene;
    };
    step(0.5);
    press(SDLK_RETURN);  // consent
    ASSERT_TRUE(stepUntilScene("MainMenu"));
    step(0.5);
    press(SDLK_RETURN);  // PLAY
    ASSERT_TRUE(stepUntilScene("VehicleSelection"));
    step(0.5);
    ASSERT_TRUE(play::ClickByName(engine, "VideoCashButton"));
    step(0.2);
    ASSERT_TRUE(Ads(engine).videoPlaying());

    // Before the countdown is over: Enter, the controller and the wheel do nothing at all.
    press(SDLK_RETURN);
    send(PadButton(SDL_CONTROLLER_BUTTON_A, true));
    send(PadButton(SDL_CONTROLLER_BUTTON_A, false));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    send(wheel);
    step(AdOverlay::kRewardCountdown + 0.5);
    EXPECT_EQ(engine.ActiveScene().name(), "VehicleSelection") << "nothing went through";
    ASSERT_TRUE(Ads(engine).videoPlaying());
    EXPECT_EQ(engine.System<PrefStore>().GetInt(PrefKeys::PlayerCash), 0);

    // "Collect reward" is up: Enter takes it, on the screen that asked, which stays.
    press(SDLK_RETURN);
    step(0.5);
    EXPECT_FALSE(Ads(engine).videoPlaying());
    EXPECT_EQ(engine.ActiveScene().name(), "VehicleSelection");
    EXPECT_EQ(engine.System<PrefStore>().GetInt(PrefKeys::PlayerCash), 500);

    // A second video closed with Esc pays nothing and leaves nothing behind.
    ASSERT_TRUE(play::ClickByName(engine, "VideoCashButton"));
    step(0.2);
    ASSERT_TRUE(Ads(engine).videoPlaying());
    press(SDLK_ESCAPE);
    step(0.5);
    EXPECT_FALSE(Ads(engine).videoPlaying());
    EXPECT_EQ(engine.ActiveScene().name(), "VehicleSelection") << "Esc closed the video only";
    EXPECT_EQ(engine.System<PrefStore>().GetInt(PrefKeys::PlayerCash), 500);

    // With the overlay gone the keys are the screen's again.
    press(SDLK_RETURN);
    EXPECT_TRUE(stepUntilScene("LevelSelection"));
}

}  // namespace
}  // namespace cl::frontend
