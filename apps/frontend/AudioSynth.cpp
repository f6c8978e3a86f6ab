#include "AudioSynth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace cl::frontend {

namespace {

constexpr double kTwoPi = 6.283185307179586;

bool Has(const std::string& lower, std::string_view part) {
    return lower.find(part) != std::string::npos;
}

// A reproducible noise source, so every run sounds the same.
struct Noise {
    uint32_t state = 0x12345678u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

std::vector<float> Buffer(int rate, double seconds) {
    return std::vector<float>(size_t(std::max(1.0, seconds * rate)), 0.0f);
}

// A struck bell: the fundamental and an inharmonic partial, decaying.
void AddBell(std::vector<float>& b, int rate, double start, double freq, double decay, float amp) {
    const auto first = size_t(start * rate);
    for (size_t i = first; i < b.size(); ++i) {
        const double t = double(i - first) / rate;
        const double env = std::exp(-t / decay) * std::min(1.0, t * 400.0);
        b[i] += float(amp * env *
                      (std::sin(kTwoPi * freq * t) + 0.35 * std::sin(kTwoPi * freq * 2.76 * t)));
    }
}

// Engine hum: a low saw-like sum of whole-hertz harmonics, so one second loops seamlessly.
std::vector<float> Engine(int rate) {
    auto b = Buffer(rate, 1.0);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        double v = 0.0;
        for (int k = 1; k <= 10; ++k) {
            v += std::sin(kTwoPi * 55.0 * k * t + 0.7 * k) / k;
        }
        // The motor's pulse: a slow swell at 5 Hz.
        v *= 0.75 + 0.25 * std::sin(kTwoPi * 5.0 * t);
        b[i] = float(0.28 * v);
    }
    return b;
}

// Brake hiss: high-passed noise, a sharp attack and a long tail.
std::vector<float> Brake(int rate) {
    auto b = Buffer(rate, 1.4);
    Noise n;
    float lowpass = 0.0f;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        const float x = n.Next();
        lowpass += 0.25f * (x - lowpass);
        const float hiss = x - lowpass;  // what the low-pass leaves out: the high part
        const double env = std::min(1.0, t * 60.0) * std::exp(-t / 0.45);
        b[i] = float(0.5 * env * hiss);
    }
    return b;
}

std::vector<float> Achievement(int rate) {
    auto b = Buffer(rate, 1.2);
    const double notes[] = {1046.5, 1318.5, 1568.0};
    for (int i = 0; i < 3; ++i) {
        AddBell(b, rate, 0.11 * i, notes[i], 0.35, 0.22f);
    }
    return b;
}

std::vector<float> Complete(int rate) {
    auto b = Buffer(rate, 2.6);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i) {
        AddBell(b, rate, 0.16 * i, notes[i], 0.5, 0.2f);
    }
    for (double f : notes) {
        AddBell(b, rate, 0.8, f, 0.8, 0.1f);  // the closing chord
    }
    return b;
}

// A falling, slightly buzzy tone.
std::vector<float> Fail(int rate) {
    auto b = Buffer(rate, 1.3);
    double phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        const double f = 440.0 * std::pow(180.0 / 440.0, std::min(1.0, t / 1.1));
        phase += kTwoPi * f / rate;
        const double v =
            std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.15 * std::sin(3.0 * phase);
        const double env =
            std::min(1.0, t * 200.0) * (t < 1.1 ? 1.0 : std::max(0.0, 1.0 - (t - 1.1) * 5.0));
        b[i] = float(0.25 * env * v);
    }
    return b;
}

std::vector<float> TimesUp(int rate) {
    auto b = Buffer(rate, 1.6);
    for (int k = 0; k < 6; ++k) {
        const double f = k % 2 == 0 ? 880.0 : 660.0;
        const auto first = size_t(0.25 * k * rate);
        const auto count = size_t(0.2 * rate);
        for (size_t i = 0; i < count && first + i < b.size(); ++i) {
            const double t = double(i) / rate;
            const double env = std::min({1.0, t * 300.0, (0.2 - t) * 300.0});
            b[first + i] += float(0.22 * env * std::sin(kTwoPi * f * t));
        }
    }
    return b;
}

