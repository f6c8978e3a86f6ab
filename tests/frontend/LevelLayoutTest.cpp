// The level's screens as the window shows them: level 1 is played by the autopilot (a clean run,
// an overrun, a run left to time out), and at each state the widgets drawn are checked like the
// menu screens, with the window's own covers laid over the canvas: the banner ad and, where it
// shows, the controls card, measured as ImGui draws it at each window size (its text scales with
// the canvas, its spacing does not, so it is relatively taller in a small window).

#include <gtest/gtest.h>

#include <imgui.h>

#include <map>
#include <string>
#include <vector>

#include "gl/SceneWalk.h"
#include "menus/HostSettings.h"
#include "play/Autopilot.h"
#include "play/Controls.h"
#include "play/Session.h"
#include "run/SceneController.h"
#include "sdl/ControlsCard.h"
#include "sdl/SettingsBridge.h"
#include "support/EngineFixture.h"
#include "support/LayoutCheck.h"
#include "widgets/AdOverlay.h"

namespace cl::frontend {
namespace {

struct WindowSize {
    int width, height;
};
// The desktop's window sizes and a phone held landscape.
constexpr WindowSize kSizes[] = {{960, 540}, {1280, 720}, {1600, 900}, {844, 390}};

class LevelLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        std::string warning;
        fonts_ = LoadFonts(COMMUTER_FONT_DIR, warning);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // Where the controls card lies at this window size, drawn as the window draws it.
    std::optional<ControlsCard::Place> CardPlace(ControlsCard::Where where, WindowSize size) {
        ControlsCard card;
        KeyBindings bindings = KeyBindings::Defaults();
        const CanvasMapping mapping =
            CanvasMapping::ForWindow(float(size.width), float(size.height));
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(float(size.width), float(size.height));
        // An auto-sized window is measured in its first frame and shown from the second.
        for (int frame = 0; frame < 2; ++frame) {
            io.DeltaTime = 1.0f / 60.0f;
            ImGui::NewFrame();
            card.Draw(where, bindings, mapping, fonts_, 0);
            ImGui::Render();
        }
        return card.drawnPlace();
    }

    // The names of the widgets drawn now, in paint order.
    static std::string Drawn(Engine& engine) {
        SceneWalk walk;
        walk.Collect(engine);
        WidgetList widgets;
        widgets.Collect(walk.canvases);
        std::string names;
        for (const WidgetEntry& e : widgets.entries()) {
            names += e.object->name() + ";";
        }
        return names;
    }

    // Checks what is on screen now at every window size; a fault is kept with the first state it
    // was seen in.
    void Check(Engine& engine, const std::string& state) {
        SceneWalk walk;
        walk.Collect(engine);
        WidgetList widgets;
        widgets.Collect(walk.canvases);
        const SceneController* scenes = SceneController::instance.Get();
        const ControlsCard::Where where =
            ControlsCard::Placement(widgets, scenes != nullptr ? scenes->currentLevel : 0);
        for (const WindowSize size : kSizes) {
            const std::string at =
                " " + std::to_string(size.width) + "x" + std::to_string(size.height);
            std::vector<testing::Cover> covers;
            if (where != ControlsCard::Where::Hidden) {
                const auto place = CardPlace(where, size);
                if (!place) {
                    ADD_FAILURE() << "the controls card was not drawn at" << at << ", " << state;
                    continue;
                }
                covers.push_back({"the controls card", {place->min, place->max}});
            }
            for (const std::string& f : testing::LayoutFaults(engine.ActiveScene(), covers)) {
                std::string& where = faults_.emplace(f, state + ", at").first->second;
                if (where.find(at) == std::string::npos) {
                    where += at;
                }
            }
        }
        ++checks_;
    }

