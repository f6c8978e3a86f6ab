#include "widgets/WidgetLayout.h"

#include <string>
#include <vector>

#include "gl/SceneWalk.h"
#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

class WidgetLayoutTest : public testing::EngineTest {
protected:
    GameObject* MakeCanvas(Scene& s, const std::string& name, int order) {
        GameObject* go = s.CreateRoot(name);
        go->AddComponent<Canvas>()->sortingOrder = order;
        return go;
    }
    static GameObject* Rect(GameObject* parent, const std::string& name, glm::vec2 centre,
                            glm::vec2 size) {
        GameObject* go = parent->AddChild(name);
        go->AddComponent<UiRect>(centre, size);
        return go;
    }
    std::vector<std::string> PaintOrder() {
        SceneWalk walk;
        walk.Collect(engine);
        WidgetList list;
        list.Collect(walk.canvases);
        std::vector<std::string> names;
        for (const WidgetEntry& e : list.entries()) {
            names.push_back(e.object->name());
        }
        return names;
    }
    WidgetList Widgets() {
        SceneWalk walk;
        walk.Collect(engine);
        WidgetList list;
        list.Collect(walk.canvases);
        return list;
    }
};

TEST_F(WidgetLayoutTest, PaintsCanvasesBySortingOrderThenHierarchyPreOrder) {
    engine.LoadSceneNow("ui", [&](Scene& s) {
        GameObject* top = MakeCanvas(s, "Top", 5);
        Rect(top, "TopPanel", {640, 360}, {100, 100});
        GameObject* base = MakeCanvas(s, "Base", 0);
        GameObject* panel = Rect(base, "Panel", {640, 360}, {400, 300});
        Rect(panel, "PanelChild", {640, 360}, {50, 50});
        Rect(base, "Sibling", {100, 100}, {50, 50});
        GameObject* hidden = Rect(base, "Hidden", {100, 100}, {50, 50});
        Rect(hidden, "UnderHidden", {100, 100}, {50, 50});
        hidden->SetActive(false);
        // A nested canvas paints in its own turn, after the base canvas, before the top one.
        GameObject* nested = base->AddChild("Nested");
        nested->AddComponent<Canvas>()->sortingOrder = 1;
        Rect(nested, "NestedChild", {100, 100}, {50, 50});
        // A canvas found later with the same order paints after the earlier one.
        GameObject* tie = MakeCanvas(s, "Tie", 0);
        Rect(tie, "TieChild", {100, 100}, {50, 50});
    });
    StepFrames(1);
    EXPECT_EQ(PaintOrder(), (std::vector<std::string>{"Panel", "PanelChild", "Sibling", "TieChild",
                                                      "NestedChild", "TopPanel"}));
}

