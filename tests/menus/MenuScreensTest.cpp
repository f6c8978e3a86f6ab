// The menu screens as the player sees them: the shipped game is booted, each screen is opened
// the way a player opens it, and the widgets drawn on it are checked against each other, the
// canvas and the banner ad; then the keyboard's back and default keys are pressed on each screen.
//
// Layout is checked in the 1280x720 reference canvas. The window scales that canvas uniformly
// (letterboxed), text included, so 1280x720, 1600x900 and 960x540 show the same layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "content/SceneBuilders.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Ui.h"
#include "play/Controls.h"
#include "play/MenuKeys.h"
#include "play/Script.h"
#include "play/Session.h"
#include "run/PrefKeys.h"
#include "support/LayoutCheck.h"
#include "support/ShippedGame.h"

namespace cl {
namespace {

using testing::LayoutFaults;

class MenuScreens : public testing::ShippedGameTest {
protected:
    // Presses a widget and lets the press and the screen's answer run (a panel's slide included).
    void PressAndSettle(std::string_view name) {
        ASSERT_TRUE(play::ClickByName(engine(), name)) << name;
        Step(30);
    }
    // Steps until the named scene is active and its first frames have run; false after 10 s.
    bool StepUntil(std::string_view scene) {
        for (int i = 0; i < 600; ++i) {
            if (engine().ActiveScene().name() == scene) {
                Step(2);
                return true;
            }
            Step();
        }
        return false;
    }
    bool Active(std::string_view path) {
        GameObject* go = engine().ActiveScene().Find(path);
        return go != nullptr && go->activeInHierarchy();
    }
};

// A screen as a player reaches it: the scene, what is stored before, the presses that open it.
struct ScreenCase {
    const char* title;
    const char* scene;
    std::vector<std::pair<std::string_view, int32_t>> stored;
    std::vector<std::string_view> presses;
};

const std::vector<ScreenCase>& Screens() {
    static const std::vector<ScreenCase> cases = {
        {"consent", "StartUp", {}, {}},
        {"splash", "StartUp", {}, {"AgreeButton"}},
        {"main menu", "MainMenu", {}, {}},
        {"main menu, options closed", "MainMenu", {}, {"OptionsButton"}},
        {"main menu, options open again", "MainMenu", {}, {"OptionsButton", "OptionsButton"}},
        {"settings", "MainMenu", {}, {"SettingsButton"}},
        {"exit", "MainMenu", {}, {"ExitButton"}},
        {"showroom, owned train", "VehicleSelection", {}, {}},
        {"showroom, locked train", "VehicleSelection", {}, {"Vehicle1"}},
        {"showroom, last train", "VehicleSelection", {}, {"Vehicle3"}},
        {"showroom, not enough cash", "VehicleSelection", {}, {"Vehicle1", "BuyButton"}},
        {"showroom, previous first", "VehicleSelection", {}, {"Vehicle2", "BuyButton"}},
        {"levels, first", "LevelSelection", {}, {}},
        {"levels, middle", "LevelSelection", {{PrefKeys::LevelsUnlocked, 5}}, {}},
        {"levels, scrolled", "LevelSelection", {{PrefKeys::LevelsUnlocked, 5}}, {"ScrollRight"}},
        {"levels, last", "LevelSelection", {{PrefKeys::LevelsUnlocked, 12}}, {}},
        {"levels, locked selected", "LevelSelection", {}, {"Canvas/Content/Level2/Button"}},
        {"bicycles", "BicycleSelection", {}, {}},
        {"bicycles, locked", "BicycleSelection", {}, {"BikeButton2"}},
        {"bicycles, not enough cash", "BicycleSelection", {}, {"BikeButton2", "BuyBikeButton"}},
        {"modes", "ModeSelection", {}, {}},
    };
    return cases;
}

TEST_F(MenuScreens, NothingOverlapsIsCutOrLiesUnderTheBanner) {
    for (const ScreenCase& c : Screens()) {
        SCOPED_TRACE(c.title);
        session.reset();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        if (std::string_view(c.scene) != "StartUp") {
            Store({{PrefKeys::UserConsent, 1}});
        }
        Store(c.stored);
        Open(c.scene);
        for (std::string_view press : c.presses) {
            PressAndSettle(press);
        }
        ASSERT_EQ(engine().ActiveScene().name(), c.scene) << "the presses stay on the screen";
        for (const std::string& fault : LayoutFaults(engine().ActiveScene())) {
            ADD_FAILURE() << fault;
        }
    }
    // The loading screen moves on by itself; its layout is checked as built.
    SCOPED_TRACE("loading");
    Scene& loading = engine().LoadSceneNow(
        "Loading", [this](Scene& s) { content::BuildLoading(s, session->content()); });
    for (const std::string& fault : LayoutFaults(loading)) {
        ADD_FAILURE() << fault;
    }
}

TEST_F(MenuScreens, TheLayoutCheckFindsOverlapsCutsTheBannerAndHiddenText) {
    // The check itself, on a screen built to break each rule once.
    Open("StartUp");
    engine().LoadSceneNow("broken", [](Scene& s) {
        GameObject* canvas = s.CreateRoot("Canvas");
        canvas->AddComponent<Canvas>();
        const auto add = [&](const char* name, glm::vec2 c, glm::vec2 size, const char* text) {
            GameObject* go = canvas->AddChild(name);
            go->AddComponent<UiRect>(c, size);
            if (text != nullptr) {
                go->AddComponent<Text>(text);
            } else {
                go->AddComponent<Image>("panel");
            }
        };
        add("A", {200, 200}, {100, 100}, nullptr);
        add("B", {260, 200}, {100, 100}, nullptr);    // half over A
        add("Edge", {1270, 300}, {60, 60}, nullptr);  // over the right edge
        add("Low", {640, 680}, {100, 40}, nullptr);   // under the banner
        add("Name", {640, 400}, {300, 40}, "A long name");
        add("Lock", {640, 400}, {40, 40}, nullptr);    // painted over the name's letters
        add("Away", {2000, 300}, {60, 60}, nullptr);   // scrolled off: not a fault
        add("Near", {150, 620}, {100, 70}, nullptr);   // ends 1 px above the banner, left of it
        add("Close", {640, 620}, {100, 70}, nullptr);  // ends 1 px above the banner
        add("Panel", {1000, 500}, {200, 200}, nullptr);
        add("OnEdge", {1000, 575}, {160, 50}, nullptr);  // its bottom on the panel's
        canvas->FindChild("OnEdge")->AddComponent<Button>();
    });
    Step();
    const std::vector<std::string> faults = LayoutFaults(engine().ActiveScene());
    const auto has = [&](const std::string& part) {
        return std::any_of(faults.begin(), faults.end(),
                           [&](const std::string& f) { return f.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("Canvas/A and Canvas/B overlap"));
    EXPECT_TRUE(has("Canvas/Edge is cut"));
    EXPECT_TRUE(has("Canvas/Low lies under the banner"));
    EXPECT_TRUE(has("Canvas/Lock hides the text of Canvas/Name"));
    EXPECT_TRUE(has("Canvas/Close lies under the banner"));
    EXPECT_TRUE(has("Canvas/OnEdge sits on the edge of Canvas/Panel"));
    EXPECT_FALSE(has("Away"));
    EXPECT_FALSE(has("Near"));
    EXPECT_EQ(faults.size(), 6u) << "nothing else is reported";

    // Below a message's shade only the message counts.
    engine().LoadSceneNow("shaded", [](Scene& s) {
        GameObject* canvas = s.CreateRoot("Canvas");
        canvas->AddComponent<Canvas>();
        const auto add = [&](const char* name, glm::vec2 c, glm::vec2 size) {
            GameObject* go = canvas->AddChild(name);
            go->AddComponent<UiRect>(c, size);
            go->AddComponent<Image>("panel");
        };
        add("Below", {200, 200}, {100, 100});
        add("AlsoBelow", {260, 200}, {100, 100});  // overlaps, but under the shade
        add("Shade", {640, 360}, {1280, 720});
        add("Card", {640, 360}, {400, 200});
        add("OnCard", {640, 460}, {100, 40});  // half off the card
    });
    Step();
    const std::vector<std::string> shaded = LayoutFaults(engine().ActiveScene());
    ASSERT_EQ(shaded.size(), 1u);
    EXPECT_EQ(shaded[0].find("Canvas/Card and Canvas/OnCard overlap"), 0u) << shaded[0];
}

TEST_F(MenuScreens, TheShowroomSellsOnlyLockedTrains) {
    Store({{PrefKeys::UserConsent, 1}, {PrefKeys::VehicleKey(1), 1}});
    Open("VehicleSelection");
    const auto& trains = session->content().catalogue.trains;
    const struct {
        int train;
        bool owned;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("train " + std::to_string(c.train));
        PressAndSettle("Vehicle" + std::to_string(c.train));
        EXPECT_EQ(Active("Canvas/BuyPanel/BuyButton"), !c.owned);
        EXPECT_EQ(Active("Canvas/OwnedPanel"), c.owned);
        EXPECT_EQ(Active("Canvas/PricePanel/Owned"), c.owned);
        EXPECT_EQ(Active("Canvas/PricePanel/Locked"), !c.owned);
        EXPECT_FALSE(Active("Canvas/PricePanel/Price")) << "no second price under the row";
        if (!c.owned) {
            EXPECT_EQ(engine()
                          .ActiveScene()
                          .Find("Canvas/BuyPanel/VehicleCash")
                          ->GetComponent<Text>()
                          ->text,
                      std::to_string(trains[size_t(c.train)].price));
        }
    }
    // Bought, the train turns to owned at once.
    prefs().SetInt(PrefKeys::PlayerCash, trains[2].price);
    PressAndSettle("Vehicle2");
    PressAndSettle("BuyButton");
    EXPECT_EQ(prefs().GetInt(PrefKeys::VehicleKey(2)), 1);
    EXPECT_FALSE(Active("Canvas/BuyPanel"));
    EXPECT_TRUE(Active("Canvas/OwnedPanel"));
}

TEST_F(MenuScreens, MoreOpensAndClosesItsPanelAndSaysWhatItWillDo) {
    Store({{PrefKeys::UserConsent, 1}});
    Open("MainMenu");
    const auto label = [&] {
        return engine()
            .ActiveScene()
            .Find("Canvas/MainMenu/OptionsButton/Label")
            ->GetComponent<Text>()
            ->text;
    };
    // The panel starts open; each press slides it the other way.
    EXPECT_TRUE(Active("Canvas/MainMenu/OptionsPanel/Content/MoreGamesButton"));
    EXPECT_EQ(label(), "Hide");
    PressAndSettle("OptionsButton");
    EXPECT_FALSE(Active("Canvas/MainMenu/OptionsPanel/Content"));
    EXPECT_EQ(label(), "More");
    PressAndSettle("OptionsButton");
    EXPECT_TRUE(Active("Canvas/MainMenu/OptionsPanel/Content/MoreGamesButton"));
    EXPECT_EQ(label(), "Hide");
    EXPECT_FLOAT_EQ(
        engine().ActiveScene().Find("Canvas/MainMenu/OptionsPanel")->transform().position().x, 0.0f)
        << "open, it is back in its place";
}

TEST_F(MenuScreens, TheChosenBicycleIsMarkedAndTheModeScreenNamesIt) {
    Store({{PrefKeys::UserConsent, 1}, {PrefKeys::UnlockBikeKey(2), 1}});
    Open("BicycleSelection");
    const auto& bikes = session->content().catalogue.bikes;
    const auto marked = [&] {
        std::vector<int> on;
        for (size_t i = 0; i < bikes.size(); ++i) {
            if (Active("Canvas/BikeButton" + std::to_string(i) + "/Chosen")) {
                on.push_back(int(i));
            }
        }
        return on;
    };
    Step();
    EXPECT_EQ(marked(), std::vector<int>{0}) << "the stored bike, 0 on a first run";
    PressAndSettle("BikeButton3");
    EXPECT_EQ(marked(), std::vector<int>{3}) << "a locked bike is marked when looked at";
    PressAndSettle("BikeButton2");
    EXPECT_EQ(marked(), std::vector<int>{2});

    PressAndSettle("PlayBikeButton");
    ASSERT_TRUE(StepUntil("ModeSelection"));
    EXPECT_EQ(engine().ActiveScene().Find("Canvas/Bicycle")->GetComponent<Text>()->text,
              "Your bicycle: " + bikes[2].name);
    PressAndSettle("BikeMode");
    EXPECT_TRUE(StepUntil("BicycleSelection")) << "another bicycle";
    Step();
    EXPECT_EQ(marked(), std::vector<int>{2}) << "the ridden bike is the one shown again";
}

// --- Back and default keys
// ------------------------------------------------------------------------

struct KeyCase {
    const char* title;
    const char* scene;
    std::vector<std::pair<std::string_view, int32_t>> stored;
    std::vector<std::string_view> presses;
    bool back;                // the key pressed: back, or the default button
    std::string_view target;  // the button the key presses; empty: none
    // What the player sees afterwards: a scene, or an object that is shown ("+") or hidden ("-").
    std::string_view after;
};

const std::vector<KeyCase>& KeyCases() {
    static const std::vector<KeyCase> cases = {
        {"consent, back", "StartUp", {}, {}, true, "", "+Canvas/UserConsent"},
        {"consent, enter",
         "StartUp",
         {},
         {},
         false,
         "Canvas/UserConsent/AgreeButton",
         "-Canvas/UserConsent"},
        {"main menu, back asks to leave",
         "MainMenu",
         {},
         {},
         true,
         "Canvas/MainMenu/ExitButton",
         "+Canvas/ExitScreen"},
        {"main menu, enter plays",
         "MainMenu",
         {},
         {},
         false,
         "Canvas/MainMenu/PlayButton",
         "VehicleSelection"},
        {"exit, back stays",
         "MainMenu",
         {},
         {"ExitButton"},
         true,
         "Canvas/ExitScreen/ExitNo",
         "+Canvas/MainMenu"},
        {"settings, back closes",
         "MainMenu",
         {},
         {"SettingsButton"},
         true,
         "Canvas/SettingScreen/CloseSettings",
         "-Canvas/SettingScreen"},
        {"settings, enter closes",
         "MainMenu",
         {},
         {"SettingsButton"},
         false,
         "Canvas/SettingScreen/CloseSettings",
         "-Canvas/SettingScreen"},
        {"showroom, back", "VehicleSelection", {}, {}, true, "Canvas/BackButton", "MainMenu"},
        {"showroom, enter",
         "VehicleSelection",
         {},
         {},
         false,
         "Canvas/VehiclePlayButton",
         "LevelSelection"},
        {"showroom, enter on a locked train",
         "VehicleSelection",
         {},
         {"Vehicle1"},
         false,
         "",
         "VehicleSelection"},
        {"showroom, message, back",
         "VehicleSelection",
         {},
         {"Vehicle1", "BuyButton"},
         true,
         "Canvas/NotEnoughCashScreen/CloseNotEnough",
         "-Canvas/NotEnoughCashScreen"},
        {"showroom, message, enter",
         "VehicleSelection",
         {},
         {"Vehicle2", "BuyButton"},
         false,
         "Canvas/UnlockPreviousPanel/CrossButton",
         "-Canvas/UnlockPreviousPanel"},
        {"levels, back", "LevelSelection", {}, {}, true, "Canvas/BackButton", "MainMenu"},
        {"levels, enter", "LevelSelection", {}, {}, false, "Canvas/LevelPlayButton", "Level"},
        {"levels, enter on a locked level",
         "LevelSelection",
         {},
         {"Canvas/Content/Level2/Button"},
         false,
         "",
         "LevelSelection"},
        {"bicycles, back", "BicycleSelection", {}, {}, true, "Canvas/BackButton", "MainMenu"},
        {"bicycles, enter rides",
         "BicycleSelection",
         {},
         {},
         false,
         "Canvas/PlayBikeButton",
         "ModeSelection"},
        {"bicycles, message, back",
         "BicycleSelection",
         {},
         {"BikeButton2", "BuyBikeButton"},
         true,
         "Canvas/CashNotEnough/OkButton",
         "-Canvas/CashNotEnough"},
        {"modes, back", "ModeSelection", {}, {}, true, "Canvas/BackButton", "MainMenu"},
        {"modes, enter drives a train",
         "ModeSelection",
         {},
         {},
         false,
         "Canvas/TrainMode",
         "VehicleSelection"},
    };
    return cases;
}

TEST_F(MenuScreens, BackAndEnterPressTheScreensOwnButtons) {
    for (const KeyCase& c : KeyCases()) {
        SCOPED_TRACE(c.title);
        session.reset();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        if (std::string_view(c.scene) != "StartUp") {
            Store({{PrefKeys::UserConsent, 1}});
        }
        Store(c.stored);
        Open(c.scene);
        for (std::string_view press : c.presses) {
            PressAndSettle(press);
        }
        EXPECT_EQ(c.back ? play::BackTarget(engine()) : play::ConfirmTarget(engine()), c.target);
        const bool pressed = c.back ? play::Back(engine()) : play::Confirm(engine());
        EXPECT_EQ(pressed, !c.target.empty());
        if (c.after.empty()) {
            continue;
        }
        if (c.after[0] == '+' || c.after[0] == '-') {
            Step(2);
            EXPECT_EQ(Active(c.after.substr(1)), c.after[0] == '+') << c.after;
        } else {
            EXPECT_TRUE(StepUntil(c.after)) << "now on " << engine().ActiveScene().name();
        }
    }
}

TEST_F(MenuScreens, KeysInALevelLeaveEscToThePause) {
    Store({{PrefKeys::UserConsent, 1}});
    Open("LevelSelection");
    ASSERT_TRUE(play::Confirm(engine()));
    ASSERT_TRUE(StepUntil("Level"));
    EXPECT_FALSE(play::Back(engine()));
    EXPECT_FALSE(play::Confirm(engine()));
    // The objective card holds every in-level key until it is read.
    ASSERT_TRUE(play::ClickByName(engine(), "ObjectiveOkButton"));
    Step(1);
    EXPECT_TRUE(play::TogglePause(engine())) << "Esc falls through to the pause";
}

TEST_F(MenuScreens, KeysKeepTheOnePressRulesAndAreRecordedAsClicks) {
    Store({{PrefKeys::UserConsent, 1}});
    Open("VehicleSelection");
    play::ScriptRecorder recorder;
    play::SetRecorder(engine(), &recorder);
    // Enter and Esc in one frame: play asked for its scene first, so back does nothing.
    EXPECT_TRUE(play::Confirm(engine()));
    EXPECT_TRUE(play::Back(engine()));
    EXPECT_TRUE(play::Confirm(engine()));
    play::SetRecorder(engine(), nullptr);
    ASSERT_TRUE(StepUntil("LevelSelection"));
    Step(30);
    EXPECT_EQ(engine().ActiveScene().name(), "LevelSelection");

    // The recorded keys replay as the same presses.
    const std::string text = recorder.Text();
    EXPECT_NE(text.find("click Canvas/VehiclePlayButton"), std::string::npos) << text;
    EXPECT_NE(text.find("click Canvas/BackButton"), std::string::npos) << text;
    play::ScriptParseError error{};
    const auto commands = play::ParseScript(text, error);
    ASSERT_TRUE(commands.has_value()) << error.message;
    Open("VehicleSelection");
    for (const play::ScriptCommand& command : *commands) {
        EXPECT_TRUE(play::ApplyCommand(engine(), command)) << play::FormatCommand(command);
    }
    ASSERT_TRUE(StepUntil("LevelSelection"));
    Step(30);
    EXPECT_EQ(engine().ActiveScene().name(), "LevelSelection");
}

}  // namespace
}  // namespace cl
