#include <glm/geometric.hpp>

#include "sdl/Input.h"
#include "gl/CameraRig.h"
#include "gl/SceneWalk.h"
#include "platform/spline/SplineFollower.h"
#include "play/Controls.h"
#include "play/Session.h"
#include "support/EngineFixture.h"
#include "train/TrainInputController.h"

namespace cl::frontend {
namespace {

SDL_Event KeyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

// On level 1 under way: F puts the eye at the front of the leading carriage looking along the
// track, a change of camera goes back to the game's views.
TEST(CabViewTest, TheCabViewLooksAlongTheTrackFromTheFront) {
    testing::TempDir dir;
    play::SessionOptions so;
    so.dataDir = dir.path().string();
    so.level = 1;
    play::Session session(so);
    std::string error;
    ASSERT_TRUE(session.Boot(error)) << error;
    Engine& engine = session.engine();
    engine.Step(1.0f / 60.0f);
    ASSERT_TRUE(play::ClickByName(engine, "ObjectiveOkButton"));
    engine.Step(1.0f / 60.0f);
    ASSERT_TRUE(play::SetSpeed(engine, 10.0f));
    PointerInput pointers;
    AdOverlay overlay;
    InputMapper input(engine, pointers, overlay, nullptr);
    WidgetList widgets;
    CameraRig rig;
    auto step = [&] {
        engine.Step(1.0f / 60.0f);
        rig.SetCab(input.cabView());
        rig.Advance(FindMainCamera(engine), 1.0f / 60.0f);
    };
    for (int i = 0; i < 120; ++i) {
        step();
    }
    const TrainInputController* drive = nullptr;
    for (int i = 0; i < engine.ActiveScene().rootCount() && drive == nullptr; ++i) {
        drive = engine.ActiveScene().GetRoot(i)->GetComponentInChildren<TrainInputController>();
    }
    ASSERT_NE(drive, nullptr);
    const Transform& lead = drive->m_SplineControllers.front()->transform();
    auto fromFront = [&] { return glm::length(rig.view().eye - lead.position()); };
    const float gameView = fromFront();
    EXPECT_GT(gameView, 5.0f) << "the game's view frames the train from outside";

    input.Handle(KeyDown(SDLK_f), widgets, {1280, 720});
    step();
    const glm::vec3 expected = lead.position() + glm::vec3(0, CameraRig::kCabHeight, 0) +
                               lead.forward() * CameraRig::kCabAhead;
    EXPECT_LT(glm::length(rig.view().eye - expected), 0.01f);
    EXPECT_GT(glm::dot(rig.view().forward, glm::normalize(lead.forward())), 0.999f);
    step();  // under way the eye stays with the front
    EXPECT_LT(fromFront(), 3.0f);

    input.Handle(KeyDown(SDLK_v), widgets, {1280, 720});
    step();
    EXPECT_FALSE(input.cabView());
    EXPECT_GT(fromFront(), 5.0f);
}

}  // namespace
}  // namespace cl::frontend