// Four chords, two seconds each: C, A minor, F, G. Each fades out before the next, so the loop
// joins without a seam.
std::vector<float> Music(int rate) {
    auto b = Buffer(rate, 8.0);
    const double chords[4][3] = {{261.63, 329.63, 392.00},
                                 {220.00, 261.63, 329.63},
                                 {174.61, 220.00, 261.63},
                                 {196.00, 246.94, 293.66}};
    const auto chordSamples = size_t(2.0 * rate);
    for (int c = 0; c < 4; ++c) {
        for (size_t i = 0; i < chordSamples; ++i) {
            const double t = double(i) / rate;
            const double env = std::min({1.0, t * 8.0, (2.0 - t) * 3.0});
            double v = 0.0;
            for (double f : chords[c]) {
                // Soft triangle-like pad: odd harmonics falling fast.
                v += std::sin(kTwoPi * f * t) + std::sin(3 * kTwoPi * f * t) / 9.0;
            }
            v += 0.8 * std::sin(kTwoPi * chords[c][0] * 0.5 * t);  // bass an octave down
            // A light pluck on each beat (half a second).
            const double beat = std::fmod(t, 0.5);
            v += 0.6 * std::exp(-beat / 0.08) *
                 std::sin(kTwoPi * chords[c][(int(t / 0.5)) % 3] * 2 * t);
            b[size_t(c) * chordSamples + i] = float(0.07 * env * v);
        }
    }
    return b;
}

// Traffic: low rumbling noise with slow swells; the end is cross-faded into the start.
std::vector<float> Traffic(int rate) {
    const double seconds = 4.0, fade = 0.5;
    auto raw = Buffer(rate, seconds + fade);
    Noise n;
    float a = 0.0f, c = 0.0f;
    for (size_t i = 0; i < raw.size(); ++i) {
        const double t = double(i) / rate;
        a += 0.02f * (n.Next() - a);
        c += 0.05f * (a - c);
        raw[i] = float(2.2 * c * (0.7 + 0.3 * std::sin(kTwoPi * 0.25 * t)));
    }
    auto b = Buffer(rate, seconds);
    const auto fadeSamples = size_t(fade * rate);
    for (size_t i = 0; i < b.size(); ++i) {
        b[i] = raw[i];
        if (i < fadeSamples) {
            const float w = float(i) / float(fadeSamples);
            b[i] = raw[i] * w + raw[b.size() + i] * (1.0f - w);
        }
    }
    return b;
}

std::vector<float> Click(int rate) {
    auto b = Buffer(rate, 0.05);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        b[i] = float(0.35 * std::exp(-t / 0.008) * std::sin(kTwoPi * 2000.0 * t));
    }
    return b;
}

// A looped bed made seamless: `raw` runs `fade` seconds past the loop's end, and that overhang is
// cross-faded into the start.
std::vector<float> Looped(const std::vector<float>& raw, int rate, double seconds, double fade) {
    auto b = Buffer(rate, seconds);
    const auto fadeSamples = size_t(fade * rate);
    for (size_t i = 0; i < b.size(); ++i) {
        b[i] = raw[i];
        if (i < fadeSamples && b.size() + i < raw.size()) {
            const float w = float(i) / float(fadeSamples);
            b[i] = raw[i] * w + raw[b.size() + i] * (1.0f - w);
        }
    }
    return b;
}

// A wheel crossing a rail joint: a dull thump, a short knock of noise and a faint metallic ring.
// The pair of axles of a bogie makes the click-clack, one of these each.
std::vector<float> Joint(int rate) {
    auto b = Buffer(rate, 0.18);
    Noise n{0x2468ace1u};
    float low = 0.0f;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        const float x = n.Next();
        low += 0.6f * (x - low);
        const double attack = std::min(1.0, t * 2000.0);
        const double thump = 0.45 * std::exp(-t / 0.03) * std::sin(kTwoPi * 95.0 * t);
        const double knock = 0.55 * std::exp(-t / 0.006) * low;
        const double ring = 0.08 * std::exp(-t / 0.05) * std::sin(kTwoPi * 1150.0 * t);
        b[i] = float(attack * (thump + knock + ring));
    }
    return b;
}

// Brake squeal: two high, slightly wavering tones. Whole-hertz carriers and wobbles that fit the
// two seconds a whole number of times, so the loop joins without a seam.
std::vector<float> Squeal(int rate) {
    auto b = Buffer(rate, 2.0);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        const double a = std::sin(kTwoPi * 3150.0 * t + 1.2 * std::sin(kTwoPi * 3.0 * t));
        const double c = std::sin(kTwoPi * 4420.0 * t + 0.8 * std::sin(kTwoPi * 2.0 * t + 1.0));
        const double swell = 0.7 + 0.3 * std::sin(kTwoPi * 1.5 * t);
        b[i] = float(0.3 * swell * (0.65 * a + 0.35 * c));
    }
    return b;
}

