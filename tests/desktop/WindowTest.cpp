// The real window under Xvfb (Mesa's software OpenGL): screenshots of the demo scene, the main
// menu and level 1 with the autopilot, checked for known things at known places by colour.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "support/EngineFixture.h"

extern char** environ;

namespace cl::desktop {
namespace {

struct RunResult {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string output;
};

// Runs a program with an argument vector, stdout and stderr into one capture; `unset` names
// environment variables the child must not see.
RunResult RunProgram(const std::vector<std::string>& argv,
                     const std::vector<std::string>& unset = {}) {
    testing::TempDir dir;
    const std::string out = (dir.path() / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        bool drop = false;
        for (const std::string& u : unset) {
            drop = drop || entry.rfind(u + "=", 0) == 0;
        }
        if (!drop) {
            envText.push_back(entry);
        }
    }
    std::vector<char*> env;
    for (std::string& e : envText) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    r.output = text.str();
    return r;
}

bool HaveXvfb() {
    return RunProgram({"sh", "-c", "command -v xvfb-run"}).status == 0;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    [[nodiscard]] const unsigned char* At(int x, int y) const {
        return &rgb[size_t(y * width + x) * 3];
    }
    // The mean colour of a small square around a point.
    [[nodiscard]] glm::vec3 Mean(int cx, int cy, int half = 4) const {
        glm::vec3 sum(0.0f);
        int n = 0;
        for (int y = cy - half; y <= cy + half; ++y) {
            for (int x = cx - half; x <= cx + half; ++x) {
                const unsigned char* p = At(x, y);
                sum += glm::vec3(p[0], p[1], p[2]);
                ++n;
            }
        }
        return sum / float(n);
    }
    [[nodiscard]] int DistinctColours() const {
        std::vector<bool> seen(1 << 15, false);
        int n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
            const int key = (rgb[i] >> 3) << 10 | (rgb[i + 1] >> 3) << 5 | (rgb[i + 2] >> 3);
            n += seen[size_t(key)] ? 0 : 1;
            seen[size_t(key)] = true;
        }
        return n;
    }
};

bool Load(const std::string& path, Picture& p) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (data == nullptr) {
        return false;
    }
    p.rgb.assign(data, data + size_t(p.width) * size_t(p.height) * 3);
    stbi_image_free(data);
    return true;
}

// A colour named by what dominates it.
bool IsRed(glm::vec3 c) {
    return c.r > 150 && c.g < 90 && c.b < 90;
}
bool IsGreen(glm::vec3 c) {
    return c.g > 140 && c.g > c.r + 50 && c.g > c.b + 40;
}
bool IsBlue(glm::vec3 c) {
    return c.b > 180 && c.b > c.r + 60;
}
bool IsSky(glm::vec3 c) {
    return c.b > 160 && c.b > c.r + 25;
}
std::string Describe(glm::vec3 c) {
    return "(" + std::to_string(int(c.r)) + ", " + std::to_string(int(c.g)) + ", " +
           std::to_string(int(c.b)) + ")";
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveXvfb()) {
            GTEST_SKIP() << "xvfb-run is not installed (COMMUTER_WINDOW=1 scripts/setup)";
        }
    }
    // Runs the window under Xvfb and loads its screenshot at `at` seconds.
    Picture Shot(std::vector<std::string> args, double at) {
        const std::string png = (dir.path() / ("shot" + std::to_string(++shots) + ".png")).string();
        std::vector<std::string> argv = {"xvfb-run",
                                         "-a",
                                         "-s",
                                         "-screen 0 1280x720x24",
                                         COMMUTER_WINDOW_BINARY,
                                         "--data-dir",
                                         (dir.path() / "data").string(),
                                         "--screenshot",
                                         png,
                                         "--at",
                                         std::to_string(at)};
        argv.insert(argv.end(), args.begin(), args.end());
        const RunResult r = RunProgram(argv);
        EXPECT_EQ(r.status, 0) << r.output;
        Picture p;
        EXPECT_TRUE(Load(png, p)) << "no screenshot at " << png << "\n" << r.output;
        if (!p.rgb.empty()) {
            EXPECT_EQ(p.width, 1280);
            EXPECT_EQ(p.height, 720);
            EXPECT_GT(p.DistinctColours(), 150) << "the frame is (nearly) blank";
        }
        return p;
    }
    testing::TempDir dir;
    int shots = 0;
};

