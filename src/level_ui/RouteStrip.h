#pragma once
// The route strip along the top of the level: the stops and required turns still ahead, in the
// order the level's steps take them, with how many stops are done, the distance to the next turn
// and a bar for the train's progress towards the next stop.
//
//   "0/2  Central Station"
//   "1/2  RIGHT in 120 m > Market Square"
//   "1/3  at Harbour Gate > Market Square (reverse)"
// Only the next stop is named and the ones after it are left out (the count says how many there
// are), so the strip stays one short line. The distance is along the train's track to the next
// turn on it, in whole tens of metres. The strip shows once the objective card is put away (the
// card says where the level goes; the window's controls card stands beside it).
//
// Required turns: on the way to the next stop, every turn check shown for the step's direction
// that lies ahead on the train's track (before the stop when the stop is on that track) or whose
// prompt does (a check just past a junction), and the junctions the driving step marks (its
// turnsActive), each with the direction it expects, in the order the train meets them. A check
// drops off the strip once passed, a junction once the train has left its zone; two turns in a
// row the same way (a junction and the check just behind it) show as one. For the later steps,
// the junctions they mark.

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Shapes.h"

namespace cl {

class Image;
class ObjectiveManager;
class Spline;
class SplineFollower;
class StopDistanceReadout;
class Text;

class RouteStrip : public Component {
public:
    std::string_view TypeName() const override { return "RouteStrip"; }

    void Start() override;
    void LateUpdate() override;

    // The strip for the running level from its running step on ("" before the level runs).
    [[nodiscard]] std::string RouteText();

    // Scene data: per environment (element n - 1 for environment n) the stops' names (stop k is
    // element k - 1). A stop without a name shows as "Stop k".
    std::vector<std::vector<std::string>> stopNames;
    Ref<GameObject> RouteUI;
    Ref<Text> RouteLabel;
    Ref<Image> ProgressFill;  // a filled image: the part of the way to the next stop covered

private:
    // A turn of the running driving step, placed on the train's track when it lies on it.
    struct Turn {
        Ref<GameObject> marker;
        const char* word = "";
        bool onTrack = false;
        float at = 0.0f;        // along the train's track
        bool junction = false;  // marked by the step (shown even off the train's track)
        bool byPrompt = false;  // placed at its prompt: ahead until the train changes track
        Obb zone;               // a junction's zone
    };
    [[nodiscard]] std::string StopName(int environment, int stop) const;
    // Rebuilds turns_ for the running driving step and the train's track.
    void PlaceTurns(GameObject& step);
    // How many of turns_ are still ahead of the train (no allocation: asked every frame), given
    // the leading follower and its travel as Leader() finds them.
    [[nodiscard]] int TurnsAhead(const SplineFollower* leader, float travel,
                                 const StopDistanceReadout* distance);
    // Metres along the track to the next turn ahead on it, in whole tens; -1 when there is none.
    [[nodiscard]] int NextTurnMetres(const SplineFollower* leader, float travel) const;
    // `driving`: the step is a driving step; `distance`: the read-out on this object, if any.
    void UpdateProgress(GameObject* step, bool driving, const StopDistanceReadout* distance);

    Ref<StopDistanceReadout> distance_;  // on the same object, when there
    Ref<ObjectiveManager> card_;         // the scene's objective card, when there
    Ref<GameObject> builtFor_;           // the step the text was built for
    int builtAhead_ = -1;                // turns ahead when it was built
    int builtMetres_ = -1;               // the next turn's distance when it was built
    Ref<GameObject> turnsStep_;          // the step and track turns_ were placed for
    Ref<Spline> turnsTrack_;
    std::vector<Turn> turns_;
    std::vector<Ref<GameObject>> passed_;   // turns of the running step the train has passed
    std::vector<Ref<GameObject>> entered_;  // junction zones of the running step entered
    Ref<GameObject> measuredStep_;          // the driving step the bar measures
    float startGap_ = 0.0f;                 // the largest distance to the stop seen in that step
};

}  // namespace cl
