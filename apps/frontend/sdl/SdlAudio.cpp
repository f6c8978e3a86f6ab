#include "sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace cl::frontend {

namespace {

constexpr int kSampleRate = 44100;
constexpr uint64_t kOwnClipBit = uint64_t(1) << 63;

ClipKind CachedKind(const std::string& name) {
    // Called on the main thread only; names are few and long-lived.
    static std::unordered_map<std::string, ClipKind> kinds;
    auto it = kinds.find(name);
    if (it == kinds.end()) {
        it = kinds.emplace(name, KindOfClip(name)).first;
    }
    return it->second;
}

}  // namespace

uint64_t SdlMixer::OneShotKey(uint64_t source, const AudioSource::Voice& v, float step) {
    // The same one-shot is the one of this source and clip that was `step` earlier last frame.
    for (Tracked& t : previous_) {
        if (!t.used && t.source == source && t.clip == v.clip.get() &&
            std::abs(t.position + step - v.position) < 1e-3f) {
            t.used = true;
            current_.push_back({source, v.clip.get(), v.position, t.key, false});
            return t.key;
        }
    }
    const uint64_t key = nextKey_++;
    current_.push_back({source, v.clip.get(), v.position, key, false});
    return key;
}

void SdlMixer::Render(AudioSystem& system, float dt) {
    positions_.Render(system, dt);
    staging_.clear();
    current_.clear();
    for (AudioSource* s : system.sources()) {
        float gain = s->mute ? 0.0f : std::max(0.0f, s->volume);
        if (s->spatial) {
            const float d = glm::length(s->transform().position() - listener_);
            gain /= 1.0f + std::max(0.0f, d - 5.0f) / 25.0f;
        }
        const uint64_t id = s->InstanceId();
        if (s->playing && s->clip) {
            staging_.push_back({(id * 1000003u + uint64_t(s->playCount)) | kOwnClipBit,
                                CachedKind(s->clip->name), double(s->time), s->clip->length, gain,
                                s->pitch, s->loop});
        }
        const float step = dt * std::abs(s->pitch);
        for (const AudioSource::Voice& v : s->oneShots) {
            if (!v.clip) {
                continue;
            }
            staging_.push_back({OneShotKey(id, v, step) & ~kOwnClipBit, CachedKind(v.clip->name),
                                double(v.position), v.clip->length, gain * v.volumeScale, s->pitch,
                                false});
        }
    }
    previous_.swap(current_);
    lastVoices_ = staging_;
    std::lock_guard<std::mutex> lock(exchange_->mutex);
    exchange_->voices.swap(staging_);
    exchange_->fresh = true;
}

AudioOutput::~AudioOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // stops the callback before the mixer goes
    }
}

bool AudioOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the device really takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    bank_ = std::make_unique<ClipBank>(kSampleRate);
    mixer_ = std::make_unique<VoiceMixer>(*bank_);
    incoming_.reserve(64);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
    auto& out = *static_cast<AudioOutput*>(self);
    bool fresh = false;
    {
        std::lock_guard<std::mutex> lock(out.exchange_->mutex);
        if (out.exchange_->fresh) {
            out.incoming_.swap(out.exchange_->voices);
            out.exchange_->fresh = false;
            fresh = true;
        }
    }
    if (fresh) {
        out.mixer_->Apply(out.incoming_);
    }
    out.mixer_->Render(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

}  // namespace cl::frontend
