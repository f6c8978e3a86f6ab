#pragma once
// The controls a step shows when it starts: a driving step the driving controls, a stop step the
// open-door button. Shared by the two task controllers.

#include <string_view>

#include "platform/core/Engine.h"

namespace cl {

class LevelScreens;

// Sets the door buttons and the driving controls for a driving step or a stop step. Without a
// screens it logs an error naming the step and changes nothing.
void ShowStepControls(LevelScreens* ui, bool drivingStep, std::string_view stepName);

}  // namespace cl
