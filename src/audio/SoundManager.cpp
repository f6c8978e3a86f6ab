#include "audio/SoundManager.h"

#include <algorithm>

#include "platform/prefs/PrefStore.h"
#include "platform/ui/Ui.h"
#include "run/PrefKeys.h"

namespace cl {

namespace {
// Pitch lost per call while the engine winds down: from 1.0 it takes about a hundred calls to
// reach zero, so the duration depends on how often the caller calls.
constexpr float kEnginePitchStep = 0.01f;

// Returns null both for a missing holder and for one without a Slider, so callers need a single
// check.
Slider* SliderOn(const Ref<GameObject>& holder) {
    GameObject* go = holder.Get();
    return go != nullptr ? go->GetComponent<Slider>() : nullptr;
}
}  // namespace

void SoundManager::Awake() {
    MakeSingleton();
}

void SoundManager::Start() {
    PrefStore& prefs = engine().System<PrefStore>();
    // Defaults are written only when the key is absent, so a volume the player turned down to 0
    // survives. This must come before setAudio and setMusic, which read the keys.
    if (!prefs.HasKey(PrefKeys::SoundVolume)) {
        prefs.SetFloat(PrefKeys::SoundVolume, 1.0f);
    }
    if (!prefs.HasKey(PrefKeys::MusicVolume)) {
        prefs.SetFloat(PrefKeys::MusicVolume, 1.0f);
    }
    setAudio();
    setMusic();
    // Either slider may be missing in a scene without a settings screen.
    if (Slider* sounds = SliderOn(SoundsSlider)) {
        sounds->SetValue(prefs.GetFloat(PrefKeys::SoundVolume));
    }
    if (Slider* music = SliderOn(MusicSlider)) {
        music->SetValue(prefs.GetFloat(PrefKeys::MusicVolume));
    }
}

void SoundManager::setAudio() {
    soundVolume_ = engine().System<PrefStore>().GetFloat(PrefKeys::SoundVolume);
    for (SoundConfig& entry : _AudioSources) {
        if (AudioSource* source = entry.m_AudioSource.Get()) {
            source->volume = soundVolume_ * entry.maxVolume * entry.level;
        }
    }
}

void SoundManager::SetSourceLevel(AudioSource* _source, float level) {
    if (_source == nullptr) {
        return;
    }
    for (SoundConfig& entry : _AudioSources) {
        if (entry.m_AudioSource.Get() == _source) {
            entry.level = std::clamp(level, 0.0f, 1.0f);
            _source->volume = soundVolume_ * entry.maxVolume * entry.level;
            return;
        }
    }
}

void SoundManager::setMusic() {
    const float volume = engine().System<PrefStore>().GetFloat(PrefKeys::MusicVolume);
    for (SoundConfig& entry : _MusicAudioSources) {
        if (AudioSource* source = entry.m_AudioSource.Get()) {
            source->volume = volume * entry.maxVolume;
        }
    }
}

void SoundManager::OnSoundValueChanged() {
    Slider* slider = SliderOn(SoundsSlider);
    if (slider == nullptr) {
        Log::Error("SoundManager: SoundsSlider has no Slider; the sound volume is not changed");
        return;
    }
    engine().System<PrefStore>().SetFloat(PrefKeys::SoundVolume, slider->value());
    setAudio();
}

void SoundManager::OnMusicValueChanged() {
    Slider* slider = SliderOn(MusicSlider);
    if (slider == nullptr) {
        Log::Error("SoundManager: MusicSlider has no Slider; the music volume is not changed");
        return;
    }
    engine().System<PrefStore>().SetFloat(PrefKeys::MusicVolume, slider->value());
    setMusic();
}

void SoundManager::SetSoundsTo(float value) {
    if (Slider* slider = SliderOn(SoundsSlider)) {
        slider->SetValue(value);
        // The handler stores what the slider now holds, not the argument, so the store and the
        // screen agree.
        OnSoundValueChanged();
        return;
    }
    // A button without a slider still switches the sound.
    engine().System<PrefStore>().SetFloat(PrefKeys::SoundVolume, value);
    setAudio();
}

void SoundManager::SetMusicTo(float value) {
    if (Slider* slider = SliderOn(MusicSlider)) {
        slider->SetValue(value);
        OnMusicValueChanged();
        return;
    }
    engine().System<PrefStore>().SetFloat(PrefKeys::MusicVolume, value);
    setMusic();
}

void SoundManager::TurnOnSounds() {
    SetSoundsTo(1.0f);
}

void SoundManager::TurnOffSounds() {
    SetSoundsTo(0.0f);
}

void SoundManager::TurnOnMusic() {
    SetMusicTo(1.0f);
}

void SoundManager::TurnOffMusic() {
    SetMusicTo(0.0f);
}

void SoundManager::MuteSounds(bool shouldMute) {
    // Only the first of several mutes takes the snapshot. A second one would record the pause's
    // own muting, and every source would stay silent afterwards.
    if (shouldMute && mutedBeforePause_.empty()) {
        // What the scene had muted itself (the traffic of a place without traffic) stays muted
        // when the pause ends.
        for (SoundConfig& entry : _AudioSources) {
            AudioSource* source = entry.m_AudioSource.Get();
            // A missing source still adds an entry, because the snapshot is matched to
            // _AudioSources by index.
            mutedBeforePause_.push_back(source != nullptr && source->mute);
        }
    }
    // Without a snapshot of matching size, as when unmuting with no earlier mute, every source is
    // simply unmuted. With a snapshot of false, true, false, only the second source stays muted.
    const bool restoring = !shouldMute && mutedBeforePause_.size() == _AudioSources.size();
    for (size_t i = 0; i < _AudioSources.size(); ++i) {
        if (AudioSource* source = _AudioSources[i].m_AudioSource.Get()) {
            source->mute = shouldMute || (restoring && mutedBeforePause_[i]);
        }
    }
    if (!shouldMute) {
        // An empty snapshot is what lets the next pause take a new one.
        mutedBeforePause_.clear();
    }
}

void SoundManager::MuteMusicSounds(bool shouldMute) {
    for (SoundConfig& entry : _MusicAudioSources) {
        if (AudioSource* source = entry.m_AudioSource.Get()) {
            source->mute = shouldMute;
        }
    }
}

void SoundManager::MuteSound(AudioSource* _source, bool shouldMute) {
    for (SoundConfig& entry : _AudioSources) {
        if (AudioSource* source = entry.m_AudioSource.Get()) {
            // The other sources get the opposite state: passing false makes _source the only
            // audible one in this list, passing true silences it and unmutes the rest. A null
            // _source matches nothing, so false then mutes them all.
            source->mute = source == _source ? shouldMute : !shouldMute;
        }
    }
}

void SoundManager::PlaySound(AudioSource* _source, bool shouldPlay) {
    if (_source == nullptr) {
        return;
    }
    if (!shouldPlay) {
        _source->Stop();
    } else if (!_source->isPlaying()) {
        _source->Play();
    }
}

void SoundManager::playOneShot(AudioSource* _audioSource, const AudioClipPtr& _clip) {
    if (_audioSource == nullptr || !_clip) {
        return;
    }
    _audioSource->PlayOneShot(_clip);
}

void SoundManager::SetObjectActive(GameObject* m_object, bool shouldSetActive) {
    if (m_object != nullptr) {
        m_object->SetActive(shouldSetActive);
    }
}

void SoundManager::SetAchievementSound() {
    playOneShot(SoundAudioSource.Get(), AchievementSound);
}

void SoundManager::LogEventClip() const {
    // The same line for all three end sounds: it names the level-complete clip.
    Log::Debug("More no: ", LevelCompleteClip ? LevelCompleteClip->name : std::string());
}

void SoundManager::SetLevelCompleteSound() {
    LogEventClip();
    playOneShot(SoundAudioSource.Get(), LevelCompleteClip);
    // Nothing here lifts this again; the music stays muted until MuteMusicSounds(false) is called.
    MuteMusicSounds(true);
    // Only the event source stays audible over the level-complete screen.
    MuteSound(SoundAudioSource.Get(), false);
}

void SoundManager::SetLevelFailSound() {
    LogEventClip();
    playOneShot(SoundAudioSource.Get(), LevelFailClip);
    MuteMusicSounds(true);
}

void SoundManager::SetTimesUpSound() {
    LogEventClip();
    playOneShot(SoundAudioSource.Get(), TimesUpClip);
    MuteMusicSounds(true);
}

void SoundManager::SetHandBrakeSound() {
    AudioSource* source = PressureBrakeAudioSource.Get();
    // Called every frame while braking: the hiss starts again as soon as the last one ended.
    if (isPressureBrake && source != nullptr && !source->isPlaying()) {
        playOneShot(source, PressureBrakeClip);
    }
}

void SoundManager::PlayTrainEngineSound(bool shouldPlay, float pitch) {
    AudioSource* engineSource = TrainEngineAudioSource.Get();
    if (engineSource == nullptr) {
        return;
    }
    if (shouldPlay) {
        engineSource->pitch = pitch;
    } else if (engineSource->pitch > 0.0f) {
        engineSource->pitch -= kEnginePitchStep;
    }
    // Requested even when shouldPlay is false: the engine fades by falling pitch rather than by
    // stopping, and a source that had stopped is started again.
    PlaySound(engineSource, true);
}

}  // namespace cl
