// The window's fixed-time pictures (tests/pictures/pictures.txt) against the references in
// tests/pictures/desktop/, and the comparison itself: the same picture passes, a real change
// fails. COMMUTER_WRITE_PICTURES=1 writes the references instead (scripts/reference-pictures).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/PictureCompare.h"
#include "gl/Screenshot.h"
#include "support/EngineFixture.h"

extern char** environ;

namespace cl::desktop {
namespace {

const std::filesystem::path kPictures =
    std::filesystem::path(COMMUTER_SOURCE_DIR) / "tests/pictures";
const std::filesystem::path kReferences = kPictures / "desktop";
const std::filesystem::path kFailures = std::filesystem::path(COMMUTER_BINARY_DIR) / "pictures";

struct PictureSpec {
    std::string name;
    int level = 0;
    std::string seconds;
};

std::vector<PictureSpec> PictureList() {
    std::ifstream in(kPictures / "pictures.txt");
    std::vector<PictureSpec> list;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        PictureSpec p;
        if (line.empty() || line[0] == '#' || !(fields >> p.name >> p.level >> p.seconds)) {
            continue;
        }
        list.push_back(p);
    }
    return list;
}

// One window under Xvfb taking the frame at `seconds` of level `level` (the autopilot driving),
// at the references' size; the game's clock runs four times the wall's, the same steps sooner.
struct Shot {
    std::string name, png, log;
    pid_t pid = 0;
    int status = -1;

    std::filesystem::path dir;
    int level = 0;
    std::string seconds;