// The door chime: a falling two-note ding-dong.
std::vector<float> DoorChime(int rate) {
    auto b = Buffer(rate, 1.6);
    AddBell(b, rate, 0.0, 659.25, 0.45, 0.25f);
    AddBell(b, rate, 0.42, 523.25, 0.6, 0.25f);
    return b;
}

// A door leaf sliding: low rumbling noise under a smooth swell from `from` to `to` seconds.
void AddSlide(std::vector<float>& b, int rate, double from, double to, float amp, uint32_t seed) {
    Noise n{seed};
    float a = 0.0f, c = 0.0f;
    for (size_t i = size_t(from * rate); i < b.size() && double(i) / rate < to; ++i) {
        const double u = (double(i) / rate - from) / (to - from);
        a += 0.06f * (n.Next() - a);
        c += 0.1f * (a - c);
        const double s = std::sin(kTwoPi * 0.5 * u);
        b[i] += float(amp * 3.0 * c * s * s);
    }
}

// The door stopping against its frame: a low thud.
void AddThud(std::vector<float>& b, int rate, double at, double freq, float amp) {
    for (size_t i = size_t(at * rate); i < b.size(); ++i) {
        const double t = double(i) / rate - at;
        b[i] += float(amp * std::min(1.0, t * 1500.0) * std::exp(-t / 0.05) *
                      std::sin(kTwoPi * freq * t));
    }
}

// Doors opening: the air valve's hiss, the leaves sliding open, a soft stop.
std::vector<float> DoorOpen(int rate) {
    auto b = Buffer(rate, 1.5);
    Noise n{0x13572468u};
    float low = 0.0f;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        const float x = n.Next();
        low += 0.3f * (x - low);
        b[i] += float(0.22 * std::min(1.0, t * 50.0) * std::exp(-t / 0.18) * (x - low));
    }
    AddSlide(b, rate, 0.15, 1.15, 0.5f, 0x0badf00du);
    AddThud(b, rate, 1.1, 70.0, 0.25f);
    return b;
}

// Doors closing: after a moment for the chime that warns of them, the leaves sliding shut and a
// firm thump as they meet.
std::vector<float> DoorClose(int rate) {
    auto b = Buffer(rate, 1.8);
    AddSlide(b, rate, 0.45, 1.35, 0.5f, 0x5eed1234u);
    AddThud(b, rate, 1.3, 55.0, 0.45f);
    return b;
}

// A town's distant bustle: brighter rumbling noise with a few far-off car horns.
std::vector<float> City(int rate) {
    const double seconds = 8.0, fade = 0.5;
    auto raw = Buffer(rate, seconds + fade);
    Noise n{0x0c17e5u};
    float a = 0.0f, c = 0.0f;
    for (size_t i = 0; i < raw.size(); ++i) {
        const double t = double(i) / rate;
        a += 0.08f * (n.Next() - a);
        c += 0.2f * (a - c);
        raw[i] = float(0.9 * c * (0.8 + 0.2 * std::sin(kTwoPi * 0.125 * t)));
    }
    auto b = Looped(raw, rate, seconds, fade);
    struct Horn {
        double at, length, freq;
    };
    for (const Horn& h : {Horn{1.3, 0.35, 415.0}, Horn{1.75, 0.2, 415.0}, Horn{4.6, 0.5, 349.0},
                          Horn{6.2, 0.3, 466.0}}) {
        for (size_t i = size_t(h.at * rate); i < b.size() && double(i) / rate < h.at + h.length;
             ++i) {
            const double t = double(i) / rate - h.at;
            const double env = std::min({1.0, t * 60.0, (h.length - t) * 60.0});
            const double p = kTwoPi * h.freq * t;
            b[i] +=
                float(0.05 * env * (std::sin(p) + std::sin(3 * p) / 3 + std::sin(1.26 * p) * 0.6));
        }
    }
    return b;
}

