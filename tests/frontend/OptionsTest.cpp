#include "Options.h"

#include <gtest/gtest.h>

namespace cl::frontend {
namespace {

TEST(OptionsTest, ReadsEveryFlag) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--data-dir",  "/tmp/d",
                              "--scene",     "MainMenu",
                              "--level",     "3",
                              "--train",     "2",
                              "--autopilot", "--record",
                              "r.txt",       "--screenshot",
                              "s.png",       "--at",
                              "4.5",         "--quit-after",
                              "60",          "--size",
                              "1920x1080",   "--fullscreen",
                              "--demo",      "--bench",
                              "100",         "--gles",
                              "--verbose",   "--speed-up",
                              "4",           "--font-dir",
                              "/opt/fonts",  "--check-widgets"},
                             o, error))
        << error;
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.scene, "MainMenu");
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.train, 2);
    EXPECT_TRUE(o.autopilot);
    EXPECT_EQ(o.record, "r.txt");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_DOUBLE_EQ(o.at, 4.5);
    EXPECT_DOUBLE_EQ(o.quitAfter, 60.0);
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.demo);
    EXPECT_TRUE(o.gles);
    EXPECT_EQ(o.benchFrames, 100);
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.speedUp, 4);
    EXPECT_EQ(o.fontDir, "/opt/fonts");
    EXPECT_TRUE(o.checkWidgets);
    EXPECT_FALSE(o.help);

    Options defaults;
    ASSERT_TRUE(ParseOptions({}, defaults, error));
    EXPECT_EQ(defaults.width, 1280);
    EXPECT_EQ(defaults.height, 720);
    EXPECT_EQ(defaults.train, -1);
    EXPECT_TRUE(defaults.screenshot.empty());
    EXPECT_FALSE(defaults.verbose);
    EXPECT_EQ(defaults.speedUp, 1);
    EXPECT_EQ(defaults.fontDir, COMMUTER_FONT_DIR);
    EXPECT_FALSE(defaults.checkWidgets);
}

TEST(OptionsTest, RefusesBadArgumentsNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--level"}, "--level needs a value"},
        {{"--level", "0"}, "--level"},
        {{"--level", "two"}, "two"},
        {{"--train", "-1"}, "--train"},
        {{"--size", "1280"}, "WIDTHxHEIGHT"},
        {{"--size", "10x10"}, "WIDTHxHEIGHT"},
        {{"--size", "1280x720x3"}, "WIDTHxHEIGHT"},
        {{"--at", "-2", "--screenshot", "a.png"}, "--at"},
        {{"--at", "nan", "--screenshot", "a.png"}, "--at"},
        {{"--at", "3"}, "--screenshot"},
        {{"--quit-after", "0"}, "--quit-after"},
        {{"--bench", "0"}, "--bench"},
        {{"--speed-up", "0"}, "--speed-up"},
        {{"--speed-up", "17"}, "--speed-up"},
        {{"--font-dir"}, "--font-dir needs a value"},
        {{"--script", "a.txt", "--autopilot"}, "choose one"},
        {{"--frobnicate"}, "--frobnicate"},
        // Empty would mean the player's own data folder, not a fresh one.
        {{"--data-dir", ""}, "--data-dir takes a folder"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace cl::frontend
