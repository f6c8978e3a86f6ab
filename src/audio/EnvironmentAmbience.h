#pragma once
// An environment's own background sound (the town's bustle, the sea, birdsong). The component
// sits on the environment's root; its looping source, an effect of the sound manager, sounds at
// full level while the environment shows and at level 0 otherwise. Mutes and the stored sound
// volume stay the sound manager's, as for every effect.

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"

namespace cl {

class SoundManager;

class EnvironmentAmbience : public Component {
public:
    std::string_view TypeName() const override { return "EnvironmentAmbience"; }
    void OnEnable() override;
    void OnDisable() override;

    Ref<SoundManager> sound;
    Ref<AudioSource> ambience;
};

}  // namespace cl
