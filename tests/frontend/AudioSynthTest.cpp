#include "AudioSynth.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace cl::frontend {
namespace {

constexpr int kRate = 22050;

const ClipBank& Bank() {
    static const ClipBank bank(kRate);
    return bank;
}

float Peak(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, v.size()); ++i) {
        p = std::max(p, std::abs(v[i]));
    }
    return p;
}

int UpwardCrossings(const std::vector<float>& v) {
    int n = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        n += v[i - 1] < 0.0f && v[i] >= 0.0f ? 1 : 0;
    }
    return n;
}

std::vector<float> Render(VoiceMixer& m, int frames) {
    std::vector<float> out(size_t(frames), 0.0f);
    m.Render(out.data(), frames);
    return out;
}

TEST(AudioSynthTest, ClipNamesMapToTheirSounds) {
    struct Case {
        const char* name;
        ClipKind kind;
    };
    const Case cases[] = {
        {"engine", ClipKind::Engine},
        {"TrainEngine", ClipKind::Engine},
        {"brake", ClipKind::Brake},
        {"PressureBrakeHiss", ClipKind::Brake},
        {"achievement", ClipKind::Achievement},
        {"LevelComplete", ClipKind::Complete},
        {"LevelFail", ClipKind::Fail},
        {"timesup", ClipKind::TimesUp},
        {"music", ClipKind::Music},
        {"traffic", ClipKind::Traffic},
        {"click", ClipKind::Click},
        {"joint", ClipKind::Joint},
        {"squeal", ClipKind::Squeal},
        {"chime", ClipKind::DoorChime},
        {"dooropen", ClipKind::DoorOpen},
        {"doorclose", ClipKind::DoorClose},
        {"city", ClipKind::City},
        {"sea", ClipKind::Sea},
        {"birds", ClipKind::Birds},
        {"horn", ClipKind::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KindOfClip(c.name), c.kind) << c.name;
    }
}

TEST(AudioSynthTest, EveryClipSoundsWithoutClippingAndLoopsJoinSmoothly) {
    for (int k = 0; k < kClipKinds; ++k) {
        const auto& clip = Bank().Samples(ClipKind(k));
        ASSERT_GT(clip.size(), 100u) << k;
        EXPECT_GT(Peak(clip), 0.05f) << "clip " << k << " is silent";
        EXPECT_LE(Peak(clip), 1.0f) << "clip " << k << " clips";
    }
    // The looped clips must not click where they wrap: the jump from the last sample to the first
    // is no bigger than the largest step inside the clip.
    for (ClipKind kind : {ClipKind::Engine, ClipKind::Music, ClipKind::Traffic, ClipKind::Squeal,
                          ClipKind::City, ClipKind::Sea, ClipKind::Birds}) {
        const auto& clip = Bank().Samples(kind);
        float largest = 0.0f;
        for (size_t i = 1; i < clip.size(); ++i) {
            largest = std::max(largest, std::abs(clip[i] - clip[i - 1]));
        }
        EXPECT_LE(std::abs(clip.front() - clip.back()), largest * 1.05f) << int(kind);
    }
}

TEST(AudioSynthTest, EnginePitchScalesTheHum) {
    auto crossings = [](float pitch) {
        VoiceMixer m(Bank());
        m.Apply({{1, ClipKind::Engine, 0.0, 1.0f, 1.0f, pitch, true}});
        Render(m, kRate / 10);  // past the gain ramp
        return UpwardCrossings(Render(m, kRate));
    };
    const int low = crossings(1.0f);
    const int high = crossings(2.0f);
    EXPECT_NEAR(double(high) / double(low), 2.0, 0.15);
}

