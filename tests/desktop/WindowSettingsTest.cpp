// The settings screen in the real window under Xvfb, its buttons pressed through the game's own
// widgets (a script clicks them, as a player's clicks are recorded): the fullscreen button
// reaches the window, whose picture then fills the screen; a key button takes the next real key
// pressed (xdotool), which is saved to bindings.json, and Esc keeps the old key without leaving
// the screen.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include <stb_image.h>

#include "support/EngineFixture.h"

extern char** environ;

namespace cl::desktop {
namespace {

// Runs a program with an argument vector, its output into `log`; its exit status, -1 when it
// did not exit normally.
int RunTo(const std::vector<std::string>& argv, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int s = 0;
        waitpid(pid, &s, 0);
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

std::string Read(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowSettingsTest, TheFullscreenButtonFillsTheScreen) {
    if (RunTo({"sh", "-c", "command -v xvfb-run"}, "/dev/null") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed (COMMUTER_WINDOW=1 scripts/setup)";
    }
    testing::TempDir dir;
    const struct {
        const char* what;
        bool press;
        int width, height;
    } cases[] = {{"left windowed", false, 960, 540}, {"fullscreen pressed", true, 1280, 720}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = (dir.path() / "settings.script").string();
        std::ofstream(script) << "0.5 click SettingsButton\n"
                              << (c.press ? "1.0 click Canvas/SettingScreen/FullscreenButton\n"
                                          : "");
        const std::string png = (dir.path() / (std::string(c.what) + ".png")).string();
        const std::string log = (dir.path() / "output.txt").string();
        const int status =
            RunTo({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", COMMUTER_WINDOW_BINARY,
                   "--data-dir", (dir.path() / "data").string(), "--scene", "1", "--size",
                   "960x540", "--script", script, "--screenshot", png, "--at", "2.5"},
                  log);
        ASSERT_EQ(status, 0) << Read(log);
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
        ASSERT_NE(pixels, nullptr) << "no screenshot\n" << Read(log);
        stbi_image_free(pixels);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

TEST(WindowSettingsTest, AKeyButtonTakesTheNextKeyAndEscKeepsTheOldOne) {
    if (RunTo({"sh", "-c", "command -v xvfb-run && command -v xdotool"}, "/dev/null") != 0) {
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    }
    testing::TempDir dir;
    const std::string data = (dir.path() / "data").string();
    const std::string script = (dir.path() / "settings.script").string();
    // The camera's key button, then (once Esc has been pressed for it) the brake's.
    std::ofstream(script) << "0.5 click SettingsButton\n"
                          << "1.0 click Canvas/SettingScreen/Controls/Control7/Key0\n"
                          << "9.0 click Canvas/SettingScreen/Controls/Control4/Key0\n";
    const std::string png = (dir.path() / "settings.png").string();
    // The keys go to the window once it has focus; B is pressed until the file is written (the
    // window runs in real time, so the brake's button is waiting by some moment after 9 s).
    const std::string player =
        "w=$(xdotool search --sync --name 'Commuter Line') && "
        "xdotool windowfocus --sync $w && sleep 5 && xdotool key Escape && "
        "for i in $(seq 60); do [ -f " +
        data + "/bindings.json ] && break; xdotool key b; sleep 0.5; done";
    const std::string log = (dir.path() / "output.txt").string();
    const std::string window = std::string(COMMUTER_WINDOW_BINARY) + " --data-dir " + data +
                               " --scene 1 --size 1280x720 --script " + script + " --screenshot " +
                               png + " --at 24";
    const int status = RunTo({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "sh", "-c",
                              window + " & " + player + "; wait $!"},
                             log);
    ASSERT_EQ(status, 0) << Read(log);
    const std::string bindings = Read(data + "/bindings.json");
    const auto keysOf = [&](const std::string& control) {
        const size_t at = bindings.find("\"" + control + "\"");
        return at == std::string::npos ? std::string()
                                       : bindings.substr(at, bindings.find(']', at) - at);
    };
    EXPECT_NE(keysOf("brake").find("\"B\""), std::string::npos) << bindings;
    EXPECT_EQ(keysOf("brake").find("Space"), std::string::npos) << "in place of that key";
    EXPECT_NE(keysOf("camera").find("\"V\""), std::string::npos) << "Esc kept it: " << bindings;
    // Esc did not reach the menu either (there it closes the settings): the screen is still up,
    // its card over the main menu's green PLAY.
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no screenshot\n" << Read(log);
    const unsigned char* p = pixels + (size_t(300) * size_t(w) + 560) * 3;
    const glm::vec3 c(p[0], p[1], p[2]);
    stbi_image_free(pixels);
    EXPECT_FALSE(c.g > 120 && c.g > c.r + 40 && c.g > c.b + 40)
        << "PLAY shows: the settings screen closed";
}

}  // namespace
}  // namespace cl::desktop
