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

// A release goes where its press went: a game widget pressed beside the card is let go even when
// the mouse is over the card by then.
TEST(ControlsCardTest, MouseReleaseFollowsItsPress) {
    ControlsCard card;
    EXPECT_FALSE(card.Consumes(Mouse(true), false));
    EXPECT_FALSE(card.Consumes(Mouse(false), true));
    EXPECT_TRUE(card.Consumes(Mouse(true), true));
    EXPECT_TRUE(card.Consumes(Mouse(false), false));
    EXPECT_FALSE(card.Consumes(KeyDown(SDLK_b), true)) << "keys are the game's";
}

// The card draws (ImGui aborts on an unbalanced style stack) and goes with its screen.
TEST(ControlsCardTest, CardDrawsAndGoesWithItsScreen) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ControlsCard card;
    const KeyBindings bindings = KeyBindings::Defaults();
    const CanvasMapping mapping = CanvasMapping::ForWindow(1280, 720);
    // An auto-sized window is measured in its first frame and shown from the second.
    for (int frame = 0; frame < 2; ++frame) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        card.Draw(ControlsCard::Where::BesidePause, bindings, mapping, Fonts{}, 0);
        ImGui::Render();
    }
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
    EXPECT_TRUE(card.drawnPlace());
    ImGui::NewFrame();
    card.Draw(ControlsCard::Where::Hidden, bindings, mapping, Fonts{}, 0);
    ImGui::Render();
    EXPECT_EQ(ImGui::GetDrawData()->TotalVtxCount, 0);
    EXPECT_FALSE(card.drawnPlace());
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace cl::frontend