    // Plays level 1 with the autopilot, checking the layout each time what is drawn changes, and
    // once paused.
    void Play(play::AutopilotOptions options, const std::vector<std::string>& mustSee) {
        testing::TempDir dir;
        play::SessionOptions so;
        so.dataDir = dir.path().string();
        so.level = 1;
        play::Session session(so);
        std::string error;
        ASSERT_TRUE(session.Boot(error)) << error;
        Engine& engine = session.engine();
        options.level = 1;
        options.nextLevel = false;
        options.stopAfterLevel = 1;
        play::Autopilot pilot(options);
        std::map<std::string, bool> seen;
        bool paused = false;
        constexpr float kDt = 1.0f / 30.0f;
        std::string lastDrawn;
        int endFrames = 0;
        for (int frame = 0; frame < int(900.0f / kDt); ++frame) {
            pilot.Tick(engine);
            engine.Step(kDt);
            const std::string state = pilot.state();
            seen[state] = true;
            // Checked whenever what is drawn changes: a door button is up only for the frames
            // before the autopilot presses it.
            const std::string drawn = Drawn(engine);
            if (drawn.find("TurnAheadUI;") != std::string::npos) {
                seen["turn prompt"] = true;
            }
            if (drawn != lastDrawn) {
                lastDrawn = drawn;
                Check(engine, state);
            }
            if (!paused && state == "driving" && frame % 15 == 0) {
                paused = play::TogglePause(engine);
                engine.Step(kDt);
                Check(engine, "pause");
                seen["pause"] = true;
                // The settings over the pause: the small card of a host without keys, then the
                // wide one of the window with its controls and fullscreen.
                for (const bool window : {false, true}) {
                    if (window) {
                        SettingsBridge({}, true, true)
                            .Publish(engine.System<HostSettings>(), KeyBindings::Defaults(), false);
                    }
                    seen["settings"] = play::ClickByName(engine, "SettingsButton");
                    engine.Step(kDt);
                    Check(engine, window ? "settings, keys and fullscreen" : "settings");
                    play::ClickByName(engine, "CloseSettings");
                    engine.Step(kDt);
                }
                play::TogglePause(engine);
                engine.Step(kDt);
            }
            // An end screen is checked for a second once it is up.
            if (state == "level complete" || state == "line complete" || state == "game over" ||
                state == "time's up") {
                if (++endFrames > 30) {
                    break;
                }
            }
            if (SceneController::instance.Get() != nullptr &&
                engine.ActiveScene().name() != "Level" && frame > 10) {
                break;  // back to the menus: the level's screens are done
            }
        }
        for (const std::string& s : mustSee) {
            EXPECT_TRUE(seen[s]) << "the run never reached " << s;
        }
    }

    void Report() {
        EXPECT_GT(checks_, 0);
        for (const auto& [fault, state] : faults_) {
            ADD_FAILURE() << fault << " (" << state << ")";
        }
    }

    Fonts fonts_;
    std::map<std::string, std::string> faults_;
    int checks_ = 0;
};

// The layout check's banner is the one the window draws.
TEST_F(LevelLayout, TheCheckedBannerIsTheWindowsBanner) {
    const testing::Cover banner = testing::BannerCover();
    EXPECT_EQ(banner.box.min, AdOverlay::kBannerCentre - AdOverlay::kBannerSize * 0.5f);
    EXPECT_EQ(banner.box.max, AdOverlay::kBannerCentre + AdOverlay::kBannerSize * 0.5f);
}

TEST_F(LevelLayout, ACleanRunShowsNothingUnderTheBannerOrTheControlsCard) {
    Play({}, {"driving", "pause", "settings", "turn prompt", "at a stop", "boarding",
              "level complete"});
    Report();
}

TEST_F(LevelLayout, TheOverrunAndTimeOutScreensShowNothingUnderTheBanner) {
    play::AutopilotOptions overrun;
    overrun.skipStop = true;
    Play(overrun, {"driving", "game over"});
    play::AutopilotOptions idle;
    idle.idle = true;
    Play(idle, {"time offer", "time's up"});
    Report();
}

}  // namespace
}  // namespace cl::frontend
