#pragma once
// A stop's station on its platform: a canopy on posts, a waiting shelter, benches, lamp posts, the
// painted safety line along the platform's edge and name boards showing the stop's name. Shapes
// only: nothing here has a collider or a behaviour, so it changes nothing the game plays.
//
// The name boards are textured "sign:<the stop's name>"; the window paints that texture from the
// game's font when the scene is prepared (apps/frontend/gl/SignTextures.h).

#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "platform/core/Engine.h"

namespace cl::content {

inline constexpr std::string_view kSignTexturePrefix = "sign:";

// The texture name of a board showing `text`.
[[nodiscard]] std::string SignTexture(std::string_view text);

// The platform's place in the stop's space (the stop stands on the track, facing along it).
struct PlatformLayout {
    float side = 1.0f;     // +1: the platform lies along the stop's +x, -1: along its -x
    float offset = 5.5f;   // its centre line from the track's
    float width = 5.0f;    // across
    float length = 46.0f;  // along the track
    float height = 1.0f;   // its top above the track's points
    [[nodiscard]] float edge() const { return offset - width * 0.5f; }  // the track-side edge
};

// The station's parts, under a child "Station" of `stop`, in `stop`'s space. `name` is the stop's
// name, shown on its boards.
GameObject* BuildStation(GameObject& stop, const PlatformLayout& platform, const std::string& name);

}  // namespace cl::content
