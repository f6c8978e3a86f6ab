#pragma once
// The one component through which the game sets its audio: stored effect and music volumes applied
// to the configured sources, the settings sliders, muting for pause and level end, the event clips,
// the pressure-brake hiss and the engine sound whose pitch follows the train's speed. Sounds that
// swell and fade with the running (the brake squeal, an environment's ambience) set a level on
// their entry; the volume is the stored volume x maxVolume x level, so the settings still rule.

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "run/Singleton.h"

namespace cl {

struct SoundConfig {
    Ref<AudioSource> m_AudioSource;  // may be missing
    float maxVolume = 1.0f;          // the source's volume when the stored volume is 1.0
    float level = 1.0f;              // 0 to 1, set by the sound's driver (SetSourceLevel)
};

class SoundManager : public Singleton<SoundManager> {
public:
    std::string_view TypeName() const override { return "SoundManager"; }
    void Awake() override;
    void Start() override;

    void setAudio();
    void OnSoundValueChanged();
    void OnMusicValueChanged();
    void TurnOnSounds();
    void TurnOffSounds();
    void TurnOnMusic();
    void TurnOffMusic();
    // Mutes every effect source; unmuting gives each the mute it had before the first of the
    // mutes, so a source the scene keeps muted stays muted.
    void MuteSounds(bool shouldMute);
    void MuteMusicSounds(bool shouldMute);
    void MuteSound(AudioSource* _source, bool shouldMute);
    void PlaySound(AudioSource* _source, bool shouldPlay);
    void playOneShot(AudioSource* _audioSource, const AudioClipPtr& _clip);
    void SetAchievementSound();
    void SetLevelCompleteSound();
    void SetLevelFailSound();
    void SetTimesUpSound();
    void SetHandBrakeSound();
    void PlayTrainEngineSound(bool shouldPlay, float pitch);
    // Sets the level of an effect source listed in _AudioSources and applies it to its volume at
    // once; a source not listed is left as it is. Cheap enough to call every frame.
    void SetSourceLevel(AudioSource* _source, float level);

    std::vector<SoundConfig> _AudioSources;       // effect sources, driven by "SoundVolume"
    std::vector<SoundConfig> _MusicAudioSources;  // music sources, driven by "MusicVolume"
    Ref<GameObject> SoundsSlider;  // objects carrying a Slider; either may be missing
    Ref<GameObject> MusicSlider;
    AudioClipPtr AchievementSound;
    AudioClipPtr LevelCompleteClip;
    AudioClipPtr LevelFailClip;
    AudioClipPtr TimesUpClip;
    AudioClipPtr PressureBrakeClip;
    Ref<AudioSource> SoundAudioSource;
    Ref<AudioSource> MusicAudioSource;
    Ref<AudioSource> PressureBrakeAudioSource;
    Ref<AudioSource> TrainEngineAudioSource;
    Ref<AudioSource> TrafficAmbiance;
    bool isPressureBrake = false;

private:
    void setMusic();
    void SetObjectActive(GameObject* m_object, bool shouldSetActive);
    // The on/off buttons: through the slider when there is one, else straight to the store.
    void SetSoundsTo(float value);
    void SetMusicTo(float value);
    void LogEventClip() const;

    float soundVolume_ = 1.0f;            // the stored "SoundVolume" as last applied
    std::vector<bool> mutedBeforePause_;  // per _AudioSources entry; empty when not muted
};

}  // namespace cl
