#pragma once
// The level cards' best results (LevelCardResults), added to a built level selection scene.

#include "content/Content.h"
#include "platform/core/Engine.h"

namespace cl::content {

// Object name of a card's best-result text (on the card's normal and selected faces).
inline constexpr const char* kBestResultText = "BestResult";

// Puts a best-result text at the foot of each level card ("Canvas/Content/Level<N>", faces
// "Button" and "Selected") and the component that fills them. Cards it cannot find are skipped.
void BuildLevelCardResults(Scene& scene, const Content& content);

}  // namespace cl::content