// The demo scene's known things at known places.
void ExpectDemoScene(const Picture& p) {
    ASSERT_FALSE(p.rgb.empty());
    EXPECT_TRUE(IsRed(p.Mean(640, 360)))
        << "the red train at the centre: " << Describe(p.Mean(640, 360));
    EXPECT_TRUE(IsSky(p.Mean(400, 150))) << "sky: " << Describe(p.Mean(400, 150));
    // The speed slider (value 6 of 15) is filled green from the bottom, its handle white.
    EXPECT_TRUE(IsGreen(p.Mean(1190, 580, 3))) << "speed fill: " << Describe(p.Mean(1190, 580, 3));
    const glm::vec3 handle = p.Mean(1190, 468, 3);
    EXPECT_GT(std::min({handle.r, handle.g, handle.b}), 220.0f) << "handle: " << Describe(handle);
    EXPECT_TRUE(IsRed(p.Mean(1060, 665))) << "brake: " << Describe(p.Mean(1060, 665));
    // Two gold stars of three.
    const glm::vec3 star = p.Mean(580, 64, 2);
    EXPECT_TRUE(star.r > 200 && star.g > 160 && star.b < 100) << "star: " << Describe(star);
}

TEST_F(WindowTest, DemoSceneDrawsTheTrainTheSkyAndTheHud) {
    ExpectDemoScene(Shot({"--demo"}, 1.5));
}

// The phone build's path: the same shaders on an OpenGL ES 3.0 context draw the same scene.
TEST_F(WindowTest, DemoSceneDrawsTheSameOnOpenGlEs) {
    ExpectDemoScene(Shot({"--demo", "--gles"}, 1.5));
}

TEST_F(WindowTest, MainMenuShowsItsButtons) {
    const Picture p = Shot({"--scene", "1"}, 1.0);
    ASSERT_FALSE(p.rgb.empty());
    EXPECT_TRUE(IsGreen(p.Mean(560, 300))) << "PLAY: " << Describe(p.Mean(560, 300));
    EXPECT_TRUE(IsRed(p.Mean(540, 620))) << "Exit: " << Describe(p.Mean(540, 620));
    EXPECT_TRUE(IsSky(p.Mean(640, 30))) << "sky: " << Describe(p.Mean(640, 30));
}

void ExpectDrivingControls(const Picture& p) {
    ASSERT_FALSE(p.rgb.empty());
    EXPECT_TRUE(IsRed(p.Mean(985, 650))) << "brake: " << Describe(p.Mean(985, 650));
    // The autopilot has set the speed: the slider is filled above its bottom.
    EXPECT_TRUE(IsBlue(p.Mean(1194, 560, 2))) << "speed fill: " << Describe(p.Mean(1194, 560, 2));
    EXPECT_TRUE(IsSky(p.Mean(640, 100, 2))) << "sky: " << Describe(p.Mean(640, 100, 2));
}

TEST_F(WindowTest, LevelOneWithTheAutopilotShowsTheDrivingControls) {
    ExpectDrivingControls(Shot({"--level", "1", "--autopilot"}, 8.0));
}

// From the consent screen through the menus: every scene after the first is loaded while the
// frame loop runs, and drawn first unseen; what is shown after is the level, as drawn directly.
TEST_F(WindowTest, ALevelReachedThroughTheMenusShowsTheDrivingControls) {
    ExpectDrivingControls(Shot({"--autopilot"}, 15.0));
}

TEST(WindowBenchTest, ScenesLoadedDuringTheRunAreDrawnUnseenAndTheirFirstFramesReported) {
    if (!HaveXvfb()) {
        GTEST_SKIP() << "xvfb-run is not installed (COMMUTER_WINDOW=1 scripts/setup)";
    }
    testing::TempDir dir;
    // A bench frame is one step: 600 of them reach level 1 (its play button goes at 7.5 s).
    const RunResult r =
        RunProgram({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", COMMUTER_WINDOW_BINARY,
                    "--data-dir", (dir.path() / "data").string(), "--autopilot", "--bench", "600"});
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t line = r.output.find("scenes loaded during the run");
    ASSERT_NE(line, std::string::npos) << r.output;
    const std::string loads = r.output.substr(line, r.output.find('\n', line) - line);
    // Each scene the autopilot stays in is named with its first frame shown.
    for (const char* scene : {"VehicleSelection", "LevelSelection", "Level"}) {
        EXPECT_NE(loads.find(std::string(" ") + scene + " "), std::string::npos)
            << scene << ": " << loads;
    }
}

