#pragma once
// The layout check the screen tests share: the widgets a scene's canvases draw, checked against
// each other, the canvas edge and what the window draws over the canvas (the banner ad, the
// controls card), all in the 1280x720 reference canvas the window scales uniformly.

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Scene.h"

namespace cl::testing {

struct Box {
    glm::vec2 min, max;
    [[nodiscard]] float Overlap(const Box& o) const;
    [[nodiscard]] bool Contains(const Box& o) const;
    [[nodiscard]] Box Grown(float by) const { return {min - by, max + by}; }
};

// Something the window draws over the canvas, where no widget may lie.
struct Cover {
    std::string name;  // "the banner ad"
    Box box;
};

// Where the window draws the banner ad while one is shown (the window's own rect for it).
[[nodiscard]] Cover BannerCover();

// Widgets keep this far from the banner and from the edges of the panel they sit on, so a
// button never reads as part of its neighbour.
inline constexpr float kLayoutMargin = 4.0f;

// Every fault of the scene's layout, one line each; empty when the scene is sound. The banner
// is always among the covers.
[[nodiscard]] std::vector<std::string> LayoutFaults(Scene& scene,
                                                    const std::vector<Cover>& more = {});

}  // namespace cl::testing
