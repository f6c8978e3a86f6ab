#pragma once
// --bench: frame times of the scene, then of the two floors measured in the same run at the same
// size (one full-screen lit, textured quad; a clear and swap alone), summed up in two lines.

#include <string>
#include <vector>

namespace cl::frontend {

// Frame times in milliseconds.
struct FrameTimes {
    std::vector<double> ms;

    [[nodiscard]] double Median() const;
    [[nodiscard]] double Mean() const;
    [[nodiscard]] double Percentile95() const;
};

struct BenchReport {
    // Every scene frame, in order; `played` the ones drawn as in play, with the widgets sharing
    // the scene's flush (see `shared`): the others carry a flush play never pays, so the first
    // line's median and p95 are of these, when there are any.
    FrameTimes scene, played, floor, clear;
    int drawCalls = 0;  // in the last scene frame
    // Summed over the scene frames, in seconds. `sceneDraw` and `widgets` are summed over the
    // frames that time them apart, with a flush between them.
    double steps = 0.0, sceneDraw = 0.0, widgets = 0.0, swap = 0.0;
    // The other frames, where the widgets share the scene's flush as they do in play: scene and
    // widgets timed together, and the scene alone on the frames between them (ms per frame). With
    // any, the widgets' figure is what they add to such a frame, the difference of the means
    // (frame times are often in two clusters, and a median jumps between them), and their time
    // with a flush of their own follows it in brackets.
    FrameTimes shared, sceneApart;
    int renderers = 0, culled = 0;  // in the last scene frame
    double startUp = 0.0;           // seconds from start to the first frame shown
    // Of that, in milliseconds: the game's first step, which loads the scene it starts in, with
    // the scene's preparation and the rehearsal of its first frame, before that frame.
    double load = 0.0;
    // Of the first frame: the engine's step (a scene loaded then is built in it) and the
    // renderer's preparation of that scene, in milliseconds.
    double firstStep = 0.0, firstPrepare = 0.0;
    // Scenes loaded during the run: each load's frame, drawn as a rehearsal and not shown (its
    // steps, the scene's preparation and the rehearsal), and the frame shown after each load or
    // run of loads, with the scene it shows and where it stands in `played` (a first frame after
    // a load is drawn as played).
    FrameTimes loads;
    struct Shown {
        std::string scene;
        double ms = 0.0;
        size_t played = 0;
    };
    std::vector<Shown> afterLoads;
};

// "median M ms, p95 P ms, floor F ms, clear C ms, ratio R, D draw calls" (R = M / F; M and P of
// the frames drawn as in play), then the
// phases of a scene frame on a second line ("bench: per frame: ..."), then the first frames (the
// first split into loading and drawing) and the start-up time, with the loading before the first
// frame when there was any; when scenes were loaded during the run, a fourth line of their loads
// and the first frames shown after them, each beside the median of the played frames of its
// scene (up to the next load).
[[nodiscard]] std::string FormatBench(const BenchReport& report);

}  // namespace cl::frontend
