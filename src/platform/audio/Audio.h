#pragma once
// Audio: clips, sources and the mixer that renders them.
//
// An AudioSource plays its own clip (Play/Stop, optionally looping) and any number of one-shots at
// once; it counts as playing while either still sounds. Play positions advance in unscaled time
// (sound goes on under the pause; the game mutes what it wants silent). The Mixer renders the
// sources: the headless mixer only advances positions, the window's mixer also feeds a device.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

// A clip is described, not loaded: the window synthesises its samples from the name.
struct AudioClip {
    std::string name;
    float length = 1.0f;  // seconds at pitch 1
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

inline AudioClipPtr MakeClip(std::string name, float length) {
    return std::make_shared<const AudioClip>(AudioClip{std::move(name), length});
}

class AudioSource : public Component {
public:
    std::string_view TypeName() const override { return "AudioSource"; }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Starts the source's own clip from the beginning (restarts it when already playing).
    // Without a clip nothing plays; on a disabled or inactive source nothing plays and a warning
    // is logged.
    void Play();
    void Stop();  // stops the own clip and every one-shot
    // Plays a clip once on top of whatever the source plays; volumeScale multiplies the volume.
    // Does nothing without a clip or on a disabled or inactive source.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    [[nodiscard]] bool isPlaying() const;

    AudioClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;  // plays the own clip whenever the source becomes enabled
    bool spatial = false;      // the window attenuates spatial sources by distance to the camera

    struct Voice {
        AudioClipPtr clip;
        float position = 0.0f;  // seconds into the clip
        float volumeScale = 1.0f;
    };
    // The sources' state as the mixer reads and advances it.
    bool playing = false;  // the own clip
    float time = 0.0f;     // position of the own clip, seconds
    std::vector<Voice> oneShots;
    int playCount = 0;     // how many times Play started the own clip (tests, event log)
    int oneShotCount = 0;  // how many one-shots were started
};

class AudioSystem;

class Mixer {
public:
    virtual ~Mixer() = default;
    // Advances every source by dt seconds of unscaled time.
    virtual void Render(AudioSystem& system, float dt) = 0;
};

// Advances play positions: a clip stops at its end unless it loops; pitch scales the speed.
class HeadlessMixer : public Mixer {
public:
    void Render(AudioSystem& system, float dt) override;
};

class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(Engine& engine);
    void OnFrameEnd() override;

    void Register(AudioSource& s);
    void Unregister(AudioSource& s);
    [[nodiscard]] const std::vector<AudioSource*>& sources() const { return sources_; }
    // Replaces the mixer (the window installs its own); nullptr restores the headless one.
    void SetMixer(std::unique_ptr<Mixer> mixer);
    [[nodiscard]] Mixer& mixer() { return *mixer_; }

private:
    Engine& engine_;
    std::vector<AudioSource*> sources_;  // enabled sources; unlisted when disabled or destroyed
    std::unique_ptr<Mixer> mixer_;
};

}  // namespace cl