// Waves on a shore: broad noise swelling as each wave breaks (two in the loop), its hiss
// brightening at the crest.
std::vector<float> Sea(int rate) {
    const double seconds = 8.0, fade = 1.0;
    auto raw = Buffer(rate, seconds + fade);
    Noise n{0x5ea5ea5eu};
    float a = 0.0f, c = 0.0f;
    for (size_t i = 0; i < raw.size(); ++i) {
        const double t = double(i) / rate;
        const float x = n.Next();
        a += 0.04f * (x - a);
        c += 0.3f * (x - c);
        const double wave = std::sin(kTwoPi * t / 8.0 * 2.0 - 0.5);
        const double swell = 0.2 + 0.8 * wave * wave;
        raw[i] = float(swell * (1.2 * a + 0.12 * swell * (x - c)));
    }
    return Looped(raw, rate, seconds, fade);
}

// Birdsong over a faint breeze: short runs of rising chirps at places of the loop that its own
// noise picks, always the same.
std::vector<float> Birds(int rate) {
    const double seconds = 8.0, fade = 0.5;
    auto raw = Buffer(rate, seconds + fade);
    Noise n{0xb1dd5u};
    float a = 0.0f;
    for (size_t i = 0; i < raw.size(); ++i) {
        a += 0.01f * (n.Next() - a);
        raw[i] = float(0.6 * a);
    }
    auto b = Looped(raw, rate, seconds, fade);
    for (int k = 0; k < 12; ++k) {
        const double start = 0.2 + 7.0 * (0.5 + 0.5 * n.Next());
        const double f0 = 2600.0 + 1400.0 * (0.5 + 0.5 * n.Next());
        const int notes = 2 + int(3.0 * (0.5 + 0.5 * n.Next()));
        const float amp = float(0.08 + 0.06 * (0.5 + 0.5 * n.Next()));
        for (int m = 0; m < notes; ++m) {
            const double at = start + 0.09 * m, length = 0.06;
            double phase = 0.0;
            for (size_t i = size_t(at * rate); i < b.size() && double(i) / rate < at + length;
                 ++i) {
                const double u = (double(i) / rate - at) / length;
                phase += kTwoPi * f0 * (1.0 + 0.35 * u) / rate;
                const double env = std::sin(kTwoPi * 0.5 * u);
                b[i] += float(amp * env * env * std::sin(phase));
            }
        }
    }
    return b;
}

std::vector<float> Blip(int rate) {
    auto b = Buffer(rate, 0.3);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        b[i] = float(0.2 * std::min(1.0, t * 300.0) * std::exp(-t / 0.08) *
                     std::sin(kTwoPi * 660.0 * t));
    }
    return b;
}

}  // namespace

ClipKind KindOfClip(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (Has(lower, "engine")) {
        return ClipKind::Engine;
    }
    if (Has(lower, "brake") || Has(lower, "hiss")) {
        return ClipKind::Brake;
    }
    if (Has(lower, "achievement")) {
        return ClipKind::Achievement;
    }
    if (Has(lower, "complete")) {
        return ClipKind::Complete;
    }
    if (Has(lower, "fail")) {
        return ClipKind::Fail;
    }
    if (Has(lower, "timesup") || Has(lower, "times_up") || Has(lower, "time's up")) {
        return ClipKind::TimesUp;
    }
    if (Has(lower, "music")) {
        return ClipKind::Music;
    }
    if (Has(lower, "traffic")) {
        return ClipKind::Traffic;
    }
    if (Has(lower, "click")) {
        return ClipKind::Click;
    }
    if (Has(lower, "joint")) {
        return ClipKind::Joint;
    }
    if (Has(lower, "squeal")) {
        return ClipKind::Squeal;
    }
    if (Has(lower, "chime")) {
        return ClipKind::DoorChime;
    }
    if (Has(lower, "dooropen")) {
        return ClipKind::DoorOpen;
    }
    if (Has(lower, "doorclose")) {
        return ClipKind::DoorClose;
    }
    if (Has(lower, "city")) {
        return ClipKind::City;
    }
    if (Has(lower, "sea")) {
        return ClipKind::Sea;
    }
    if (Has(lower, "birds")) {
        return ClipKind::Birds;
    }
    return ClipKind::Other;
}