// Every level driven by the autopilot in real time, with frames at irregular times (some take no
// step, some several), each frame's widgets checked against the same frame painted whole: a
// widget laid from the layer that the player would not see stops the run with status 3. The
// levels run side by side, a few at a time, each long enough for its stops.
TEST(WindowWidgetCheckTest, EveryLevelInRealTimeLooksAsPaintedWhole) {
    if (!HaveXvfb()) {
        GTEST_SKIP() << "xvfb-run is not installed (COMMUTER_WINDOW=1 scripts/setup)";
    }
    constexpr int kLevels = 12, kAtOnce = 6;
    constexpr const char* kSeconds = "250";
    testing::TempDir dir;
    struct Run {
        pid_t pid = 0;
        int status = -1;
        std::string log;
    };
    std::vector<Run> runs(kLevels);
    const auto start = [&](int level) {
        Run& r = runs[size_t(level - 1)];
        r.log = (dir.path() / ("level" + std::to_string(level) + ".txt")).string();
        const std::vector<std::string> argv = {"xvfb-run",
                                               "-a",
                                               "-s",
                                               "-screen 0 1600x900x24",
                                               COMMUTER_WINDOW_BINARY,
                                               "--data-dir",
                                               (dir.path() / std::to_string(level)).string(),
                                               "--level",
                                               std::to_string(level),
                                               "--autopilot",
                                               "--check-widgets",
                                               "--quit-after",
                                               kSeconds};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, r.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        EXPECT_EQ(posix_spawnp(&r.pid, args[0], &actions, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    };
    const auto finish = [&](Run& r) {
        int status = 0;
        if (r.pid > 0 && waitpid(r.pid, &status, 0) == r.pid) {
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    };
    for (int first = 1; first <= kLevels; first += kAtOnce) {
        for (int level = first; level < first + kAtOnce && level <= kLevels; ++level) {
            start(level);
        }
        for (int level = first; level < first + kAtOnce && level <= kLevels; ++level) {
            finish(runs[size_t(level - 1)]);
        }
    }
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Run& r = runs[size_t(level - 1)];
        std::ifstream in(r.log);
        std::stringstream text;
        text << in.rdbuf();
        const std::string output = text.str();
        EXPECT_EQ(r.status, 0) << output;
        // The check ran, frame after frame, the whole way.
        const size_t line = output.find("Widget check: ");
        ASSERT_NE(line, std::string::npos) << output;
        const long frames = std::atol(output.c_str() + line + 14);
        EXPECT_GT(frames, 1000) << output.substr(line, output.find('\n', line) - line);
        EXPECT_NE(output.find("none differ"), std::string::npos) << output;
    }
}

// A start the game cannot make is refused with the simulator's status, not played without what
// was asked for.
TEST(WindowProcessTest, BadStartsAreRefusedWithStatusTwo) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "script-dir");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--script", (dir.path() / "script-dir").string()}, "it is a directory"},
        {{"--script", "/dev/zero"}, "it is a character device"},
        {{"--level", "1", "--train", "99"}, "There is no train 99"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {"xvfb-run",
                                         "-a",
                                         "-s",
                                         "-screen 0 1280x720x24",
                                         COMMUTER_WINDOW_BINARY,
                                         "--data-dir",
                                         (dir.path() / "data").string(),
                                         "--quit-after",
                                         "1"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult r = RunProgram(argv);
        EXPECT_EQ(r.status, 2) << c.args[1] << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

TEST(WindowProcessTest, HelpAndNoDisplay) {
    const RunResult help = RunProgram({COMMUTER_WINDOW_BINARY, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: commuter"), std::string::npos) << help.output;
    const RunResult bad = RunProgram({COMMUTER_WINDOW_BINARY, "--size", "big"});
    EXPECT_EQ(bad.status, 2) << "as the simulator's bad options";
    EXPECT_NE(bad.output.find("--size"), std::string::npos) << bad.output;
    // No display at all: one line that says so and where to play instead; nothing is drawn off
    // screen behind the player's back.
    testing::TempDir data;
    const RunResult none =
        RunProgram({COMMUTER_WINDOW_BINARY, "--demo", "--data-dir", data.path().string()},
                   {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(none.status, 2) << none.output;
    EXPECT_NE(none.output.find("no display"), std::string::npos) << none.output;
    EXPECT_NE(none.output.find("commuter-sim play"), std::string::npos) << none.output;
}

}  // namespace
}  // namespace cl::desktop

namespace cl::desktop {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A run recorded in the window (here the autopilot's input, recorded as a player's would be)
// replays in the headless simulator to the same stored state.
TEST(WindowReplayTest, ARecordedWindowRunEndsTheSameInTheSimulator) {
    if (!HaveXvfb()) {
        GTEST_SKIP() << "xvfb-run is not installed (COMMUTER_WINDOW=1 scripts/setup)";
    }
    testing::TempDir dir;
    const auto script = (dir.path() / "run.script").string();
    const RunResult window =
        RunProgram({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", COMMUTER_WINDOW_BINARY,
                    "--data-dir", (dir.path() / "window").string(), "--level", "1", "--autopilot",
                    "--record", script, "--quit-after", "116"});
    ASSERT_EQ(window.status, 0) << window.output;
    const RunResult sim =
        RunProgram({COMMUTER_SIM_BINARY, "play", "--data-dir", (dir.path() / "sim").string(),
                    "--level", "1", "--script", script});
    EXPECT_NE(sim.output.find("level 1: complete"), std::string::npos) << sim.output;
    const std::string a = ReadFile(dir.path() / "window" / "prefs.json");
    const std::string b = ReadFile(dir.path() / "sim" / "prefs.json");
    EXPECT_NE(a.find("\"levelTimeValue1\""), std::string::npos) << a;
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace cl::desktop
