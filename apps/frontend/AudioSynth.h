#pragma once
// The window's sound: clips synthesised by name at start-up, and the voice mixer that the audio
// thread runs over the sources' latest snapshot. Pure computation, testable without a device.
//
// A clip name is matched by what it contains (case-insensitive): "engine" hum (its pitch follows
// the source's pitch), "brake" hiss, "achievement" and "complete" chimes, "fail" falling tone,
// "timesup" beeps, "music" loop, "traffic" rumble, "click" tick, "joint" rail-joint knock, "squeal"
// brake squeal loop, "chime" door chime, "dooropen" / "doorclose" door motion, and the ambience
// loops "city" hubbub, "sea" waves and "birds" song; anything else a soft blip.
//
// The mix ends in a limiter: a gain that rides down fast when the sum nears full scale and comes
// back slowly, then a soft knee, so the output always stays below kCeiling.
//
// Voices carry a key that stays the same while one sound plays. The mixer keeps its own play
// position per key, so the sound runs smoothly between snapshots, and only jumps to the game's
// position when the two drift apart by more than kResyncSeconds. Volume changes, starts and stops
// are ramped over a few milliseconds so nothing clicks.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace cl::frontend {

enum class ClipKind {
    Engine,
    Brake,
    Achievement,
    Complete,
    Fail,
    TimesUp,
    Music,
    Traffic,
    Click,
    Joint,
    Squeal,
    DoorChime,
    DoorOpen,
    DoorClose,
    City,
    Sea,
    Birds,
    Other
};
inline constexpr int kClipKinds = 18;

[[nodiscard]] ClipKind KindOfClip(std::string_view name);

class ClipBank {
public:
    explicit ClipBank(int sampleRate);
    [[nodiscard]] const std::vector<float>& Samples(ClipKind kind) const {
        return clips_[size_t(kind)];
    }
    [[nodiscard]] int sampleRate() const { return sampleRate_; }

private:
    int sampleRate_;
    std::array<std::vector<float>, kClipKinds> clips_;
};

struct VoiceState {
    uint64_t key = 0;
    ClipKind kind = ClipKind::Other;
    double position = 0.0;  // seconds into the clip, as the game has it
    float clipLength = 1.0f;
    float gain = 1.0f;  // volume x one-shot scale x distance; 0 when muted
    float pitch = 1.0f;
    bool loop = false;
};

class VoiceMixer {
public:
    static constexpr double kResyncSeconds = 0.15;
    static constexpr float kLimitLevel = 0.8f;  // the limiter holds the sum's peaks near this
    static constexpr float kCeiling = 0.95f;    // nothing leaves the mixer above this

    explicit VoiceMixer(const ClipBank& bank);
    // Takes the game's current voices. Keys seen before keep their own position unless it drifted;
    // voices no longer listed fade out.
    void Apply(const std::vector<VoiceState>& voices);
    // Mixes `frames` mono samples into `out` (overwriting it) and advances the voices.
    void Render(float* out, int frames);
    [[nodiscard]] int voiceCount() const { return int(voices_.size()); }

private:
    struct Voice {
        VoiceState state;
        double position;  // own play position, seconds, unwrapped
        float gain;       // current (ramped) gain
        bool listed;      // in the latest snapshot
    };
    const ClipBank& bank_;
    std::vector<Voice> voices_;
    float limiterGain_ = 1.0f;
};

}  // namespace cl::frontend