TEST_F(WidgetLayoutTest, LetterboxKeepsTheReferenceCanvasWholeAndCentred) {
    struct Case {
        float w, h, scale;
        glm::vec2 offset;
    };
    const Case cases[] = {
        {1280, 720, 1.0f, {0, 0}},    {2560, 1440, 2.0f, {0, 0}},
        {1280, 1024, 1.0f, {0, 152}},  // taller: bars above and below
        {1920, 720, 1.0f, {320, 0}},   // wider: bars left and right
        {640, 480, 0.5f, {0, 60}},
    };
    for (const Case& c : cases) {
        const CanvasMapping m = CanvasMapping::ForWindow(c.w, c.h);
        EXPECT_FLOAT_EQ(m.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(m.offset.x, c.offset.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(m.offset.y, c.offset.y) << c.w << "x" << c.h;
        const glm::vec2 back = m.ToReference(m.ToScreen({1280, 720}));
        EXPECT_NEAR(back.x, 1280, 1e-3);
        EXPECT_NEAR(back.y, 720, 1e-3);
    }
}

TEST_F(WidgetLayoutTest, TopmostWidgetUnderThePointerWins) {
    Button* under = nullptr;
    Button* over = nullptr;
    Slider* slider = nullptr;
    engine.LoadSceneNow("ui", [&](Scene& s) {
        GameObject* base = MakeCanvas(s, "Base", 0);
        GameObject* a = Rect(base, "Under", {200, 200}, {200, 200});
        a->AddComponent<Image>("button");
        under = a->AddComponent<Button>();
        // The label of a button leads to its button.
        Rect(a, "Label", {200, 200}, {200, 60})->AddComponent<Text>("GO");
        GameObject* b = Rect(base, "Over", {250, 250}, {100, 100});
        b->AddComponent<Image>("button");
        over = b->AddComponent<Button>();
        GameObject* sl = Rect(base, "Slider", {800, 200}, {300, 60});
        slider = sl->AddComponent<Slider>();
        Rect(sl, "Handle", {800, 200}, {40, 40})->AddComponent<Image>("circle");
        // A panel on a higher canvas blocks what lies below it; a bare text does not.
        GameObject* top = MakeCanvas(s, "Top", 3);
        Rect(top, "Blocker", {1100, 600}, {300, 200})->AddComponent<Image>("panel");
        Rect(top, "Caption", {200, 200}, {400, 100})->AddComponent<Text>("A caption");
        GameObject* under2 = Rect(base, "UnderBlocker", {1100, 600}, {100, 100});
        under2->AddComponent<Image>("button");
        under2->AddComponent<Button>();
    });
    StepFrames(1);
    const WidgetList list = Widgets();
    EXPECT_EQ(list.HitTest({270, 270}).button, over);
    EXPECT_EQ(list.HitTest({150, 150}).button, under);
    EXPECT_EQ(list.HitTest({150, 160}).button, under) << "the caption text lets the press through";
    EXPECT_EQ(list.HitTest({800, 200}).slider, slider) << "the handle image belongs to its slider";
    const WidgetHit blocked = list.HitTest({1100, 600});
    EXPECT_EQ(blocked.button, nullptr);
    EXPECT_EQ(blocked.slider, nullptr);
    ASSERT_NE(blocked.topmost, nullptr);
    EXPECT_EQ(blocked.topmost->name(), "Blocker");
    EXPECT_EQ(list.HitTest({640, 500}).topmost, nullptr);
}

TEST_F(WidgetLayoutTest, SliderValueFollowsThePointerAlongItsDirection) {
    Slider* across = nullptr;
    Slider* up = nullptr;
    UiRect* acrossRect = nullptr;
    UiRect* upRect = nullptr;
    engine.LoadSceneNow("ui", [&](Scene& s) {
        GameObject* base = MakeCanvas(s, "Base", 0);
        GameObject* a = Rect(base, "Across", {400, 300}, {200, 40});
        acrossRect = a->GetComponent<UiRect>();
        across = a->AddComponent<Slider>();
        across->minValue = -1;
        across->maxValue = 1;
        GameObject* b = Rect(base, "Up", {900, 400}, {60, 300});
        upRect = b->GetComponent<UiRect>();
        up = b->AddComponent<Slider>();
        up->maxValue = 15;
        up->direction = SliderDirection::BottomToTop;
    });
    struct Case {
        const char* what;
        Slider* slider;
        UiRect* rect;
        glm::vec2 point;
        float value;
    };
    const Case cases[] = {
        {"left end", across, acrossRect, {300, 300}, -1.0f},
        {"middle", across, acrossRect, {400, 310}, 0.0f},
        {"three quarters", across, acrossRect, {450, 290}, 0.5f},
        {"beyond the right end", across, acrossRect, {900, 300}, 1.0f},
        {"bottom", up, upRect, {900, 550}, 0.0f},
        {"top", up, upRect, {900, 250}, 15.0f},
        {"a third up", up, upRect, {880, 450}, 5.0f},
        {"below the bottom", up, upRect, {900, 700}, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SliderValueAt(*c.slider, *c.rect, c.point), c.value, 1e-4) << c.what;
    }
    // A widget moved with its object (a sliding panel) is hit and read where it is drawn.
    across->gameObject().transform().SetPosition({100, -50, 0});
    EXPECT_NEAR(SliderValueAt(*across, *acrossRect, {500, 350}), 0.0f, 1e-4);
}

}  // namespace
}  // namespace cl::frontend
