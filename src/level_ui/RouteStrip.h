#pragma once
// The route strip along the top of the level: the stops and required turns still ahead, in the
// order the level's steps take them, with how many stops are done and a bar for the train's
// progress towards the next stop.
//
//   "0/2   Central Station  >  RIGHT  >  Market Square"
//   "1/2   at Central Station  >  Market Square (reverse)"
//
// A required turn is a junction the driving step marks (its turnsActive), shown with the
// direction the junction expects. The text is rebuilt when the running step changes; the bar
// follows the distance read-out on the same object.

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class Image;
class LevelsController;
class StopDistanceReadout;
class Text;

class RouteStrip : public Component {
public:
    std::string_view TypeName() const override { return "RouteStrip"; }

    void Start() override;
    void LateUpdate() override;

    // The strip for the running level from its running step on ("" before the level runs).
    [[nodiscard]] std::string RouteText() const;

    // Scene data: per environment (element n - 1 for environment n) the stops' names (stop k is
    // element k - 1). A stop without a name shows as "Stop k".
    std::vector<std::vector<std::string>> stopNames;
    Ref<GameObject> RouteUI;
    Ref<Text> RouteLabel;
    Ref<Image> ProgressFill;  // a filled image: the part of the way to the next stop covered

private:
    [[nodiscard]] std::string StopName(int environment, int stop) const;

    Ref<StopDistanceReadout> distance_;  // on the same object, when there
    Ref<GameObject> builtFor_;           // the step the text was built for
    Ref<GameObject> measuredStep_;       // the driving step the bar measures
    float startGap_ = 0.0f;              // the largest distance to the stop seen in that step
};

}  // namespace cl
