#include "sdl/KeyBindings.h"

#include <fstream>
#include <string>

#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

TEST(KeyBindingsTest, RemappedKeysSurviveSaveAndLoad) {
    testing::TempDir dir;
    const auto file = dir.path() / "bindings.json";
    KeyBindings b = KeyBindings::Defaults();
    b.Bind(Action::Brake, 0, SDLK_b);
    b.Bind(Action::OpenDoors, 0, SDLK_UP);  // taken from speed up, which keeps W
    std::string error;
    ASSERT_TRUE(b.Save(file, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bindings.json.tmp"));

    std::string warning;
    const KeyBindings loaded = KeyBindings::Load(file, warning);
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_EQ(loaded, b);
    EXPECT_EQ(loaded.ActionFor(SDLK_b), Action::Brake);
    EXPECT_EQ(loaded.ActionFor(SDLK_SPACE), std::nullopt);
    EXPECT_EQ(loaded.ActionFor(SDLK_UP), Action::OpenDoors);
    EXPECT_EQ(loaded.KeysFor(Action::Faster), std::vector<SDL_Keycode>{SDLK_w});
    EXPECT_EQ(loaded.ActionFor(SDLK_o), std::nullopt);
}

// Taking an action's only key leaves it with its default keys where those are free.
TEST(KeyBindingsTest, ActionWhoseOnlyKeyIsTakenFallsBackToItsDefaults) {
    KeyBindings b = KeyBindings::Defaults();
    b.Bind(Action::Brake, 0, SDLK_b);
    b.Bind(Action::Camera, 0, SDLK_b);
    EXPECT_EQ(b.ActionFor(SDLK_b), Action::Camera);
    EXPECT_EQ(b.KeysFor(Action::Brake), std::vector<SDL_Keycode>{SDLK_SPACE});
    for (int i = 0; i < kActionCount; ++i) {
        EXPECT_FALSE(b.KeysFor(Action(i)).empty()) << ActionKey(Action(i));
    }
}

// Remapping one key of an action leaves its other keys alone (Speed up keeps W when Up is
// replaced), wherever the new key came from.
TEST(KeyBindingsTest, RemappingOneKeyReplacesThatKeyOnly) {
    struct Case {
        const char* what;
        size_t slot;
        SDL_Keycode key;
        std::vector<SDL_Keycode> faster;
        std::vector<SDL_Keycode> slower;
    };
    const Case cases[] = {
        {"a free key in place of Up", 0, SDLK_i, {SDLK_i, SDLK_w}, {SDLK_DOWN, SDLK_s}},
        {"a free key in place of W", 1, SDLK_i, {SDLK_UP, SDLK_i}, {SDLK_DOWN, SDLK_s}},
        {"a third key", 2, SDLK_i, {SDLK_UP, SDLK_w, SDLK_i}, {SDLK_DOWN, SDLK_s}},
        {"Slow down's key in place of Up", 0, SDLK_s, {SDLK_s, SDLK_w}, {SDLK_DOWN}},
        {"its own W in place of Up", 0, SDLK_w, {SDLK_w}, {SDLK_DOWN, SDLK_s}},
        {"the same key again", 1, SDLK_w, {SDLK_UP, SDLK_w}, {SDLK_DOWN, SDLK_s}},
        {"an unknown key", 0, SDLK_UNKNOWN, {SDLK_UP, SDLK_w}, {SDLK_DOWN, SDLK_s}},
    };
    for (const Case& c : cases) {
        KeyBindings b = KeyBindings::Defaults();
        b.Bind(Action::Faster, c.slot, c.key);
        EXPECT_EQ(b.KeysFor(Action::Faster), c.faster) << c.what;
        EXPECT_EQ(b.KeysFor(Action::Slower), c.slower) << c.what;
        EXPECT_EQ(b.KeysFor(Action::Brake), std::vector<SDL_Keycode>{SDLK_SPACE}) << c.what;
    }
}

TEST(KeyBindingsTest, DamagedOrPartialFilesGiveTheDefaultsForWhatTheyLack) {
    testing::TempDir dir;
    const auto file = dir.path() / "bindings.json";
    struct Case {
        const char* text;
        bool warns;
        SDL_Keycode key;
        std::optional<Action> action;
    };
    const Case cases[] = {
        {"{ not json", true, SDLK_SPACE, Action::Brake},
        {"[1, 2]", true, SDLK_UP, Action::Faster},
        {R"({"keys": {"brake": ["B"]}})", false, SDLK_SPACE, std::nullopt},
        {R"({"keys": {"brake": ["B"]}})", false, SDLK_o, Action::OpenDoors},
        {R"({"keys": {"brake": ["NoSuchKey", 7]}})", true, SDLK_SPACE, Action::Brake},
        // A default key the file gives to another action belongs to that action.
        {R"({"keys": {"camera": ["Space"]}})", false, SDLK_SPACE, Action::Camera},
        // A key named for two actions goes to the first.
        {R"({"keys": {"faster": ["X"], "slower": ["X"]}})", false, SDLK_x, Action::Faster},
    };
    for (const Case& c : cases) {
        Write(file, c.text);
        std::string warning;
        const KeyBindings b = KeyBindings::Load(file, warning);
        EXPECT_EQ(!warning.empty(), c.warns) << c.text << ": " << warning;
        EXPECT_EQ(b.ActionFor(c.key), c.action) << c.text << " key " << SDL_GetKeyName(c.key);
    }
    // The player gave the brake's only key away: the brake is left without one, and says so.
    Write(file, R"({"keys": {"camera": ["Space"]}})");
    std::string taken;
    EXPECT_EQ(KeyBindings::Load(file, taken).KeysText(Action::Brake), "(none)");
    std::string warning;
    EXPECT_EQ(KeyBindings::Load(dir.path() / "missing.json", warning), KeyBindings::Defaults());
    EXPECT_TRUE(warning.empty());
}

TEST(KeyBindingsTest, SaveIntoAMissingFolderFailsAndSaysWhere) {
    testing::TempDir dir;
    std::string error;
    EXPECT_FALSE(KeyBindings::Defaults().Save(dir.path() / "no" / "bindings.json", error));
    EXPECT_NE(error.find("bindings.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace cl::frontend
