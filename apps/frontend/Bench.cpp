#include "Bench.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace cl::frontend {

namespace {

double Rank(std::vector<double> sorted, double fraction) {
    if (sorted.empty()) {
        return 0.0;
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * fraction))];
}

}  // namespace

double FrameTimes::Median() const {
    return Rank(ms, 0.5);
}

double FrameTimes::Mean() const {
    return ms.empty() ? 0.0 : std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
}

double FrameTimes::Percentile95() const {
    return Rank(ms, 0.95);
}

std::string FormatBench(const BenchReport& r) {
    const FrameTimes& frames = r.played.ms.empty() ? r.scene : r.played;
    const double median = frames.Median();
    const double floor = r.floor.Median();
    char line[512];
    std::snprintf(line, sizeof line,
                  "median %.2f ms, p95 %.2f ms, floor %.2f ms, clear %.2f ms, ratio %.2f, "
                  "%d draw calls\n",
                  median, frames.Percentile95(), floor, r.clear.Median(),
                  floor > 0.0 ? median / floor : 0.0, r.drawCalls);
    std::string out = line;
    const double n = double(std::max<size_t>(r.scene.ms.size(), 1)) / 1000.0;  // to ms per frame
    // The frames that time scene and widgets apart.
    const int apart = int(r.scene.ms.size() - r.shared.ms.size());
    const double na = double(std::max(apart, 1)) / 1000.0;
    const double scene = r.sceneDraw / na, alone = r.widgets / na;
    char widgets[96];
    if (!r.shared.ms.empty()) {
        std::snprintf(widgets, sizeof widgets, "%.2f ms (%.2f ms with a flush of their own)",
                      r.shared.Mean() - r.sceneApart.Mean(), alone);
    } else {
        std::snprintf(widgets, sizeof widgets, "%.2f ms", alone);
    }
    std::snprintf(line, sizeof line,
                  "bench: per frame: engine step %.2f ms, scene %.2f ms, widgets %s, swap %.2f ms; "
                  "last frame: %d renderers, %d culled pieces",
                  r.steps / n, scene, widgets, r.swap / n, r.renderers, r.culled);
    out += line;
    if (!r.played.ms.empty()) {
        std::snprintf(line, sizeof line, "; all frames: median %.2f ms", r.scene.Median());
        out += line;
    }
    out += "\n";
    const auto frame = [&](size_t i) { return i < r.scene.ms.size() ? r.scene.ms[i] : 0.0; };
    std::snprintf(line, sizeof line,
                  "bench: first frames %.2f ms (of it: engine step %.2f ms, scene preparation "
                  "%.2f ms; drawing %.2f ms), %.2f ms, %.2f ms; start-up to the first frame "
                  "%.2f s",
                  frame(0), r.firstStep, r.firstPrepare, frame(0) - r.firstStep - r.firstPrepare,
                  frame(1), frame(2), r.startUp);
    out += line;
    if (r.load > 0.0) {
        std::snprintf(line, sizeof line,
                      " (of it: loading the first scene, preparing it and rehearsing its first "
                      "frame %.2f ms)",
                      r.load);
        out += line;
    }
    out += "\n";
    if (!r.loads.ms.empty()) {
        std::snprintf(line, sizeof line,
                      "bench: %zu scenes loaded during the run, each drawn unseen behind the frame "
                      "before it (the longest load %.2f ms); the first frames shown after them:",
                      r.loads.ms.size(), *std::max_element(r.loads.ms.begin(), r.loads.ms.end()));
        out += line;
        const char* separator = " ";
        for (size_t i = 0; i < r.afterLoads.size(); ++i) {
            const BenchReport::Shown& shown = r.afterLoads[i];
            const size_t end =
                i + 1 < r.afterLoads.size() ? r.afterLoads[i + 1].played : r.played.ms.size();
            FrameTimes scene;
            if (shown.played < end && end <= r.played.ms.size()) {
                scene.ms.assign(r.played.ms.begin() + std::ptrdiff_t(shown.played),
                                r.played.ms.begin() + std::ptrdiff_t(end));
            }
            std::snprintf(line, sizeof line, "%s%s %.2f ms (its median %.2f ms)", separator,
                          shown.scene.c_str(), shown.ms, scene.Median());
            out += line;
            separator = ", ";
        }
        out += r.afterLoads.empty() ? " none\n" : "\n";
    }
    return out;
}

}  // namespace cl::frontend
