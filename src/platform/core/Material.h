#pragma once
// Materials and the scene's sky as data: the window draws them, the game only names them.

#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace cl {

// A texture is named, not loaded: the window maps names to generated images.
using TextureName = std::string;

struct Material {
    std::string name;
    TextureName mainTexture;
    glm::vec4 color{1.0f};
    std::map<std::string, glm::vec2> textureOffsets;  // by texture property, e.g. "_MainTex"
    // Further colours by property, e.g. a sky's "_GroundColor", the light thrown up from below.
    std::map<std::string, glm::vec4> colors;

    [[nodiscard]] glm::vec2 GetTextureOffset(const std::string& property) const {
        auto it = textureOffsets.find(property);
        return it == textureOffsets.end() ? glm::vec2(0.0f) : it->second;
    }
    void SetTextureOffset(const std::string& property, glm::vec2 offset) {
        textureOffsets[property] = offset;
    }
    [[nodiscard]] glm::vec4 GetColor(const std::string& property, glm::vec4 fallback) const {
        auto it = colors.find(property);
        return it == colors.end() ? fallback : it->second;
    }
    void SetColor(const std::string& property, glm::vec4 value) { colors[property] = value; }
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name, TextureName texture = {},
                                glm::vec4 color = glm::vec4(1.0f)) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->mainTexture = std::move(texture);
    m->color = color;
    return m;
}

}  // namespace cl
