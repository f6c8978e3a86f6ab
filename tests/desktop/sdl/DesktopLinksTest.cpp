/*
 * Checks which links are passed on to the desktop and how a program is started for them. The
 * opener gets its launcher as a function, so the first tests record or refuse the argument list
 * without starting anything, while the last one runs a real program through SpawnDetached.
 */
#include "sdl/DesktopLinks.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/EngineFixture.h"

namespace cl::desktop {
namespace {

using DesktopLinksTest = testing::EngineTest;

TEST_F(DesktopLinksTest, OpensOnlyOpenableLinksAsOneArgument) {
    std::vector<std::vector<std::string>> spawned;
    DesktopLinkOpener opener([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    opener.Open("https://example.org/privacy?a=1&b=2");
    opener.Open("market://details?id=com.commuterline.game");
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0],
              (std::vector<std::string>{"xdg-open", "https://example.org/privacy?a=1&b=2"}));
    EXPECT_EQ(spawned[1][1], "market://details?id=com.commuterline.game");

    // The list mixes other schemes, a text that looks like an option, a space and a line break
    // inside a link, and a link without a host.
    const char* refused[] = {"file:///etc/passwd",   "javascript:alert(1)",           "--help",
                             "https://a.example/ x", "https://a.example/\n--version", "http://"};
    for (const char* url : refused) {
        opener.Open(url);
    }
    EXPECT_EQ(spawned.size(), 2u) << "nothing refused reaches the desktop";
    EXPECT_EQ(log.Count("Links: refused to open"), int(std::size(refused)));
}

TEST_F(DesktopLinksTest, AFailedStartIsLoggedNotFatal) {
    DesktopLinkOpener opener([](const std::vector<std::string>&) { return false; });
    opener.Open("https://example.org/");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "could not start xdg-open"));
}

TEST(SpawnDetachedTest, StartsAProgramWithItsArgumentsAndDoesNotWait) {
    testing::TempDir dir;
    const std::string marker = (dir.path() / "ran").string();
    // An argument with shell characters arrives as it is: no shell ever reads it.
    ASSERT_TRUE(SpawnDetached({"touch", marker}));
    // The child runs on its own, so the test polls for its file, for at most 200 times 10 ms, or
    // about two seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(marker));
    const std::string odd = (dir.path() / "a;b $(x)").string();
    ASSERT_TRUE(SpawnDetached({"touch", odd}));
    for (int i = 0; i < 200 && !std::filesystem::exists(odd); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(odd));
    // An empty list names no program, so the start must report failure.
    EXPECT_FALSE(SpawnDetached({}));
}

}  // namespace
}  // namespace cl::desktop