TEST(AudioSynthTest, VoicesKeepTheirOwnPositionUnlessTheyDriftFar) {
    VoiceMixer m(Bank());
    VoiceState engine{7, ClipKind::Engine, 0.0, 1.0f, 1.0f, 1.0f, true};
    m.Apply({engine});
    const std::vector<float> first = Render(m, 2205);  // 0.1 s
    // The game says 0.11 s where the mixer is at 0.1 s: close enough, the sound runs on unbroken.
    engine.position = 0.11;
    m.Apply({engine});
    const std::vector<float> next = Render(m, 1);
    VoiceMixer reference(Bank());
    reference.Apply({{7, ClipKind::Engine, 0.0, 1.0f, 1.0f, 1.0f, true}});
    const std::vector<float> straight = Render(reference, 2206);
    EXPECT_FLOAT_EQ(next[0], straight.back());

    // Far off (a restart from the game's side): the mixer jumps to the game's position.
    engine.position = 0.5;
    m.Apply({engine});
    VoiceMixer jumped(Bank());
    jumped.Apply({{8, ClipKind::Engine, 0.5, 1.0f, 1.0f, 1.0f, true}});
    Render(jumped, 0);
    const std::vector<float> a = Render(m, 3000);
    const std::vector<float> b = Render(jumped, 3000);
    // The fresh voice ramps its gain up from silence; past the ramp both play the same samples.
    EXPECT_NEAR(a[2999], b[2999], 1e-5);
}

TEST(AudioSynthTest, VoicesLeaveByFadingAndStartWithoutAClick) {
    VoiceMixer m(Bank());
    m.Apply({{3, ClipKind::Music, 1.0, 8.0f, 1.0f, 1.0f, true}});
    const std::vector<float> start = Render(m, 400);
    EXPECT_LT(std::abs(start[0]), 0.01f) << "the gain starts from silence";
    m.Apply({});
    EXPECT_EQ(m.voiceCount(), 1) << "still fading";
    const std::vector<float> tail = Render(m, kRate / 20);
    EXPECT_EQ(m.voiceCount(), 0);
    EXPECT_LT(std::abs(tail.back()), 1e-6f);
    // A one-shot runs to its end and is dropped once the game no longer lists it.
    m.Apply({{4, ClipKind::Click, 0.0, 0.05f, 1.0f, 1.0f, false}});
    const std::vector<float> click = Render(m, kRate / 10);
    EXPECT_GT(Peak(click), 0.05f);
    m.Apply({});
    Render(m, kRate / 10);
    EXPECT_EQ(m.voiceCount(), 0);
}

TEST(AudioSynthTest, ClipsAreTheSameOnEveryRun) {
    const ClipBank again(kRate);
    for (int k = 0; k < kClipKinds; ++k) {
        EXPECT_TRUE(again.Samples(ClipKind(k)) == Bank().Samples(ClipKind(k))) << "clip " << k;
    }
    // The ambience beds are noise of their own: each sounds different from the others.
    const auto& city = Bank().Samples(ClipKind::City);
    const auto& sea = Bank().Samples(ClipKind::Sea);
    const auto& birds = Bank().Samples(ClipKind::Birds);
    EXPECT_GT(UpwardCrossings(birds), UpwardCrossings(city));
    EXPECT_NE(UpwardCrossings(sea), UpwardCrossings(city));
}

TEST(AudioSynthTest, TheLimiterKeepsLoudMixesBelowFullScaleAndQuietOnesUntouched) {
    // Many loud voices at once: far past full scale before the limiter.
    VoiceMixer loud(Bank());
    std::vector<VoiceState> voices;
    const ClipKind kinds[] = {ClipKind::Engine, ClipKind::Music,   ClipKind::Traffic,
                              ClipKind::Squeal, ClipKind::Sea,     ClipKind::City,
                              ClipKind::Joint,  ClipKind::Complete};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        voices.push_back({i + 1, kinds[i], 0.0, 8.0f, 2.0f, 1.0f, kinds[i] != ClipKind::Joint});
    }
    loud.Apply(voices);
    const std::vector<float> out = Render(loud, kRate * 2);
    EXPECT_LE(Peak(out), VoiceMixer::kCeiling);
    EXPECT_GT(Peak(out), VoiceMixer::kLimitLevel * 0.9f) << "limited, not silenced";

    // A quiet mix passes as it is: the same samples as the clip times the gain.
    VoiceMixer quiet(Bank());
    quiet.Apply({{1, ClipKind::Engine, 0.0, 1.0f, 0.5f, 1.0f, true}});
    Render(quiet, kRate / 10);  // past the gain ramp
    const std::vector<float> q = Render(quiet, 1000);
    const auto& engine = Bank().Samples(ClipKind::Engine);
    for (size_t i = 0; i < q.size(); i += 97) {
        EXPECT_NEAR(q[i], 0.5f * engine[size_t(kRate / 10) + i], 1e-4f) << i;
    }
}

}  // namespace
}  // namespace cl::frontend
