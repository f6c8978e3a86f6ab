#pragma once
// The facades a row of box buildings can name in the content ("facade"). The builder makes a
// building's height whole storeys of its style; the window draws the storeys and a window per
// bay on each wall, the style's ground floor under them, and a roof with a parapet on top.

#include <cmath>
#include <string_view>

namespace cl::content {

struct FacadeStyle {
    std::string_view name;
    float storey;  // height of a storey
    float bay;     // width of a wall taken by one window and the wall beside it
};

inline constexpr FacadeStyle kFacadeStyles[] = {
    {"office", 3.6f, 3.0f},
    {"shops", 3.6f, 4.5f},  // a shopfront on the ground floor, flats above
    {"house", 3.0f, 3.6f},
};

// The textures a facade's material names: this prefix and the style's name.
inline constexpr std::string_view kFacadeTexturePrefix = "facade_";

[[nodiscard]] inline const FacadeStyle* FindFacade(std::string_view name) {
    for (const FacadeStyle& s : kFacadeStyles) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// How many of `style`'s storeys, at least one, come nearest to `height`.
[[nodiscard]] inline int WholeStoreys(float height, const FacadeStyle& style) {
    const float storeys = std::round(std::abs(height) / style.storey);
    return storeys >= 1.0f ? int(storeys) : 1;
}

}  // namespace cl::content
