#include "Bench.h"

#include <gtest/gtest.h>

namespace cl::frontend {
namespace {

// The report from the last line that starts with `start`.
std::string LastFrom(const BenchReport& r, const std::string& start) {
    const std::string text = FormatBench(r);
    return text.substr(text.rfind(start));
}

TEST(BenchTest, SummaryLineComparesTheSceneWithItsFloor) {
    BenchReport r;
    // Unsorted on purpose: the median and p95 come from the sorted times.
    r.scene.ms = {9, 3, 7, 1, 5, 8, 2, 6, 4, 10, 40, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    r.floor.ms = {2.5, 2.0, 3.0};
    r.clear.ms = {0.5, 0.75, 0.25, 1.0};
    r.drawCalls = 27;
    r.steps = 0.020;  // seconds over 20 frames: 1 ms a frame
    r.sceneDraw = 0.200;
    r.widgets = 0.010;
    r.swap = 0.004;
    r.renderers = 90;
    r.culled = 12;
    r.startUp = 0.5;
    r.firstStep = 4.0;
    r.firstPrepare = 3.5;
    EXPECT_EQ(FormatBench(r),
              "median 11.00 ms, p95 40.00 ms, floor 2.50 ms, clear 0.75 ms, ratio 4.40, "
              "27 draw calls\n"
              "bench: per frame: engine step 1.00 ms, scene 10.00 ms, widgets 0.50 ms, swap "
              "0.20 ms; last frame: 90 renderers, 12 culled pieces\n"
              "bench: first frames 9.00 ms (of it: engine step 4.00 ms, scene preparation 3.50 ms; "
              "drawing 1.50 ms), 3.00 ms, 7.00 ms; start-up to the first frame 0.50 s\n");
}

TEST(BenchTest, WidgetsSharingTheScenesFlushCountWhatTheyAddToTheFrame) {
    BenchReport r;
    r.scene.ms = {9, 8, 9, 8, 9, 8};
    // Frames 1, 3, 5 time scene and widgets apart: scene 6, 8, 7 ms, widgets 2, 3, 1 ms.
    r.sceneApart.ms = {6.0, 8.0, 7.0};
    r.sceneDraw = 0.021;
    r.widgets = 0.006;
    r.steps = 0.003;
    r.swap = 0.0012;
    const auto second = [&r] {
        const std::string text = FormatBench(r);
        const size_t from = text.find('\n') + 1;
        return text.substr(from, text.find('\n', from) - from);
    };
    // Frames 0, 2, 4: scene and widgets in one flush. The means' difference counts, as frames
    // fall in clusters (a median would say 0.10 ms for the second); widgets cheaper than the
    // noise may come out below zero, and are shown so.
    struct Case {
        std::vector<double> shared;
        const char* widgets;
    } cases[] = {
        {{8.5, 7.5, 8.0}, "widgets 1.00 ms (2.00 ms with a flush of their own)"},
        {{7.0, 7.1, 9.9}, "widgets 1.00 ms (2.00 ms with a flush of their own)"},
        {{6.9, 7.0, 6.8}, "widgets -0.10 ms (2.00 ms with a flush of their own)"},
    };
    for (const Case& c : cases) {
        r.shared.ms = c.shared;
        EXPECT_EQ(second(), std::string("bench: per frame: engine step 0.50 ms, scene 7.00 ms, ") +
                                c.widgets +
                                ", swap 0.20 ms; last frame: 0 renderers, 0 culled pieces");
    }
}

TEST(BenchTest, TheMedianIsOfTheFramesDrawnAsInPlay) {
    BenchReport r;
    // Every other frame carries the flush that times the scene alone.
    r.scene.ms = {6.0, 9.0, 6.5, 9.5, 5.5, 10.0};
    r.played.ms = {6.0, 6.5, 5.5};
    r.floor.ms = {2.0};
    const std::string text = FormatBench(r);
    EXPECT_EQ(
        text.substr(0, text.find('\n')),
        "median 6.00 ms, p95 6.50 ms, floor 2.00 ms, clear 0.00 ms, ratio 3.00, 0 draw calls");
    // The median of all of them follows the phases, for runs from before.
    EXPECT_NE(text.find("culled pieces; all frames: median 9.00 ms\n"), std::string::npos) << text;
    // The first frames are the first ones drawn, of either kind.
    EXPECT_NE(text.find("first frames 6.00 ms (of it: engine step 0.00 ms, scene preparation "
                        "0.00 ms; drawing 6.00 ms), 9.00 ms, 6.50 ms"),
              std::string::npos)
        << text;
}

TEST(BenchTest, TheLoadBeforeTheFirstFrameIsPartOfTheStartUp) {
    BenchReport r;
    r.scene.ms = {6.0, 5.0, 4.0};
    r.firstStep = 1.0;
    r.startUp = 0.4;
    r.load = 210.5;
    EXPECT_EQ(LastFrom(r, "bench: first"),
              "bench: first frames 6.00 ms (of it: engine step 1.00 ms, scene preparation 0.00 ms; "
              "drawing 5.00 ms), 5.00 ms, 4.00 ms; start-up to the first frame 0.40 s (of it: "
              "loading the first scene, preparing it and rehearsing its first frame 210.50 ms)\n");
}

TEST(BenchTest, ScenesLoadedDuringTheRunAreSetBesideTheirOwnFrames) {
    BenchReport r;
    r.scene.ms = {3.0};
    r.played.ms = {3.0};
    EXPECT_EQ(FormatBench(r).find("scenes loaded"), std::string::npos) << "no loads, no line";

    // Two scenes: the menu's played frames 0..2, the level's 3..7 (its first frame 6 ms).
    r.played.ms = {2.0, 2.5, 1.5, 6.0, 4.0, 3.0, 5.0, 3.5};
    r.scene.ms = r.played.ms;
    r.loads.ms = {1.0, 25.5, 20.0};  // the last two back to back: one first frame after them
    r.afterLoads = {{"Menu", 2.0, 0}, {"Level", 6.0, 3}};
    EXPECT_EQ(LastFrom(r, "bench: "),
              "bench: 3 scenes loaded during the run, each drawn unseen behind the frame before it "
              "(the longest load 25.50 ms); the first frames shown after them: Menu 2.00 ms (its "
              "median 2.00 ms), Level 6.00 ms (its median 4.00 ms)\n");

    // A load at the very end has no frame shown after it.
    r.afterLoads.clear();
    EXPECT_NE(FormatBench(r).find("the first frames shown after them: none\n"), std::string::npos);
}

TEST(BenchTest, NoFloorFramesGiveNoRatioRatherThanInfinity) {
    BenchReport r;
    r.scene.ms = {4.0};
    const std::string text = FormatBench(r);
    EXPECT_EQ(
        text.substr(0, text.find('\n')),
        "median 4.00 ms, p95 4.00 ms, floor 0.00 ms, clear 0.00 ms, ratio 0.00, 0 draw calls");
}

}  // namespace
}  // namespace cl::frontend
