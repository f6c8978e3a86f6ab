#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

namespace cl {

void AudioSource::OnEnable() {
    engine().System<AudioSystem>().Register(*this);
    // Played each time the source comes on, not only the first: a shown object sounds again.
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    // A disabled source falls silent, as a player expects of a hidden object.
    playing = false;
    oneShots.clear();
    if (AudioSystem* s = engine().FindSystem<AudioSystem>()) {
        s->Unregister(*this);
    }
}

void AudioSource::OnDestroy() {
    if (AudioSystem* s = engine().FindSystem<AudioSystem>()) {
        s->Unregister(*this);
    }
}

void AudioSource::Play() {
    if (!clip) {
        return;
    }
    if (!isActiveAndEnabled()) {
        // The mixer only advances enabled sources, so this one would report playing forever.
        Log::Warning("AudioSource '", name(),
                     "' cannot play while it is disabled or inactive; enable it first");
        return;
    }
    playing = true;
    time = 0.0f;
    ++playCount;
}

void AudioSource::Stop() {
    playing = false;
    time = 0.0f;
    oneShots.clear();
}

void AudioSource::PlayOneShot(const AudioClipPtr& c, float volumeScale) {
    if (!c || !isActiveAndEnabled()) {
        return;
    }
    oneShots.push_back({c, 0.0f, volumeScale});
    ++oneShotCount;
}

bool AudioSource::isPlaying() const {
    return playing || !oneShots.empty();
}

void HeadlessMixer::Render(AudioSystem& system, float dt) {
    for (AudioSource* s : system.sources()) {
        const float step = dt * std::abs(s->pitch);
        if (s->playing && !s->clip) {
            s->playing = false;  // the clip was taken away: nothing is left to sound
            s->time = 0.0f;
        }
        if (s->playing) {
            s->time += step;
            if (s->time >= s->clip->length) {
                if (s->loop && s->clip->length > 0.0f) {
                    s->time = std::fmod(s->time, s->clip->length);
                } else {
                    s->playing = false;
                    s->time = 0.0f;
                }
            }
        }
        for (auto& v : s->oneShots) {
            v.position += step;
        }
        std::erase_if(s->oneShots,
                      [](const AudioSource::Voice& v) { return v.position >= v.clip->length; });
    }
}

AudioSystem::AudioSystem(Engine& engine)
    : engine_(engine), mixer_(std::make_unique<HeadlessMixer>()) {}

void AudioSystem::OnFrameEnd() {
    mixer_->Render(*this, engine_.time().unscaledDeltaTime);
}

void AudioSystem::Register(AudioSource& s) {
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) {
        sources_.push_back(&s);
    }
}

void AudioSystem::Unregister(AudioSource& s) {
    std::erase(sources_, &s);
}

void AudioSystem::SetMixer(std::unique_ptr<Mixer> mixer) {
    mixer_ = mixer ? std::move(mixer) : std::make_unique<HeadlessMixer>();
}

}  // namespace cl
