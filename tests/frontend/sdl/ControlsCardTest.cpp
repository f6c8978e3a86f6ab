#include "sdl/ControlsCard.h"

#include <imgui.h>

#include "content/SceneBuilders.h"
#include "gl/SceneWalk.h"
#include "play/Controls.h"
#include "play/Session.h"
#include "run/SceneController.h"
#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

SDL_Event KeyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event Mouse(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    return e;
}

// Where the card goes on the shipped level screens.
TEST(ControlsCardTest, ShowsWithLevelOnesObjectiveAndBesideThePauseScreen) {
    struct Case {
        int level;
        bool dismissObjective, pause;
        ControlsCard::Where expected;
    };
    const Case cases[] = {
        {1, false, false, ControlsCard::Where::WithObjective},
        {1, true, false, ControlsCard::Where::Hidden},
        {1, true, true, ControlsCard::Where::BesidePause},
        {2, false, false, ControlsCard::Where::Hidden},
        {2, true, true, ControlsCard::Where::BesidePause},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        play::SessionOptions so;
        so.dataDir = dir.path().string();
        so.level = c.level;
        play::Session session(so);
        std::string error;
        ASSERT_TRUE(session.Boot(error)) << error;
        Engine& engine = session.engine();
        engine.Step(1.0f / 60.0f);
        if (c.dismissObjective) {
            ASSERT_TRUE(play::ClickByName(engine, content::names::kObjectiveOk));
            engine.Step(1.0f / 60.0f);
        }
        if (c.pause) {
            ASSERT_TRUE(play::TogglePause(engine));
            engine.Step(1.0f / 60.0f);
        }
        SceneWalk walk;
        walk.Collect(engine);
        WidgetList widgets;
        widgets.Collect(walk.canvases);
        const SceneController* scenes = SceneController::instance.Get();
        ASSERT_NE(scenes, nullptr);
        EXPECT_EQ(ControlsCard::Placement(widgets, scenes->currentLevel), c.expected)
            << "level " << c.level << (c.dismissObjective ? ", objective closed" : "")
            << (c.pause ? ", paused" : "");
    }
}

// The key pressed for a control's key button takes that key's place, is saved and kept from the
// game; Esc keeps the old key.
TEST(ControlsCardTest, KeyPressedForAControlIsBoundSavedAndNotPlayed) {
    testing::TempDir dir;
    const auto file = dir.path() / "bindings.json";
    ControlsCard card(file);
    KeyBindings bindings = KeyBindings::Defaults();

    EXPECT_FALSE(card.Consumes(KeyDown(SDLK_b), bindings, false)) << "not waiting: the game's key";
    card.WaitForKey(Action::Brake, 0);
    EXPECT_TRUE(card.Consumes(KeyDown(SDLK_b), bindings, false));
    EXPECT_EQ(bindings.ActionFor(SDLK_b), Action::Brake);
    EXPECT_FALSE(card.waitingForKey());
    std::string warning;
    EXPECT_EQ(KeyBindings::Load(file, warning), bindings) << card.status();

    // The key button pressed is the key replaced: Speed up's second key, then a third one.
    card.WaitForKey(Action::Faster, 1);
    EXPECT_TRUE(card.Consumes(KeyDown(SDLK_i), bindings, false));
    card.WaitForKey(Action::Faster, 2);
    EXPECT_TRUE(card.Consumes(KeyDown(SDLK_k), bindings, false));
    EXPECT_EQ(bindings.KeysFor(Action::Faster),
              (std::vector<SDL_Keycode>{SDLK_UP, SDLK_i, SDLK_k}));

    card.WaitForKey(Action::Camera, 0);
    EXPECT_TRUE(card.Consumes(KeyDown(SDLK_ESCAPE), bindings, false)) << "Esc does not pause";
    EXPECT_EQ(bindings.ActionFor(SDLK_v), Action::Camera);
    EXPECT_EQ(bindings.ActionFor(SDLK_ESCAPE), Action::Pause);

    // Without a data folder the change holds for the run and says it is not stored.
    ControlsCard unsaved({});
    unsaved.WaitForKey(Action::Pause, 0);
    EXPECT_TRUE(unsaved.Consumes(KeyDown(SDLK_p), bindings, false));
    EXPECT_EQ(bindings.ActionFor(SDLK_p), Action::Pause);
    EXPECT_FALSE(unsaved.status().empty());
}

// A release goes where its press went: a game widget pressed beside the card is let go even when
// the mouse is over the card by then.
TEST(ControlsCardTest, MouseReleaseFollowsItsPress) {
    ControlsCard card({});
    KeyBindings bindings = KeyBindings::Defaults();
    EXPECT_FALSE(card.Consumes(Mouse(true), bindings, false));
    EXPECT_FALSE(card.Consumes(Mouse(false), bindings, true));
    EXPECT_TRUE(card.Consumes(Mouse(true), bindings, true));
    EXPECT_TRUE(card.Consumes(Mouse(false), bindings, false));
}

// Both cards draw (ImGui aborts on an unbalanced style stack), and leaving the screens that show
// the card closes the settings.
TEST(ControlsCardTest, CardsDrawAndCloseWithTheirScreen) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ControlsCard card({});
    KeyBindings bindings = KeyBindings::Defaults();
    const CanvasMapping mapping = CanvasMapping::ForWindow(1280, 720);
    int vertices[2] = {0, 0};
    for (int settings = 0; settings < 2; ++settings) {
        if (settings == 1) {
            card.OpenSettings();
        }
        // An auto-sized window is measured in its first frame and shown from the second.
        for (int frame = 0; frame < 2; ++frame) {
            io.DeltaTime = 1.0f / 60.0f;
            ImGui::NewFrame();
            card.Draw(ControlsCard::Where::BesidePause, bindings, mapping, Fonts{}, 0, false);
            ImGui::Render();
            vertices[settings] = ImGui::GetDrawData()->TotalVtxCount;
        }
    }
    EXPECT_GT(vertices[0], 0);
    EXPECT_GT(vertices[1], 0);
    EXPECT_TRUE(card.settingsOpen());
    ImGui::NewFrame();
    card.Draw(ControlsCard::Where::Hidden, bindings, mapping, Fonts{}, 0, false);
    ImGui::Render();
    EXPECT_EQ(ImGui::GetDrawData()->TotalVtxCount, 0);
    EXPECT_FALSE(card.settingsOpen());
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace cl::frontend
