#pragma once
// The train's livery: on its first frame the shared bodywork material takes the texture of the
// train the player chose.

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Material.h"

namespace cl {

class PlayerController : public Component {
public:
    std::string_view TypeName() const override { return "PlayerController"; }
    void Start() override;

    Ref<GameObject> m_player;                // the train object holding the camera's view points
    MaterialPtr TrainMaterial;               // shared by every part of the bodywork
    std::vector<TextureName> TrainTextures;  // one livery per train, by 0-based train index
};

}  // namespace cl
