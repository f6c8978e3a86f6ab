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
    for (int i = 0; i < frames; ++i) {
        out[i] = std::tanh(out[i]);  // several loud voices saturate gently instead of clipping
    }
}

}  // namespace cl::frontend
