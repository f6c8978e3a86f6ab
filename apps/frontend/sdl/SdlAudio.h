#pragma once
// Sound output through SDL audio.
//
// SdlMixer is the engine's Mixer in the window: each frame it first advances play positions
// exactly as the headless mixer does (so the game sees the same "is playing" as in the
// simulator), then hands a snapshot of every sounding voice to the audio thread through a
// mutex-guarded exchange. AudioOutput owns the SDL device and the callback that mixes the latest
// snapshot with the synthesised clips. Without a device the mixer still runs and nothing sounds.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/audio/Audio.h"
#include "AudioSynth.h"

namespace cl::frontend {

// The hand-over between the main thread and the audio thread. Vectors are swapped, not copied,
// so after the first frames neither side allocates.
struct AudioExchange {
    std::mutex mutex;
    std::vector<VoiceState> voices;
    bool fresh = false;
};

class SdlMixer : public Mixer {
public:
    explicit SdlMixer(std::shared_ptr<AudioExchange> exchange)
        : exchange_(std::move(exchange)) {}
    void Render(AudioSystem& system, float dt) override;
    // Spatial sources are attenuated by their distance to this point (the camera's eye).
    void SetListener(glm::vec3 position) { listener_ = position; }
    // The voices of the last frame, as handed to the audio thread.
    [[nodiscard]] const std::vector<VoiceState>& lastVoices() const { return lastVoices_; }

private:
    struct Tracked {
        uint64_t source;
        const AudioClip* clip;
        float position;
        uint64_t key;
        bool used;
    };
    uint64_t OneShotKey(uint64_t source, const AudioSource::Voice& v, float step);

    HeadlessMixer positions_;
    std::shared_ptr<AudioExchange> exchange_;
    glm::vec3 listener_{0.0f};
    std::vector<VoiceState> staging_;
    std::vector<VoiceState> lastVoices_;
    std::vector<Tracked> previous_, current_;
    uint64_t nextKey_ = 1;
};

class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device and starts it. False (with the reason) when there is none.
    [[nodiscard]] bool Open(std::string& error);
    [[nodiscard]] std::unique_ptr<SdlMixer> MakeMixer() const {
        return std::make_unique<SdlMixer>(exchange_);
    }

private:
    static void Callback(void* self, unsigned char* stream, int bytes);

    std::shared_ptr<AudioExchange> exchange_ = std::make_shared<AudioExchange>();
    std::unique_ptr<ClipBank> bank_;
    std::unique_ptr<VoiceMixer> mixer_;
    std::vector<VoiceState> incoming_;
    unsigned device_ = 0;
};

}  // namespace cl::frontend