    void Start(const std::filesystem::path& in, int startLevel, const std::string& at) {
        dir = in;
        level = startLevel;
        seconds = at;
        Start();
    }
    void Start() {
        png = (dir / (name + ".png")).string();
        log = (dir / (name + ".txt")).string();
        const std::vector<std::string> argv = {"xvfb-run",
                                               "-a",
                                               "-s",
                                               "-screen 0 1280x720x24",
                                               COMMUTER_WINDOW_BINARY,
                                               "--data-dir",
                                               (dir / (name + "-data")).string(),
                                               "--size",
                                               "640x360",
                                               "--speed-up",
                                               "4",
                                               "--screenshot",
                                               png,
                                               "--at",
                                               seconds,
                                               "--level",
                                               std::to_string(level),
                                               "--autopilot"};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
            pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // The picture taken, empty (with the reason recorded as a failure) when there is none.
    Rgba Finish() {
        std::string text;
        for (int attempt = 0; attempt < 2; ++attempt) {
            int wait = 0;
            if (pid > 0 && waitpid(pid, &wait, 0) == pid) {
                status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
            }
            std::ifstream in(log);
            std::stringstream read;
            read << in.rdbuf();
            text = read.str();
            // Servers started at once can pick the same display number (xvfb-run -a looks for a
            // free one, then starts): the loser tries once more.
            if (status == 0 || text.find("Xvfb failed to start") == std::string::npos) {
                break;
            }
            Start();
        }
        EXPECT_EQ(status, 0) << name << ":\n" << text;
        Rgba p = LoadPng(png);
        EXPECT_FALSE(p.empty()) << name << ": no picture at " << png << "\n" << text;
        return p;
    }
};

bool HaveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

TEST(WindowPicturesTest, EachPictureMatchesItsReferenceAndAMovedTrainDoesNot) {
    if (!HaveXvfb()) {
        GTEST_SKIP() << "xvfb-run is not installed (COMMUTER_WINDOW=1 scripts/setup)";
    }
    const std::vector<PictureSpec> list = PictureList();
    ASSERT_FALSE(list.empty()) << "no pictures listed in " << kPictures / "pictures.txt";
    testing::TempDir dir;
    // All at once: a few seconds each, mostly waiting for the loaded machine's turn.
    std::vector<Shot> shots(list.size() + 1);
    for (size_t i = 0; i < list.size(); ++i) {
        shots[i].name = list[i].name;
        shots[i].Start(dir.path(), list[i].level, list[i].seconds);
    }
    // The first picture half a second later: the train some metres on, the clock and the
    // distance read-out changed.
    const PictureSpec& first = list.front();
    Shot& later = shots.back();
    later.name = first.name + "-later";
    later.Start(dir.path(), first.level, std::to_string(std::atof(first.seconds.c_str()) + 0.5));

    const bool write = std::getenv("COMMUTER_WRITE_PICTURES") != nullptr;
    for (size_t i = 0; i < list.size(); ++i) {
        const Rgba actual = shots[i].Finish();
        if (actual.empty()) {
            continue;
        }
        EXPECT_EQ(actual.width, 640);
        EXPECT_EQ(actual.height, 360);
        const std::filesystem::path reference = kReferences / (list[i].name + ".png");
        if (write) {
            std::filesystem::create_directories(kReferences);
            EXPECT_TRUE(
                frontend::WritePng(reference.string(), actual.width, actual.height, actual.pixels));
            std::printf("%s\n", reference.c_str());
            continue;
        }
        const std::string failure = CheckPicture(list[i].name, actual, reference, kFailures);
        EXPECT_TRUE(failure.empty()) << failure;
        if (failure.empty()) {
            // The noise as it is: what the tolerance is weighed against.
            const Rgba expected = LoadPng(reference);
            std::printf("%s: mean absolute difference %.4f, pixels differing at all %.3f%%\n",
                        list[i].name.c_str(), ComparePictures(actual, expected).mean,
                        ComparePictures(actual, expected, 0).share * 100.0);
        }
    }
    const Rgba moved = later.Finish();
    if (write || moved.empty()) {
        return;
    }
    const std::filesystem::path failures = dir.path() / "failures";
    const std::string failure =
        CheckPicture(later.name, moved, kReferences / (first.name + ".png"), failures);
    EXPECT_NE(failure.find("differs from"), std::string::npos) << "moved on, yet: " << failure;
    // The message names the pictures a developer looks at, and they are there.
    for (const char* kind : {"-actual.png", "-diff.png"}) {
        const std::filesystem::path written = failures / (later.name + kind);
        EXPECT_NE(failure.find(written.string()), std::string::npos) << failure;
        EXPECT_FALSE(LoadPng(written).empty()) << written;
    }
}

// Changes made to a reference: each must fail the comparison, the unchanged copy pass exactly.
TEST(PictureCompareTest, TheSamePicturePassesAndRealChangesFail) {
    const Rgba reference = LoadPng(kReferences / "level1-driving.png");
    ASSERT_FALSE(reference.empty()) << "no reference in " << kReferences;
    const PictureDifference same = ComparePictures(reference, reference);
    EXPECT_TRUE(same.Passes());
    EXPECT_EQ(same.mean, 0.0);
    EXPECT_EQ(same.share, 0.0);

    // A rounding's worth everywhere is noise, not a change.
    Rgba rounded = reference;
    for (size_t i = 0; i < rounded.pixels.size(); i += 4) {
        rounded.pixels[i] = uint8_t(std::min(255, rounded.pixels[i] + int(i / 4 % 2)));
    }
    EXPECT_TRUE(ComparePictures(rounded, reference).Passes())
        << ComparePictures(rounded, reference).Describe();

    struct Change {
        const char* what;
        void (*apply)(Rgba&);
    };
    const Change changes[] = {
        // The pause button (top left, the HUD's smallest) gone: what lies around it instead.
        {"a HUD widget gone",
         [](Rgba& p) {
             const uint8_t* around = p.At(4, 4);
             const uint8_t fill[4] = {around[0], around[1], around[2], 255};
             for (int y = 8; y < 42; ++y) {
                 for (int x = 10; x < 50; ++x) {
                     std::copy(fill, fill + 4, p.At(x, y));
                 }
             }
         }},
        // Everything right of the middle moved ten pixels on: the train and the track with it.
        {"the scene moved",
         [](Rgba& p) {
             for (int y = 150; y < p.height; ++y) {
                 for (int x = p.width - 1; x >= 330; --x) {
                     std::copy(p.At(x - 10, y), p.At(x - 10, y) + 4, p.At(x, y));
                 }
             }
         }},
        // The sky warmer: where blue leads, red up and blue down.
        {"a different sky colour",
         [](Rgba& p) {
             for (int y = 0; y < p.height; ++y) {
                 for (int x = 0; x < p.width; ++x) {
                     uint8_t* c = p.At(x, y);
                     if (c[2] > 160 && c[2] > c[0] + 25) {
                         c[0] = uint8_t(std::min(255, c[0] + 40));
                         c[2] = uint8_t(c[2] - 40);
                     }
                 }
             }
         }},
    };
    for (const Change& change : changes) {
        Rgba changed = reference;
        change.apply(changed);
        const PictureDifference d = ComparePictures(changed, reference);
        EXPECT_FALSE(d.Passes()) << change.what << ": " << d.Describe();
    }
    Rgba smaller;
    smaller.width = reference.width / 2;
    smaller.height = reference.height / 2;
    smaller.pixels.assign(size_t(smaller.width) * size_t(smaller.height) * 4, 0);
    EXPECT_FALSE(ComparePictures(smaller, reference).Passes()) << "a picture of another size";
}

}  // namespace
}  // namespace cl::desktop
