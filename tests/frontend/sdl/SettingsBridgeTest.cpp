#include "sdl/SettingsBridge.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/SceneBuilders.h"
#include "menus/HostSettings.h"
#include "platform/ui/Ui.h"
#include "play/Controls.h"
#include "play/Session.h"
#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

SDL_Event Key(SDL_Keycode key, bool down = true, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The game's settings screen served as the window serves it, frame by frame: the host's view
// published, the events offered to the bridge first (what it leaves goes to the game's keys),
// the requests served, a step.
class Served {
public:
    Served(const play::SessionOptions& so, std::filesystem::path bindingsFile, bool keys,
           bool fullscreen)
        : session_(so), bridge_(std::move(bindingsFile), keys, fullscreen) {
        std::string error;
        EXPECT_TRUE(session_.Boot(error)) << error;
        Frame({});
    }
    Engine& engine() { return session_.engine(); }
    HostSettings& host() { return engine().System<HostSettings>(); }

    // The events of one frame; those the bridge did not take.
    std::vector<SDL_Keycode> Frame(const std::vector<SDL_Event>& events) {
        std::vector<SDL_Keycode> game;
        bridge_.Publish(host(), bindings, fullscreenOn);
        for (const SDL_Event& e : events) {
            if (!bridge_.Consumes(e, host(), bindings)) {
                game.push_back(e.key.keysym.sym);
            }
        }
        bridge_.Serve(host(), bindings, [this](bool on) { fullscreenAsked.push_back(on); });
        engine().Step(1.0f / 60.0f);
        return game;
    }
    void Click(const std::string& path) {
        ASSERT_TRUE(play::ClickByName(engine(), path)) << path;
        Frame({});
    }
    std::string Label(const std::string& path) {
        GameObject* go = engine().ActiveScene().Find(path);
        const Text* t = go != nullptr ? go->GetComponentInChildren<Text>(true) : nullptr;
        return t != nullptr ? t->text : "<none>";
    }
    bool Active(const std::string& path) {
        GameObject* go = engine().ActiveScene().Find(path);
        return go != nullptr && go->activeInHierarchy();
    }

    KeyBindings bindings = KeyBindings::Defaults();
    bool fullscreenOn = false;
    std::vector<bool> fullscreenAsked;

private:
    play::Session session_;
    SettingsBridge bridge_;
};

constexpr const char* kRows = "Canvas/SettingScreen/Controls/Control";

std::string KeyButton(Action a, int slot) {
    return kRows + std::to_string(int(a)) + "/Key" + std::to_string(slot);
}

// From the pause of level 1: a key button waits for the next key, which takes that key's place
// alone, is saved to bindings.json, is kept from the game (its release too) and is named on the
// button; Esc keeps the old key and does not leave the screen.
TEST(SettingsBridgeTest, ARemapThroughTheScreenIsBoundSavedAndShown) {
    testing::TempDir dir;
    const auto file = dir.path() / "bindings.json";
    play::SessionOptions so;
    so.dataDir = dir.path().string();
    so.level = 1;
    Served s(so, file, true, true);
    s.Click(content::names::kObjectiveOk);
    ASSERT_TRUE(play::TogglePause(s.engine()));
    s.Frame({});
    s.Click("SettingsButton");
    ASSERT_TRUE(s.Active("Canvas/SettingScreen/Controls"));
    EXPECT_EQ(s.Label(KeyButton(Action::Faster, 0)), "Up");
    EXPECT_EQ(s.Label(KeyButton(Action::Faster, 1)), "W");
    EXPECT_EQ(s.Label(kRows + std::to_string(int(Action::Faster)) + "/Label"), "Speed up");

    EXPECT_EQ(s.Frame({Key(SDLK_b)}), std::vector<SDL_Keycode>{SDLK_b}) << "not waiting";
    s.Click(KeyButton(Action::Faster, 1));
    EXPECT_EQ(s.Label(KeyButton(Action::Faster, 1)), "...");
    // Held a while: its repeats and its release are the remap's too; the key after is the game's.
    EXPECT_TRUE(s.Frame({Key(SDLK_i)}).empty());
    EXPECT_TRUE(s.Frame({Key(SDLK_i, true, true), Key(SDLK_i, false)}).empty());
    EXPECT_EQ(s.Frame({Key(SDLK_i)}), std::vector<SDL_Keycode>{SDLK_i});
    s.Frame({Key(SDLK_i, false)});
    EXPECT_EQ(s.bindings.KeysFor(Action::Faster), (std::vector<SDL_Keycode>{SDLK_UP, SDLK_i}));
    std::string warning;
    EXPECT_EQ(KeyBindings::Load(file, warning), s.bindings);
    EXPECT_EQ(s.Label(KeyButton(Action::Faster, 1)), "I");
    EXPECT_EQ(s.Label("Canvas/SettingScreen/StatusText"), "Saved");

    // The "+" after the last key adds one; a key taken from another control leaves it its
    // others.
    s.Click(KeyButton(Action::Faster, 2));
    s.Frame({Key(SDLK_s)});
    s.Frame({});
    EXPECT_EQ(s.bindings.KeysFor(Action::Faster),
              (std::vector<SDL_Keycode>{SDLK_UP, SDLK_i, SDLK_s}));
    EXPECT_EQ(s.bindings.KeysFor(Action::Slower), std::vector<SDL_Keycode>{SDLK_DOWN});
    EXPECT_EQ(s.Label(KeyButton(Action::Slower, 1)), "+");
    EXPECT_EQ(KeyBindings::Load(file, warning), s.bindings);

    // Esc keeps the key, stays on the screen and does not reach the game's pause.
    s.Click(KeyButton(Action::Camera, 0));
    EXPECT_TRUE(s.Frame({Key(SDLK_ESCAPE)}).empty());
    s.Frame({});
    EXPECT_EQ(s.bindings.ActionFor(SDLK_v), Action::Camera);
    EXPECT_EQ(s.bindings.ActionFor(SDLK_ESCAPE), Action::Pause);
    EXPECT_EQ(s.Label(KeyButton(Action::Camera, 0)), "V");
    EXPECT_FALSE(s.host().waitingForKey());
    EXPECT_TRUE(s.Active("Canvas/SettingScreen"));

    // Default keys: all back, saved.
    s.Click("Canvas/SettingScreen/Controls/DefaultKeysButton");
    s.Frame({});
    EXPECT_EQ(s.bindings, KeyBindings::Defaults());
    EXPECT_EQ(KeyBindings::Load(file, warning), KeyBindings::Defaults());
    EXPECT_EQ(s.Label(KeyButton(Action::Faster, 1)), "W");
}

// The fullscreen button asks the host, whose new state the button then shows; a host that does
// not switch fullscreen itself (the browser, with the page's own button) has no such button and
// no such request, and a host without keys shows no controls.
TEST(SettingsBridgeTest, FullscreenReachesTheHostThatSwitchesIt) {
    const struct { bool keys, fullscreen; } cases[] = {{true, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys ? "keys" : "no keys") +
                     (c.fullscreen ? ", fullscreen" : ", no fullscreen"));
        testing::TempDir dir;
        play::SessionOptions so;
        so.dataDir = dir.path().string();
        so.startScene = "MainMenu";
        Served s(so, {}, c.keys, c.fullscreen);
        s.Frame({});
        s.Click("SettingsButton");
        ASSERT_TRUE(s.Active("Canvas/SettingScreen"));
        EXPECT_EQ(s.Active("Canvas/SettingScreen/Controls"), c.keys);
        EXPECT_EQ(s.Active("Canvas/SettingScreen/FullscreenButton"), c.fullscreen);
        if (!c.fullscreen) {
            s.host().RequestFullscreen(true);  // as a stale press would
            s.Frame({});
            EXPECT_TRUE(s.fullscreenAsked.empty());
            continue;
        }
        s.Click("Canvas/SettingScreen/FullscreenButton");
        s.Frame({});
        EXPECT_EQ(s.fullscreenAsked, std::vector<bool>{true});
        s.fullscreenOn = true;
        s.Frame({});
        EXPECT_EQ(s.Label("Canvas/SettingScreen/FullscreenButton"), "Fullscreen: On");
        s.Click("Canvas/SettingScreen/FullscreenButton");
        s.Frame({});
        EXPECT_EQ(s.fullscreenAsked, (std::vector<bool>{true, false}));
    }
}

// Without a data folder a remap holds for the run and says it was not stored.
TEST(SettingsBridgeTest, WithoutADataFolderTheKeysHoldForTheRun) {
    testing::TempDir dir;
    play::SessionOptions so;
    so.dataDir = dir.path().string();
    so.startScene = "MainMenu";
    Served s(so, {}, true, false);
    s.Frame({});
    s.Click("SettingsButton");
    s.Click(KeyButton(Action::Pause, 0));
    s.Frame({Key(SDLK_p)});
    s.Frame({});
    EXPECT_EQ(s.bindings.ActionFor(SDLK_p), Action::Pause);
    EXPECT_EQ(s.Label("Canvas/SettingScreen/StatusText"), "Kept for this run (no data folder)");
}

}  // namespace
}  // namespace cl::frontend
