/*
 * Checks when input posted to the UiSystem reaches buttons and sliders, and when it is dropped.
 * The fixture puts a probe component in the scene and subscribes listeners to the widgets, so
 * frame phases and widget events land in one journal whose order shows where delivery happens. A
 * second list records what the system itself reports through onInput. Each test calls Build first,
 * posts input between frames or from inside a phase through the probe, then steps fixed-length
 * frames and compares the lists.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Ui.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

// Writes the phases of each frame into a shared journal and can run a step inside one of them.
class PhaseProbe : public Component {
public:
    // The probe keeps a reference, not a copy, so the journal has to exist for as long as frames
    // are stepped.
    explicit PhaseProbe(std::vector<std::string>& journal) : journal_(journal) {}
    void FixedUpdate() override {
        journal_.push_back("fixed");
        if (onFixed) {
            // The member is emptied before the step runs, so a step fires in one frame only, and a
            // step that sets a new one does not have it wiped on return.
            std::exchange(onFixed, nullptr)();
        }
    }
    void Update() override {
        journal_.push_back("update");
        if (onUpdate) {
            std::exchange(onUpdate, nullptr)();
        }
    }
    std::function<void()> onFixed;
    std::function<void()> onUpdate;

private:
    std::vector<std::string>& journal_;
};

// A panel with a button and a slider whose listeners write into the journal.
struct Widgets {
    // Plain pointers to objects the engine owns. Once a case has destroyed a widget and its
    // removal is complete, they must not be followed.
    GameObject* panel;
    GameObject* buttonObject;
    Button* button;
    GameObject* sliderObject;
    Slider* slider;
};

class UiSystemTest : public testing::EngineTest {
protected:
    UiSystemTest() {
        probe = engine.CreateObject("Probe")->AddComponent<PhaseProbe>(journal);
        // Flattens each report to "object:kind", such as "Button:click", so a whole sequence can
        // be compared in one go.
        ui().onInput.Subscribe([this](const GameObject& go, std::string_view kind) {
            inputs.push_back(go.name() + ":" + std::string(kind));
        });
    }
    // Makes a fresh panel with its two widgets and leaves both lists empty. It may run several
    // times in one test; earlier panels stay in the scene in whatever state the test left them.
    Widgets Build() {
        Widgets w{};
        w.panel = engine.CreateObject("Panel");
        w.buttonObject = w.panel->AddChild("Button");
        w.button = w.buttonObject->AddComponent<Button>();
        w.button->onClick.Subscribe([this] { journal.push_back("click"); });
        w.button->onPointerDown.Subscribe([this] { journal.push_back("down"); });
        w.button->onPointerUp.Subscribe([this] { journal.push_back("up"); });
        w.sliderObject = w.panel->AddChild("Slider");
        w.slider = w.sliderObject->AddComponent<Slider>();
        w.slider->maxValue = 10.0f;
        // The value is cut to a whole number in the journal: 4.0 reads "value 4", and an unrounded
        // 9.8 would read "value 9".
        w.slider->onValueChanged.Subscribe(
            [this](float v) { journal.push_back("value " + std::to_string(int(v))); });
        StepOneFixed();  // Start has run
        // The set-up frame has already written its own "fixed" and "update", which would otherwise
        // stand in front of what a test expects.
        journal.clear();
        inputs.clear();
        return w;
    }
    UiSystem& ui() { return engine.System<UiSystem>(); }
    // One frame with exactly one fixed step, so the journal shows where the message phase sits.
    void StepOneFixed() { engine.Step(engine.time().fixedDeltaTime); }
    // Compares whole entries and gives 0 when there is none, which is how the tests prove that
    // something did not happen.
    [[nodiscard]] int Seen(const std::string& entry) const {
        return int(std::count(journal.begin(), journal.end(), entry));
    }

    std::vector<std::string> journal;
    // Filled by the system's onInput, not by the widgets' listeners, so it tells input that was
    // delivered from a widget that merely reacted.
    std::vector<std::string> inputs;
    PhaseProbe* probe = nullptr;
};

TEST_F(UiSystemTest, QueuedInputArrivesInTheNextFramesMessagePhase) {
    const Widgets w = Build();
    ui().PostClick(*w.button);
    ui().PostPointerDown(*w.button);
    ui().PostPointerUp(*w.button);
    ui().PostSliderValue(*w.slider, 4.0f);
    EXPECT_TRUE(journal.empty()) << "nothing runs inside the Post calls";
    // The value is checked as well as the journal: a slider moved early but silently would pass
    // the journal check alone.
    EXPECT_FLOAT_EQ(w.slider->value(), 0.0f);

    StepOneFixed();
    // After the fixed step, before Update, in the order posted.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"fixed", "click", "down", "up", "value 4", "update"}));
    // The system's own record follows the same order as the listeners and names a slider input
    // "slider" without its value.
    EXPECT_EQ(inputs, (std::vector<std::string>{"Button:click", "Button:down", "Button:up",
                                                "Slider:slider"}));
    EXPECT_FLOAT_EQ(w.slider->value(), 4.0f);

    journal.clear();
    StepOneFixed();
    EXPECT_EQ(journal, (std::vector<std::string>{"fixed", "update"})) << "delivered only once";
}

TEST_F(UiSystemTest, QueuedSliderValueIsConstrainedLikeAnyOther) {
    const Widgets w = Build();
    w.slider->wholeNumbers = true;
    ui().PostSliderValue(*w.slider, 42.3f);
    // 42.3 is clamped to 10 and 9.8 rounds to 10, so the second post finds the slider already
    // there and raises no event.
    ui().PostSliderValue(*w.slider, 9.8f);  // rounds to the value it already has
    StepOneFixed();
    EXPECT_FLOAT_EQ(w.slider->value(), 10.0f);
    EXPECT_EQ(Seen("value 10"), 1);
    // Both posts are recorded although only one changed the value: the record is of input
    // delivered, not of its effect.
    EXPECT_EQ(inputs, (std::vector<std::string>{"Slider:slider", "Slider:slider"}));
}

TEST_F(UiSystemTest, InputQueuedDuringAFrameWaitsForTheNextFrame) {
    const Widgets w = Build();
    // Posted during Update, after this frame's message phase.
    probe->onUpdate = [&] { ui().PostClick(*w.button); };
    StepOneFixed();
    // The click is queued but not yet seen; it shows up only after the next step, between "fixed"
    // and "update".
    EXPECT_EQ(journal, (std::vector<std::string>{"fixed", "update"}));
    journal.clear();
    StepOneFixed();
    EXPECT_EQ(journal, (std::vector<std::string>{"fixed", "click", "update"}));

    // Posted during the fixed step, which comes before this frame's message phase: still the next
    // frame, never the one it was posted in.
    journal.clear();
    probe->onFixed = [&] { ui().PostSliderValue(*w.slider, 7.0f); };
    StepOneFixed();
    EXPECT_EQ(journal, (std::vector<std::string>{"fixed", "update"}));
    journal.clear();
    StepOneFixed();
    EXPECT_EQ(journal, (std::vector<std::string>{"fixed", "value 7", "update"}));
}

struct GoneCase {
    const char* what;
    // Receives the widgets built for this case and takes them out of action after the input has
    // been queued.
    std::function<void(Engine&, const Widgets&)> meanwhile;
    // Post and change inside one Update, so that a destruction completes before delivery;
    // otherwise both happen between frames.
    bool duringUpdate = false;
};

TEST_F(UiSystemTest, QueuedInputIsDroppedWhenTheWidgetWentAwayMeanwhile) {
    // Without the flag, a destroyed widget is still in memory when delivery looks at it. With it,
    // removal finishes at the end of the first frame, so delivery in the second meets a widget
    // that no longer exists.
    const GoneCase cases[] = {
        {"widgets deactivated",
         [](Engine&, const Widgets& w) {
             w.buttonObject->SetActive(false);
             w.sliderObject->SetActive(false);
         }},
        {"their parent deactivated", [](Engine&, const Widgets& w) { w.panel->SetActive(false); }},
        {"components disabled",
         [](Engine&, const Widgets& w) {
             w.button->SetEnabled(false);
             w.slider->SetEnabled(false);
         }},
        {"no longer interactable",
         [](Engine&, const Widgets& w) {
             w.button->interactable = false;
             w.slider->interactable = false;
         }},
        {"objects destroyed, not yet removed",
         [](Engine& e, const Widgets& w) {
             e.Destroy(w.buttonObject);
             e.Destroy(w.sliderObject);
         }},
        {"parent destroyed, not yet removed",
         [](Engine& e, const Widgets& w) { e.Destroy(w.panel); }},
        {"components destroyed, not yet removed",
         [](Engine& e, const Widgets& w) {
             e.Destroy(w.button);
             e.Destroy(w.slider);
         }},
        {"objects destroyed and removed",
         [](Engine& e, const Widgets& w) {
             e.Destroy(w.buttonObject);
             e.Destroy(w.sliderObject);
         },
         true},
        {"components destroyed and removed",
         [](Engine& e, const Widgets& w) {
             e.Destroy(w.button);
             e.Destroy(w.slider);
         },
         true},
        {"deactivated during the frame",
         [](Engine&, const Widgets& w) { w.panel->SetActive(false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Widgets w = Build();
        // Captures this round's case and widgets by reference, so it has to run before the loop
        // body ends. The first step below sees to that when it is handed to the probe.
        auto postAndChange = [&] {
            ui().PostClick(*w.button);
            ui().PostPointerDown(*w.button);
            ui().PostSliderValue(*w.slider, 5.0f);
            c.meanwhile(engine, w);
        };
        if (c.duringUpdate) {
            probe->onUpdate = postAndChange;
        } else {
            postAndChange();
        }
        // Two frames cover both kinds of case: input posted between frames is due in the first,
        // input posted during Update only in the second.
        StepOneFixed();
        StepOneFixed();
        EXPECT_EQ(Seen("click"), 0);
        EXPECT_EQ(Seen("down"), 0);
        EXPECT_EQ(Seen("value 5"), 0);
        EXPECT_TRUE(inputs.empty()) << "dropped input is not recorded";
    }
}

TEST_F(UiSystemTest, QueuedReleaseReachesAHiddenButtonSoItIsNotLeftHeld) {
    const Widgets w = Build();
    ui().PostPointerDown(*w.button);
    StepOneFixed();
    ui().PostPointerUp(*w.button);
    // The press was delivered while the panel was showing. The release is already queued when the
    // panel is hidden, so it is delivered to an inactive button, where a click or a press would be
    // dropped.
    w.panel->SetActive(false);
    StepOneFixed();
    EXPECT_EQ(Seen("down"), 1);
    EXPECT_EQ(Seen("up"), 1);
    EXPECT_EQ(inputs, (std::vector<std::string>{"Button:down", "Button:up"}));
}

}  // namespace
}  // namespace cl
