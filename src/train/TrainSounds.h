#pragma once
// The sounds of the train's running, driven from the train's state (its followers, its brake, its
// doors' animator). Nothing here changes that state or draws the game's random numbers, so
// replays and event logs stay as they were:
//   rail joints  each bogie (the two spline followers) knocks twice per rail length it covers,
//                once per axle, a click-clack whose rate follows the speed; louder when faster;
//                nothing while standing
//   brake squeal a looping source whose level rises while the train brakes (the BRAKE control,
//                or slowing harder than kSquealDeceleration, as when stopping at a stop) and
//                falls with the speed, silent at a standstill
//   doors        the chime and the doors' motion whenever the doors' animator parameter
//                "ShouldOpen" changes
// Levels go through SoundManager::SetSourceLevel, so the stored sound volume and the mutes of the
// pause and the end screens apply as to every other effect.

#include <array>

#include <glm/vec3.hpp>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"

namespace cl {

class SoundManager;
class TrainInputController;

class TrainSounds : public Component {
public:
    std::string_view TypeName() const override { return "TrainSounds"; }
    // After every Update, so the followers have moved and the drive has braked this frame.
    void LateUpdate() override;

    static constexpr float kRailLength = 18.3f;         // metres between joints
    static constexpr float kAxleSpacing = 2.6f;         // the clack follows the click by this
    static constexpr float kFullSpeed = 15.0f;          // joints at full loudness from here
    static constexpr float kSquealDeceleration = 1.5f;  // m/s per second of slowing that squeals
    static constexpr float kSquealFullSpeed = 6.0f;     // the squeal fades out below this speed
    static constexpr float kSquealFadeSeconds = 0.25f;  // from silent to full and back

    Ref<TrainInputController> drive;
    Ref<SoundManager> sound;
    Ref<AudioSource> joints;  // the rail joints' one-shots
    Ref<AudioSource> squeal;  // looping; its level is set here
    Ref<AudioSource> doors;   // chime and door motion one-shots
    AudioClipPtr jointClip;
    AudioClipPtr chimeClip;
    AudioClipPtr doorOpenClip;
    AudioClipPtr doorCloseClip;

    // The squeal's current level, 0 to 1.
    [[nodiscard]] float squealLevel() const { return squealLevel_; }

private:
    struct Bogie {
        glm::vec3 last{0.0f};
        float odometer = 0.0f;  // metres since the last joint, 0 to kRailLength
        float speed = 0.0f;     // absolute, of the last frame
        bool placed = false;
    };
    void RunJoints(float dt);
    void RunSqueal(float dt, float unscaledDt);
    void RunDoors();

    std::array<Bogie, 2> bogies_{};
    float squealLevel_ = 0.0f;
    float lastLeadSpeed_ = 0.0f;
    bool squealSet_ = false;  // the level has been handed to the sound manager once
    bool doorsOpen_ = false;
    bool doorsKnown_ = false;
};

}  // namespace cl
