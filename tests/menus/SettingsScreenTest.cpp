// The settings screen as a player meets it, from the main menu and from a level's pause: the
// volumes saved as the sliders move, the host's controls and fullscreen shown only where the host
// has them, their buttons queueing the requests the window carries out, and Back to where the
// screen was opened from.

#include <gtest/gtest.h>

#include <string>

#include "audio/SoundManager.h"
#include "level_ui/ShippedLevel.h"
#include "menus/HostSettings.h"
#include "menus/SettingsScreen.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Ui.h"
#include "play/Controls.h"
#include "run/PrefKeys.h"
#include "support/LayoutCheck.h"
#include "support/ShippedGame.h"

namespace cl {
namespace {

bool Active(Engine& engine, std::string_view path) {
    GameObject* go = engine.ActiveScene().Find(path);
    return go != nullptr && go->activeInHierarchy();
}

std::string Label(Engine& engine, std::string_view path) {
    GameObject* go = engine.ActiveScene().Find(path);
    const Text* t = go != nullptr ? go->GetComponentInChildren<Text>(true) : nullptr;
    return t != nullptr ? t->text : "<none>";
}

void Steps(Engine& engine, int n) {
    for (int i = 0; i < n; ++i) {
        engine.Step(1.0f / 60.0f);
    }
}

// A window's view: two controls, one with two keys; fullscreen off.
void WindowHost(Engine& engine) {
    HostSettings& host = engine.System<HostSettings>();
    host.SetControls({{"Brake", {"Space"}}, {"Speed up", {"Up", "W"}}});
    host.SetFullscreen(true, false);
}

// With the window's view the screen (on the canvas `canvas` of the active scene, open now) is
// the wide card: its controls and fullscreen shown and laid out cleanly, each button queueing
// its request.
void CheckWindowParts(Engine& engine, const std::string& canvas) {
    const std::string screen = canvas + "/SettingScreen";
    const std::string controls = screen + "/Controls";
    ASSERT_TRUE(Active(engine, screen));
    for (const std::string& fault : testing::LayoutFaults(engine.ActiveScene())) {
        ADD_FAILURE() << fault;
    }
    EXPECT_TRUE(Active(engine, screen + "/FullscreenButton"));
    EXPECT_EQ(Label(engine, screen + "/FullscreenButton"), "Fullscreen: Off");
    // A row per control the host has, a button per key and one more to add a key.
    EXPECT_EQ(Label(engine, controls + "/Control0/Label"), "Brake");
    EXPECT_EQ(Label(engine, controls + "/Control0/Key0"), "Space");
    EXPECT_EQ(Label(engine, controls + "/Control0/Key1"), "+");
    EXPECT_FALSE(Active(engine, controls + "/Control0/Key2"));
    EXPECT_EQ(Label(engine, controls + "/Control1/Key1"), "W");
    EXPECT_EQ(Label(engine, controls + "/Control1/Key2"), "+");
    EXPECT_FALSE(Active(engine, controls + "/Control2"));

    HostSettings& host = engine.System<HostSettings>();
    ASSERT_TRUE(play::ClickByName(engine, controls + "/Control1/Key1"));
    Steps(engine, 2);
    EXPECT_EQ(host.waitingForKey(), (HostSettings::KeySlot{1, 1}));
    EXPECT_EQ(Label(engine, controls + "/Control1/Key1"), "...");
    EXPECT_EQ(Label(engine, screen + "/StatusText"), "Press a key for Speed up (Esc: keep)");
    // The host gives the key and names the keys anew: the screen shows them.
    host.EndWait();
    host.SetControls({{"Brake", {"Space"}}, {"Speed up", {"Up", "K"}}});
    host.SetStatus("Saved");
    Steps(engine, 1);
    EXPECT_EQ(Label(engine, controls + "/Control1/Key1"), "K");
    EXPECT_EQ(Label(engine, screen + "/StatusText"), "Saved");

    ASSERT_TRUE(play::ClickByName(engine, screen + "/FullscreenButton"));
    Steps(engine, 1);
    EXPECT_EQ(host.TakeFullscreenRequest(), std::optional<bool>(true));
    host.SetFullscreen(true, true);
    Steps(engine, 1);
    EXPECT_EQ(Label(engine, screen + "/FullscreenButton"), "Fullscreen: On");
    ASSERT_TRUE(play::ClickByName(engine, controls + "/DefaultKeysButton"));
    Steps(engine, 1);
    EXPECT_TRUE(host.TakeDefaultKeysRequest());

    // A wait still open when the screen closes ends with it: the next key is the game's.
    ASSERT_TRUE(play::ClickByName(engine, controls + "/Control0/Key0"));
    Steps(engine, 1);
    ASSERT_TRUE(host.waitingForKey());
    ASSERT_TRUE(play::ClickByName(engine, screen + "/CloseSettings"));
    Steps(engine, 1);
    EXPECT_FALSE(Active(engine, screen));
    EXPECT_FALSE(host.waitingForKey());
}

class SettingsFromTheMainMenu : public testing::ShippedGameTest {};

TEST_F(SettingsFromTheMainMenu, TheVolumesSaveAndOnlyTheHostsPartsShow) {
    Store({{PrefKeys::UserConsent, 1}});
    Open("MainMenu");
    ASSERT_TRUE(play::ClickByName(engine(), "SettingsButton"));
    Step(2);
    ASSERT_TRUE(Active(engine(), "Canvas/SettingScreen"));
    // The simulator has no keys and no window: sound and music only, on the small card.
    EXPECT_FALSE(Active(engine(), "Canvas/SettingScreen/Controls"));
    EXPECT_FALSE(Active(engine(), "Canvas/SettingScreen/FullscreenButton"));
    EXPECT_EQ(
        engine().ActiveScene().Find("Canvas/SettingScreen/Card")->GetComponent<UiRect>()->size,
        glm::vec2(640, 420));
    ASSERT_TRUE(play::SlideByName(engine(), "SoundSlider", 0.25f));
    ASSERT_TRUE(play::SlideByName(engine(), "MusicSlider", 0.5f));
    Step(2);
    EXPECT_FLOAT_EQ(prefs().GetFloat(PrefKeys::SoundVolume), 0.25f);
    EXPECT_FLOAT_EQ(prefs().GetFloat(PrefKeys::MusicVolume), 0.5f);
    ASSERT_TRUE(play::ClickByName(engine(), "CloseSettings"));
    Step(2);
    EXPECT_FALSE(Active(engine(), "Canvas/SettingScreen"));
    EXPECT_TRUE(Active(engine(), "Canvas/MainMenu"));

    // A host with keys and a window: the wide card with both.
    WindowHost(engine());
    ASSERT_TRUE(play::ClickByName(engine(), "SettingsButton"));
    Step(2);
    EXPECT_FLOAT_EQ(engine()
                        .ActiveScene()
                        .Find("Canvas/SettingScreen/SoundSlider")
                        ->GetComponent<Slider>()
                        ->value(),
                    0.25f)
        << "the sliders show what is stored";
    CheckWindowParts(engine(), "Canvas");
    EXPECT_TRUE(Active(engine(), "Canvas/MainMenu"));
}

// From the pause the same screen stands in for the pause screen: the level stays paused, the
// volumes are saved and heard at once, and Back (the button or the pause key) returns to the
// pause screen.
TEST(SettingsFromThePause, TheLevelStaysPausedAndBackReturnsToThePause) {
    testing::ShippedLevel g(1);
    g.StartDriving();
    ASSERT_TRUE(play::TogglePause(g.engine()));
    g.Frames(1);
    ASSERT_TRUE(g.Showing(ScreenName::PauseScreen));
    const float levelTime = g.engine().time().timeSinceLevelLoad;

    ASSERT_TRUE(g.Click("SettingsButton"));
    g.Frames(2);
    EXPECT_TRUE(g.Showing(ScreenName::SettingsScreen));
    EXPECT_FALSE(g.Showing(ScreenName::PauseScreen));
    EXPECT_TRUE(g.ui()->isPausePressed());
    EXPECT_EQ(g.engine().time().timeScale, 0.0f);
    EXPECT_FALSE(Active(g.engine(), "Canvas/SettingScreen/Controls"));
    for (const std::string& fault : testing::LayoutFaults(g.engine().ActiveScene())) {
        ADD_FAILURE() << fault;
    }
    EXPECT_FALSE(play::SetSpeed(g.engine(), 8.0f)) << "no driving under the settings";

    ASSERT_TRUE(play::SlideByName(g.engine(), "SoundSlider", 0.4f));
    ASSERT_TRUE(play::SlideByName(g.engine(), "MusicSlider", 0.2f));
    g.Frames(2);
    EXPECT_FLOAT_EQ(g.prefs().GetFloat(PrefKeys::SoundVolume), 0.4f);
    EXPECT_FLOAT_EQ(g.prefs().GetFloat(PrefKeys::MusicVolume), 0.2f);
    SoundManager* sound = SoundManager::instance.Get();
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->SoundAudioSource->volume, 0.4f);
    EXPECT_FLOAT_EQ(sound->MusicAudioSource->volume, 0.2f * 0.35f);