ClipBank::ClipBank(int sampleRate) : sampleRate_(sampleRate) {
    clips_[size_t(ClipKind::Engine)] = Engine(sampleRate);
    clips_[size_t(ClipKind::Brake)] = Brake(sampleRate);
    clips_[size_t(ClipKind::Achievement)] = Achievement(sampleRate);
    clips_[size_t(ClipKind::Complete)] = Complete(sampleRate);
    clips_[size_t(ClipKind::Fail)] = Fail(sampleRate);
    clips_[size_t(ClipKind::TimesUp)] = TimesUp(sampleRate);
    clips_[size_t(ClipKind::Music)] = Music(sampleRate);
    clips_[size_t(ClipKind::Traffic)] = Traffic(sampleRate);
    clips_[size_t(ClipKind::Click)] = Click(sampleRate);
    clips_[size_t(ClipKind::Joint)] = Joint(sampleRate);
    clips_[size_t(ClipKind::Squeal)] = Squeal(sampleRate);
    clips_[size_t(ClipKind::DoorChime)] = DoorChime(sampleRate);
    clips_[size_t(ClipKind::DoorOpen)] = DoorOpen(sampleRate);
    clips_[size_t(ClipKind::DoorClose)] = DoorClose(sampleRate);
    clips_[size_t(ClipKind::City)] = City(sampleRate);
    clips_[size_t(ClipKind::Sea)] = Sea(sampleRate);
    clips_[size_t(ClipKind::Birds)] = Birds(sampleRate);
    clips_[size_t(ClipKind::Other)] = Blip(sampleRate);
}

VoiceMixer::VoiceMixer(const ClipBank& bank) : bank_(bank) {
    voices_.reserve(64);
}

void VoiceMixer::Apply(const std::vector<VoiceState>& voices) {
    for (Voice& v : voices_) {
        v.listed = false;
    }
    for (const VoiceState& s : voices) {
        auto it = std::find_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) { return v.state.key == s.key; });
        if (it == voices_.end()) {
            voices_.push_back({s, s.position, 0.0f, true});
            continue;
        }
        double drift = it->position - s.position;
        if (s.loop && s.clipLength > 0.0f) {
            // Looped positions are compared round the loop: 0.01 and length - 0.01 are close.
            drift = std::remainder(drift, double(s.clipLength));
        }
        if (std::abs(drift) > kResyncSeconds) {
            it->position = s.position;
        }
        it->state = s;
        it->listed = true;
    }
}

void VoiceMixer::Render(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    const double rate = bank_.sampleRate();
    // Gain moves at most this much per sample: about 5 ms from silence to full.
    const float ramp = float(1.0 / (0.005 * rate));
    for (Voice& v : voices_) {
        const std::vector<float>& clip = bank_.Samples(v.state.kind);
        const auto length = double(clip.size());
        const float target = v.listed ? v.state.gain : 0.0f;
        const double step = std::abs(double(v.state.pitch));
        for (int i = 0; i < frames; ++i) {
            double index = v.position * rate;
            if (v.state.loop) {
                index = std::fmod(index, length);
            }
            float sample = 0.0f;
            if (index >= 0.0 && index < length) {
                // Linear interpolation, wrapping round for loops.
                const auto i0 = size_t(index);
                const size_t i1 = i0 + 1 < clip.size() ? i0 + 1 : (v.state.loop ? 0 : i0);
                const float f = float(index - double(i0));
                sample = clip[i0] * (1.0f - f) + clip[i1] * f;
            }
            if (v.gain < target) {
                v.gain = std::min(target, v.gain + ramp);
            } else if (v.gain > target) {
                v.gain = std::max(target, v.gain - ramp);
            }
            out[i] += sample * v.gain;
            v.position += step / rate;
        }
    }
    // Voices that faded out after leaving the snapshot, or ran past their end, are done.
    std::erase_if(voices_, [&](const Voice& v) {
        const double end = double(bank_.Samples(v.state.kind).size()) / rate;
        return (!v.listed && v.gain <= 0.0f) || (!v.state.loop && v.position >= end && !v.listed);
    });
    // The limiter: its gain falls within a few milliseconds when the sum passes kLimitLevel and
    // recovers over a quarter second, so a burst of loud voices ducks the mix instead of
    // distorting it. What gets through the attack is bent by a soft knee under kCeiling.
    const float attack = float(1.0 / (0.002 * rate));
    const float release = float(1.0 / (0.25 * rate));
    constexpr float kKnee = kCeiling - kLimitLevel;
    for (int i = 0; i < frames; ++i) {
        const float level = std::abs(out[i]);
        const float wanted = level > kLimitLevel ? kLimitLevel / level : 1.0f;
        limiterGain_ += (wanted - limiterGain_) * (wanted < limiterGain_ ? attack : release);
        const float y = out[i] * limiterGain_;
        const float a = std::abs(y);
        out[i] = a <= kLimitLevel
                     ? y
                     : std::copysign(kLimitLevel + kKnee * std::tanh((a - kLimitLevel) / kKnee), y);
    }
}

}  // namespace cl::frontend
