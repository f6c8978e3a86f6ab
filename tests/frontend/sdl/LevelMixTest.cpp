// The sound a player hears, rendered without a sound card: a shipped level driven in the
// headless engine with the window's mixer installed, its snapshots mixed by the window's voice
// mixer as the audio thread would, and the samples measured.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "level_ui/ShippedLevel.h"
#include "platform/spline/SplineFollower.h"
#include "play/Controls.h"
#include "sdl/SdlAudio.h"

namespace cl::frontend {
namespace {

constexpr int kRate = 22050;
constexpr float kFrame = 1.0f / 60.0f;

class LevelMix {
public:
    explicit LevelMix(int level) : game_(level), mixer_(Bank()) {
        auto sdl = std::make_unique<SdlMixer>(exchange_);
        sdl_ = sdl.get();
        game_.engine().System<AudioSystem>().SetMixer(std::move(sdl));
    }
    static const ClipBank& Bank() {
        static const ClipBank bank(kRate);
        return bank;
    }
    testing::ShippedLevel& game() { return game_; }
    const SdlMixer& sdl() const { return *sdl_; }
    // The most voices the audio thread's mixer has held at once.
    [[nodiscard]] int mostVoices() const { return mostVoices_; }

    // Runs the game for `seconds` and returns what the audio thread would have played meanwhile;
    // `each` sees every frame's snapshot.
    std::vector<float> Run(float seconds,
                           const std::function<void(const std::vector<VoiceState>&)>& each = {}) {
        std::vector<float> out;
        const int frames = int(seconds / kFrame + 0.5f);
        for (int f = 0; f < frames; ++f) {
            game_.Frames(1);
            {
                std::lock_guard<std::mutex> lock(exchange_->mutex);
                incoming_.swap(exchange_->voices);
                exchange_->fresh = false;
            }
            mixer_.Apply(incoming_);
            mostVoices_ = std::max(mostVoices_, mixer_.voiceCount());
            if (each) {
                each(incoming_);
            }
            due_ += kRate * kFrame;
            const int n = int(due_);
            due_ -= n;
            const size_t at = out.size();
            out.resize(at + size_t(n));
            mixer_.Render(out.data() + at, n);
        }
        return out;
    }

private:
    testing::ShippedLevel game_;
    std::shared_ptr<AudioExchange> exchange_ = std::make_shared<AudioExchange>();
    SdlMixer* sdl_ = nullptr;
    VoiceMixer mixer_;
    std::vector<VoiceState> incoming_;
    double due_ = 0.0;
    int mostVoices_ = 0;
};

float Peak(const std::vector<float>& v) {
    float p = 0.0f;
    for (float x : v) {
        p = std::max(p, std::abs(x));
    }
    return p;
}

// Root mean square about the mean: a motor standing at pitch 0 holds one sample, which is no sound.
double Rms(const std::vector<float>& v) {
    double mean = 0.0, sq = 0.0;
    for (float x : v) {
        mean += x;
    }
    mean /= double(v.size());
    for (float x : v) {
        sq += (x - mean) * (x - mean);
    }
    return std::sqrt(sq / double(v.size()));
}

// Rail-joint knocks per second handed to the audio thread: each new Joint voice is one knock.
struct JointCounter {
    std::vector<uint64_t> seen;
    int knocks = 0;
    void operator()(const std::vector<VoiceState>& voices) {
        for (const VoiceState& v : voices) {
            if (v.kind == ClipKind::Joint && v.gain > 0.0f &&
                std::find(seen.begin(), seen.end(), v.key) == seen.end()) {
                seen.push_back(v.key);
                ++knocks;
            }
        }
    }
};

// The strength of one frequency (Goertzel), per sample.
double Tone(const std::vector<float>& v, double freq) {
    const double w = 2.0 * std::cos(6.283185307179586 * freq / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (float x : v) {
        const double s = x + w * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - w * s1 * s2) / double(v.size());
}

TEST(LevelMix, RunningIsLouderAndDenserThanStandingAndNothingClips) {
    LevelMix mix(1);
    mix.game().StartDriving();
    const auto measure = [&](float seconds, double& knocksPerSecond) {
        JointCounter joints;
        std::vector<float> out = mix.Run(seconds, std::ref(joints));
        knocksPerSecond = joints.knocks / double(seconds);
        return out;
    };
    double standingRate = 0.0, slowRate = 0.0, fastRate = 0.0, warmUp = 0.0;
    const std::vector<float> standing = measure(3.0f, standingRate);
    Engine& engine = mix.game().engine();
    ASSERT_TRUE(play::SetSpeed(engine, 6.0f));
    measure(4.0f, warmUp);
    const std::vector<float> slow = measure(3.0f, slowRate);
    ASSERT_TRUE(play::SetSpeed(engine, 15.0f));
    measure(4.0f, warmUp);
    const std::vector<float> fast = measure(3.0f, fastRate);

    EXPECT_GT(Rms(slow), Rms(standing) * 1.3) << "louder when running";
    EXPECT_GT(Rms(fast), Rms(standing) * 1.3);
    EXPECT_EQ(standingRate, 0.0) << "no joints while standing";
    EXPECT_GT(slowRate, 0.9);
    EXPECT_GT(fastRate, slowRate * 1.8) << "the clicks follow the speed";

    // The rest of the level at the autopilot's hands: braking, the stop, the doors, the chimes.
    std::vector<float> all;
    for (const auto* part : {&standing, &slow, &fast}) {
        all.insert(all.end(), part->begin(), part->end());
    }
    play::Autopilot pilot({});
    for (int i = 0; i < 40 && mix.game().EndScreensShowing().empty(); ++i) {
        for (int f = 0; f < 60; ++f) {
            pilot.Tick(engine);
            const std::vector<float> second = mix.Run(kFrame);
            all.insert(all.end(), second.begin(), second.end());
        }
    }
    const float peak = Peak(all);
    EXPECT_LT(peak, 0.97f) << "the mix stays below full scale with a margin";
    EXPECT_GT(peak, 0.1f);
    // Within the voices the mixer reserves, so the audio thread never allocates in play.
    EXPECT_LT(mix.mostVoices(), 64);
}

TEST(LevelMix, TheSquealIsHeardOnlyWhileBraking) {
    LevelMix mix(1);
    mix.game().StartDriving();
    Engine& engine = mix.game().engine();
    ASSERT_TRUE(play::SetSpeed(engine, 15.0f));
    mix.Run(6.0f);
    bool squealedCruising = false;
    const std::vector<float> cruising = mix.Run(1.0f, [&](const std::vector<VoiceState>& v) {
        for (const VoiceState& s : v) {
            squealedCruising = squealedCruising || (s.kind == ClipKind::Squeal && s.gain > 0.0f);
        }
    });
    ASSERT_TRUE(play::SetBrake(engine, true));
    const std::vector<float> braking = mix.Run(0.6f);
    EXPECT_FALSE(squealedCruising);
    // The squeal's tone stands out of the mix only while the brake is on.
    EXPECT_GT(Tone(braking, 3150.0), Tone(cruising, 3150.0) * 5.0);
    for (int i = 0; i < 600 && mix.game().leader()->isPlaying(); ++i) {
        mix.Run(kFrame);
    }
    mix.Run(0.5f);
    const std::vector<float> stopped = mix.Run(1.0f);
    EXPECT_LT(Tone(stopped, 3150.0), Tone(braking, 3150.0) / 5.0) << "gone once standing";
}

TEST(LevelMix, EachEnvironmentSoundsDifferentAndTheMixIsTheSameEveryRun) {
    std::vector<std::vector<float>> beds;
    for (int level : {1, 5, 9}) {
        LevelMix mix(level);
        std::vector<ClipKind> heard;
        beds.push_back(mix.Run(2.0f, [&](const std::vector<VoiceState>& v) {
            heard.clear();
            for (const VoiceState& s : v) {
                if (s.gain > 0.0f) {
                    heard.push_back(s.kind);
                }
            }
        }));
        const ClipKind own = level == 1   ? ClipKind::City
                             : level == 5 ? ClipKind::Sea
                                          : ClipKind::Birds;
        for (ClipKind k : {ClipKind::City, ClipKind::Sea, ClipKind::Birds}) {
            const bool sounding = std::find(heard.begin(), heard.end(), k) != heard.end();
            EXPECT_EQ(sounding, k == own) << "level " << level << " kind " << int(k);
        }
    }
    const auto apart = [](const std::vector<float>& a, const std::vector<float>& b) {
        std::vector<float> d(std::min(a.size(), b.size()));
        for (size_t i = 0; i < d.size(); ++i) {
            d[i] = a[i] - b[i];
        }
        return Rms(d);
    };
    EXPECT_GT(apart(beds[0], beds[1]), 0.01);
    EXPECT_GT(apart(beds[1], beds[2]), 0.01);
    EXPECT_GT(Tone(beds[2], 3300.0) + Tone(beds[2], 3800.0),
              Tone(beds[0], 3300.0) + Tone(beds[0], 3800.0))
        << "birdsong is high";

    LevelMix again(1);
    EXPECT_TRUE(again.Run(2.0f) == beds[0]) << "the same run sounds the same";
}

}  // namespace
}  // namespace cl::frontend
