/*
 * Checks the rules of Slider and Button by calling them directly, with no input queue in between.
 * The slider tests follow an input through clamping and rounding to the decision whether listeners
 * are told. The button tests cover listener order, which calls a blocked button ignores, and the
 * focus, which the UiSystem holds. Calls take effect at once, so results are read without stepping
 * a frame; only the check on a destroyed focused object steps one, to let the removal finish.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "platform/ui/Ui.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

using WidgetsTest = testing::EngineTest;

// --- Slider -------------------------------------------------------------------------------------

struct SliderCase {
    const char* what;
    // The limits are set on the slider before the input is given, so the expected value is the
    // input as constrained by them.
    float minValue, maxValue;
    bool wholeNumbers;
    float input;
    float expected;
};

TEST_F(WidgetsTest, SliderClampsAndRoundsTheValueItIsGiven) {
    const float inf = std::numeric_limits<float>::infinity();
    // Clamping comes before rounding, so 12.7 in a range of 0 to 10 gives 10 and not 13. Rounding
    // goes to the nearest whole number, not towards zero: -2.7 gives -3. Not-a-number compares
    // false with both limits, so it needs a result of its own, the minimum.
    const SliderCase cases[] = {
        {"inside the range", 0.0f, 1.0f, false, 0.25f, 0.25f},
        {"above the maximum", 0.0f, 1.0f, false, 1.5f, 1.0f},
        {"below the minimum", 0.0f, 1.0f, false, -2.0f, 0.0f},
        {"negative range", -10.0f, -2.0f, false, 0.0f, -2.0f},
        {"whole numbers round down", 0.0f, 10.0f, true, 3.4f, 3.0f},
        {"whole numbers round up", 0.0f, 10.0f, true, 3.6f, 4.0f},
        {"whole numbers clamp first", 0.0f, 10.0f, true, 12.7f, 10.0f},
        {"whole numbers below zero", -5.0f, 5.0f, true, -2.7f, -3.0f},
        {"not a number falls to the minimum", 2.0f, 8.0f, false, std::nanf(""), 2.0f},
        {"plus infinity is the maximum", 2.0f, 8.0f, false, inf, 8.0f},
        {"minus infinity is the minimum", 2.0f, 8.0f, false, -inf, 2.0f},
    };
    GameObject* go = engine.CreateObject("Slider");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both setters have to constrain the value in the same way; they may differ only in
        // telling listeners.
        for (bool notify : {true, false}) {
            // A new slider for each try, so no value or limit is carried over from the case
            // before.
            auto* slider = go->AddComponent<Slider>();
            slider->minValue = c.minValue;
            slider->maxValue = c.maxValue;
            slider->wholeNumbers = c.wholeNumbers;
            if (notify) {
                slider->SetValue(c.input);
            } else {
                slider->SetValueWithoutNotify(c.input);
            }
            EXPECT_FLOAT_EQ(slider->value(), c.expected) << (notify ? "SetValue" : "WithoutNotify");
        }
    }
}

TEST_F(WidgetsTest, SliderNotifiesOnlyWhenTheValueChanges) {
    auto* slider = engine.CreateObject("Speed")->AddComponent<Slider>();
    slider->maxValue = 10.0f;
    slider->wholeNumbers = true;
    std::vector<float> seen;
    slider->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });

    slider->SetValue(3.2f);   // 3
    // The comparison is made on the constrained value. The inputs 3.2 and 3.4 differ, but both
    // round to 3, so listeners hear of it once.
    slider->SetValue(3.4f);   // still 3: no second call
    slider->SetValue(0.1f);   // 0
    slider->SetValue(0.0f);   // unchanged
    slider->SetValue(25.0f);  // clamped to 10
    slider->SetValue(11.0f);  // clamped to 10 again: unchanged
    // Six calls give three notifications, and listeners receive the constrained value: 10 for an
    // input of 25.
    EXPECT_EQ(seen, (std::vector<float>{3.0f, 0.0f, 10.0f}));
}

TEST_F(WidgetsTest, SliderSetValueWithoutNotifyMovesSilentlyAndCountsAsTheNewValue) {
    auto* slider = engine.CreateObject("Volume")->AddComponent<Slider>();
    int calls = 0;
    slider->onValueChanged.Subscribe([&](float) { ++calls; });

    slider->SetValueWithoutNotify(0.6f);
    EXPECT_FLOAT_EQ(slider->value(), 0.6f);
    EXPECT_EQ(calls, 0);
    // Shows that the silent call replaced the value used for comparison. Had it not, this call
    // would look like a change and notify.
    slider->SetValue(0.6f);  // the value it already has
    EXPECT_EQ(calls, 0);
    slider->SetValue(0.2f);
    EXPECT_EQ(calls, 1);
}

TEST_F(WidgetsTest, SliderNormalizedValueSpansMinToMax) {
    auto* slider = engine.CreateObject("Turn")->AddComponent<Slider>();
    slider->minValue = -1.0f;
    slider->maxValue = 3.0f;
    slider->SetValue(0.0f);
    // (0 - -1) / (3 - -1) = 1 / 4 = 0.25.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
    // Minimum and maximum are now both -1, so the divisor would be zero; the result has to be 0
    // rather than not-a-number.
    slider->maxValue = slider->minValue;
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.0f);  // an empty range does not divide by zero
}

// --- Button -------------------------------------------------------------------------------------

TEST_F(WidgetsTest, ButtonRunsClickListenersInSubscriptionOrder) {
    auto* button = engine.CreateObject("Pause")->AddComponent<Button>();
    std::vector<int> order;
    button->onClick.Subscribe([&] { order.push_back(1); });
    button->onClick.Subscribe([&] { order.push_back(2); });
    button->onClick.Subscribe([&] { order.push_back(3); });
    button->Click();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

struct BlockedCase {
    const char* what;
    // A plain function pointer is enough because the cases capture nothing. Each is given all
    // three objects and changes the one it needs.
    void (*block)(GameObject& parent, GameObject& self, Button& button);
};

TEST_F(WidgetsTest, ButtonIgnoresClicksAndPressesUnlessActiveEnabledAndInteractable) {
    const BlockedCase cases[] = {
        {"not interactable", [](GameObject&, GameObject&, Button& b) { b.interactable = false; }},
        {"object inactive", [](GameObject&, GameObject& self, Button&) { self.SetActive(false); }},
        {"parent inactive", [](GameObject& p, GameObject&, Button&) { p.SetActive(false); }},
        {"component disabled", [](GameObject&, GameObject&, Button& b) { b.SetEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new panel for each case, since a block is not undone: a panel switched off once would
        // hide every later button too.
        GameObject* panel = engine.CreateObject("Panel");
        GameObject* self = panel->AddChild("Brake");
        auto* button = self->AddComponent<Button>();
        int clicks = 0, downs = 0, ups = 0;
        // The listeners refer to counters of this round, so the button must not be used once the
        // round is over.
        button->onClick.Subscribe([&] { ++clicks; });
        button->onPointerDown.Subscribe([&] { ++downs; });
        button->onPointerUp.Subscribe([&] { ++ups; });

        c.block(*panel, *self, *button);
        button->Click();
        button->PointerDown();
        button->PointerUp();
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(downs, 0);
        // A release always arrives, so a held control is never left pressed.
        EXPECT_EQ(ups, 1);
    }
}

TEST_F(WidgetsTest, ButtonPointerDownAndUpReachTheirOwnListeners) {
    auto* button = engine.CreateObject("Brake")->AddComponent<Button>();
    std::vector<std::string> seen;
    button->onClick.Subscribe([&] { seen.push_back("click"); });
    button->onPointerDown.Subscribe([&] { seen.push_back("down"); });
    button->onPointerUp.Subscribe([&] { seen.push_back("up"); });
    // A press followed by a release does not make a click by itself; only Click runs the click
    // listeners, so "click" must be missing below.
    button->PointerDown();
    button->PointerUp();
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
}

TEST_F(WidgetsTest, ButtonSelectGivesItTheFocus) {
    GameObject* first = engine.CreateObject("Play");
    GameObject* second = engine.CreateObject("Settings");
    auto* a = first->AddComponent<Button>();
    auto* b = second->AddComponent<Button>();
    auto& ui = engine.System<UiSystem>();
    // Adding buttons does not move the focus; nothing holds it until one is selected.
    EXPECT_EQ(ui.currentSelectedGameObject(), nullptr);

    a->Select();
    EXPECT_EQ(ui.currentSelectedGameObject(), first);
    b->Select();
    EXPECT_EQ(ui.currentSelectedGameObject(), second);

    // Focus is held by handle: a destroyed object is no longer focused.
    engine.Destroy(second);
    // The destruction is completed by the frame, after which the lookup of the focused object
    // gives null instead of a stale pointer.
    StepFrames(1);
    EXPECT_EQ(ui.currentSelectedGameObject(), nullptr);
}

}  // namespace
}  // namespace cl
