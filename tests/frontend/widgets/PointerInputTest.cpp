#include "widgets/PointerInput.h"

#include <string>
#include <vector>

#include "gl/SceneWalk.h"
#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

// A brake-like held button, a plain button and a slider, with journals of what reached them.
class PointerInputTest : public testing::EngineTest {
protected:
    void SetUp() override {
        engine.LoadSceneNow("ui", [&](Scene& s) {
            GameObject* canvas = s.CreateRoot("Canvas");
            canvas->AddComponent<Canvas>();
            auto add = [&](const std::string& name, glm::vec2 c, glm::vec2 size) {
                GameObject* go = canvas->AddChild(name);
                go->AddComponent<UiRect>(c, size);
                go->AddComponent<Image>("button");
                return go;
            };
            brake = add("BrakeButton", {1000, 600}, {150, 150})->AddComponent<Button>();
            doors = add("DoorButton", {640, 600}, {200, 80})->AddComponent<Button>();
            speed = add("SpeedSlider", {1200, 400}, {80, 400})->AddComponent<Slider>();
            speed->maxValue = 15;
            speed->direction = SliderDirection::BottomToTop;
        });
        brake->onPointerDown.Subscribe([this] { journal.push_back("brake down"); });
        brake->onPointerUp.Subscribe([this] { journal.push_back("brake up"); });
        brake->onClick.Subscribe([this] { journal.push_back("brake click"); });
        doors->onClick.Subscribe([this] { journal.push_back("doors click"); });
        input.onPosted = [this](std::string_view kind, GameObject& go, float) {
            posted.push_back(go.name() + " " + std::string(kind));
        };
        Refresh();
    }
    void Refresh() {
        walk.Collect(engine);
        widgets.Collect(walk.canvases);
    }

    Button* brake = nullptr;
    Button* doors = nullptr;
    Slider* speed = nullptr;
    SceneWalk walk;
    WidgetList widgets;
    PointerInput input;
    std::vector<std::string> journal;
    std::vector<std::string> posted;
};

TEST_F(PointerInputTest, ReleaseOnTheButtonClicksAndReleaseOffItOnlyLetsGo) {
    input.Down(engine, widgets, 0, {640, 600});
    StepFrames(1);
    EXPECT_TRUE(journal.empty()) << "a press alone is no click";
    input.Up(engine, 0, {650, 610});
    StepFrames(1);
    EXPECT_EQ(journal, std::vector<std::string>{"doors click"});

    journal.clear();
    input.Down(engine, widgets, 0, {640, 600});
    input.Up(engine, 0, {640, 300});  // slid off before letting go
    StepFrames(1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(PointerInputTest, BrakeIsHeldByOneFingerWhileAnotherDragsTheSlider) {
    input.Down(engine, widgets, 1, {1000, 600});
    input.Down(engine, widgets, 2, {1200, 600});  // the slider's bottom: 0
    StepFrames(1);
    EXPECT_EQ(journal, std::vector<std::string>{"brake down"});
    EXPECT_TRUE(input.IsHeld(brake));
    EXPECT_TRUE(input.IsDragged(speed));
    input.Move(engine, 2, {1200, 400});  // half way up
    input.Move(engine, 1, {1200, 200});  // the brake finger wanders: no slider change from it
    StepFrames(1);
    EXPECT_FLOAT_EQ(speed->value(), 7.5f);
    input.Up(engine, 2, {1200, 300});
    StepFrames(1);
    EXPECT_FLOAT_EQ(speed->value(), 11.25f) << "the value where the finger left";
    EXPECT_TRUE(input.IsHeld(brake));
    input.Up(engine, 1, {1200, 200});
    StepFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"brake down", "brake up"}));
    EXPECT_FALSE(input.active());
    EXPECT_EQ(posted, (std::vector<std::string>{"BrakeButton down", "SpeedSlider slider",
                                                "SpeedSlider slider", "SpeedSlider slider",
                                                "BrakeButton up"}));
}

TEST_F(PointerInputTest, LosingFocusReleasesHeldButtonsWithoutClicking) {
    input.Down(engine, widgets, 0, {1000, 600});
    input.ReleaseAll(engine);
    StepFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"brake down", "brake up"}));
    input.Up(engine, 0, {1000, 600});  // the late release finds nothing held
    StepFrames(1);
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(PointerInputTest, NonInteractableAndVanishedWidgetsTakeNoInput) {
    doors->interactable = false;
    input.Down(engine, widgets, 0, {640, 600});
    input.Up(engine, 0, {640, 600});
    StepFrames(1);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(posted.empty());

    // Held while its object is destroyed: the release is dropped quietly.
    input.Down(engine, widgets, 0, {1200, 500});
    engine.Destroy(&speed->gameObject());
    StepFrames(1);
    input.Move(engine, 0, {1200, 300});
    input.Up(engine, 0, {1200, 300});
    StepFrames(1);
    EXPECT_FALSE(input.active());
}

}  // namespace
}  // namespace cl::frontend
