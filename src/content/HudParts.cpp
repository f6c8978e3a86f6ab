#include "content/HudParts.h"

#include "content/Widgets.h"
#include "level_ui/BoardingProgress.h"
#include "level_ui/DrivingHints.h"
#include "level_ui/LevelsUIManager.h"
#include "level_ui/NextStarTime.h"
#include "level_ui/RouteStrip.h"
#include "level_ui/StopDistanceReadout.h"
#include "levels/BestResultRecorder.h"

namespace cl::content {

using namespace palette;

namespace {

// Below the in-level interface's canvas (order 0) and the tips' canvas, so the screens, the
// controls and a tip paint over these.
constexpr int kHudCanvasOrder = kTipCanvasOrder - 1;

// The free places of the 1280x720 canvas, clear of the level's own widgets: the column under the
// pause and camera buttons (x 20..360, above the level's tips), the band under the countdown
// (above the turn prompt; the route strip), the band over the door buttons.
constexpr glm::vec2 kColumnSize{340, 44};
constexpr float kColumnX = 190.0f;
constexpr float kTextInset = 12.0f;

struct Readout {
    GameObject* group;
    Text* text;
};

Readout ColumnReadout(GameObject& canvas, const char* group, const char* text, float y,
                      float height, float fontSize) {
    GameObject* go = MakeGroup(canvas, group, {kColumnX, y}, {kColumnSize.x, height});
    MakePanel(*go, "Back", {kColumnX, y}, {kColumnSize.x, height}, kPanel);
    Text* label = MakeLabel(*go, text, "", {kColumnX, y}, {kColumnSize.x - 2 * kTextInset, height},
                            fontSize, kText, TextAlign::Left);
    go->SetActive(false);
    return {go, label};
}

void BuildRouteStrip(GameObject& canvas, RouteStrip& route, const Content& content) {
    for (const EnvironmentDef& env : content.environments) {
        std::vector<std::string> names;
        for (const StopDef& stop : env.stops) {
            names.push_back(stop.name);
        }
        route.stopNames.push_back(std::move(names));
    }
    // Under the pause and camera buttons, left of the top centre, which stays open to the sky;
    // the level's tips sit lower, so nothing covers it (it waits while the objective card and the
    // window's controls card beside it are up), and it is wide enough for the longest strip on
    // one line.
    const glm::vec2 c{328, 108}, size{616, 32};
    GameObject* go = MakeGroup(canvas, "RouteUI", c, size);
    MakePanel(*go, "Back", c, size, kPanel);
    route.RouteLabel = MakeLabel(*go, hudnames::kRoute, "", c - glm::vec2(0, 2),
                                 size - glm::vec2(16, 6), 20, kText, TextAlign::Left);
    Image* fill = MakePanel(*go, "Progress", c + glm::vec2(0, 14), {size.x, 4}, kAccent, "bar");
    fill->filled = true;
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    route.ProgressFill = fill;
    route.RouteUI = go;
    go->SetActive(false);
}

}  // namespace

void BuildHudParts(Scene& scene, const Content& content) {
    GameObject* canvas = MakeCanvas(scene, "HudCanvas", kHudCanvasOrder);
    if (GameObject* uiGo = scene.Find("LevelsUIManager")) {
        if (auto* ui = uiGo->GetComponent<LevelsUIManager>()) {
            ui->Canvases.push_back(canvas);
        }
    }
    GameObject* readouts = scene.CreateRoot("HudReadouts");

    // The distance read-out in driving steps and boarding progress in stop steps share a place.
    auto* distance = readouts->AddComponent<StopDistanceReadout>();
    const Readout toStop =
        ColumnReadout(*canvas, "StopDistanceUI", hudnames::kStopDistance, 190, 44, 28);
    distance->DistanceUI = toStop.group;
    distance->DistanceLabel = toStop.text;
    const Readout accuracy =
        ColumnReadout(*canvas, "StopAccuracyUI", hudnames::kStopAccuracy, 236, 36, 24);
    accuracy.text->color = kAccent;
    distance->AccuracyUI = accuracy.group;
    distance->AccuracyLabel = accuracy.text;

    auto* boarding = readouts->AddComponent<BoardingProgress>();
    const Readout board = ColumnReadout(*canvas, "BoardingUI", hudnames::kBoarding, 190, 44, 26);
    boarding->BoardingUI = board.group;
    boarding->BoardingLabel = board.text;

    auto* stars = readouts->AddComponent<NextStarTime>();
    const Readout star = ColumnReadout(*canvas, "NextStarUI", hudnames::kNextStar, 278, 32, 22);
    star.text->color = kAccent;
    stars->StarsUI = star.group;
    stars->StarsLabel = star.text;

    // Over the door buttons (y 555..645), under the turn prompt's place.
    auto* hints = readouts->AddComponent<DrivingHints>();
    GameObject* hint = MakeGroup(*canvas, "DrivingHintUI", {640, 510}, {620, 44});
    MakePanel(*hint, "Back", {640, 510}, {620, 44}, kPanel);
    hints->HintLabel = MakeLabel(*hint, hudnames::kHint, "", {640, 510}, {600, 40}, 26, kAccent);
    hints->HintUI = hint;
    hint->SetActive(false);

    BuildRouteStrip(*canvas, *readouts->AddComponent<RouteStrip>(), content);
    readouts->AddComponent<BestResultRecorder>();
}

}  // namespace cl::content