    // The pause key goes back, then resumes.
    ASSERT_TRUE(play::TogglePause(g.engine()));
    g.Frames(1);
    EXPECT_TRUE(g.Showing(ScreenName::PauseScreen));
    EXPECT_FALSE(g.Showing(ScreenName::SettingsScreen));
    ASSERT_TRUE(g.Click("SettingsButton"));
    g.Frames(1);
    ASSERT_TRUE(g.Click("CloseSettings"));
    g.Frames(1);
    EXPECT_TRUE(g.Showing(ScreenName::PauseScreen));
    EXPECT_EQ(g.engine().time().timeSinceLevelLoad, levelTime) << "no level time went by";
    ASSERT_TRUE(play::TogglePause(g.engine()));
    g.Frames(1);
    EXPECT_FALSE(g.ui()->ScreenIsUp());
    EXPECT_EQ(g.engine().time().timeScale, 1.0f);

    // The window's parts, from the pause too.
    WindowHost(g.engine());
    ASSERT_TRUE(play::TogglePause(g.engine()));
    g.Frames(1);
    ASSERT_TRUE(g.Click("SettingsButton"));
    g.Frames(2);
    CheckWindowParts(g.engine(), "Canvas");
    EXPECT_TRUE(g.Showing(ScreenName::PauseScreen)) << "Back from the wide card too";
}

// Settings opens only over the pause screen: not over an end screen, not without a pause.
TEST(SettingsFromThePause, OpensOnlyFromThePauseScreen) {
    testing::ShippedLevel g(1);
    g.StartDriving();
    g.ui()->OpenSettings();
    g.Frames(1);
    EXPECT_FALSE(g.Showing(ScreenName::SettingsScreen));
    g.ui()->EndLevel(LevelOutcome::Completed);
    g.Frames(1);
    g.ui()->Pause();
    g.ui()->OpenSettings();
    g.Frames(1);
    EXPECT_FALSE(g.Showing(ScreenName::SettingsScreen));
    EXPECT_TRUE(g.Showing(ScreenName::LevelCompleteScreen));
}

}  // namespace
}  // namespace cl
