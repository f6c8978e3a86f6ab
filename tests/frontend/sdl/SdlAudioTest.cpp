#include "sdl/SdlAudio.h"

#include <memory>
#include <vector>

#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

// The same two sources in a scene: a looping engine hum and an effects source.
void BuildSources(Scene& s) {
    GameObject* go = s.CreateRoot("Sound");
    auto* hum = go->AddComponent<AudioSource>();
    hum->clip = MakeClip("engine", 1.0f);
    hum->loop = true;
    hum->pitch = 1.5f;
    hum->playOnAwake = true;
    go->AddComponent<AudioSource>();
}

class DesktopAudioTest : public testing::EngineTest {
protected:
    void SetUp() override {
        auto mixer = std::make_unique<SdlMixer>(exchange);
        desktop = mixer.get();
        engine.System<AudioSystem>().SetMixer(std::move(mixer));
        engine.LoadSceneNow("a", BuildSources);
        twin.LoadSceneNow("a", BuildSources);
    }
    static std::vector<AudioSource*> Sources(Engine& e) {
        return e.ActiveScene().GetRoot(0)->GetComponents<AudioSource>();
    }
    // Runs the same frame on both engines, optionally doing the same thing to both first.
    void Frame(const std::function<void(std::vector<AudioSource*>)>& action = {}) {
        if (action) {
            action(Sources(engine));
            action(Sources(twin));
        }
        engine.Step(1.0f / 60.0f);
        twin.Step(1.0f / 60.0f);
    }

    std::shared_ptr<AudioExchange> exchange = std::make_shared<AudioExchange>();
    SdlMixer* desktop = nullptr;
    testing::TempDir twinDir;
    Engine twin{EngineConfig{twinDir.path().string()}};  // keeps the headless mixer
};

TEST_F(DesktopAudioTest, PlayPositionsAdvanceExactlyAsHeadless) {
    const auto click = MakeClip("click", 0.05f);
    for (int i = 0; i < 90; ++i) {
        Frame([&](std::vector<AudioSource*> s) {
            if (i % 20 == 5) {
                s[1]->PlayOneShot(click);
            }
        });
        const auto a = Sources(engine), b = Sources(twin);
        ASSERT_EQ(a[0]->time, b[0]->time) << "frame " << i;
        ASSERT_EQ(a[0]->playing, b[0]->playing);
        ASSERT_EQ(a[1]->oneShots.size(), b[1]->oneShots.size()) << "frame " << i;
        for (size_t k = 0; k < a[1]->oneShots.size(); ++k) {
            ASSERT_EQ(a[1]->oneShots[k].position, b[1]->oneShots[k].position);
        }
        ASSERT_EQ(a[1]->isPlaying(), b[1]->isPlaying());
    }
}

TEST_F(DesktopAudioTest, SnapshotKeysFollowOneSoundFromStartToEnd) {
    const auto brake = MakeClip("brake", 1.0f);
    Frame([&](std::vector<AudioSource*> s) { s[1]->PlayOneShot(brake); });
    auto voices = desktop->lastVoices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].kind, ClipKind::Engine);
    EXPECT_TRUE(voices[0].loop);
    EXPECT_FLOAT_EQ(voices[0].pitch, 1.5f);
    EXPECT_EQ(voices[1].kind, ClipKind::Brake);
    const uint64_t humKey = voices[0].key, firstBrake = voices[1].key;
    EXPECT_NE(humKey, firstBrake);

    Frame();
    Frame([&](std::vector<AudioSource*> s) { s[1]->PlayOneShot(brake); });
    voices = desktop->lastVoices();
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0].key, humKey);
    EXPECT_EQ(voices[1].key, firstBrake) << "the same one-shot keeps its key";
    EXPECT_NE(voices[2].key, firstBrake) << "a second brake is a sound of its own";
    EXPECT_GT(voices[1].position, voices[2].position);

    // Restarting the hum is a new sound; muting keeps the voice but silences it.
    Frame([&](std::vector<AudioSource*> s) {
        s[0]->Play();
        s[0]->mute = true;
    });
    voices = desktop->lastVoices();
    EXPECT_NE(voices[0].key, humKey);
    EXPECT_EQ(voices[0].gain, 0.0f);

    // The audio thread's side of the exchange holds the latest snapshot.
    std::lock_guard<std::mutex> lock(exchange->mutex);
    EXPECT_TRUE(exchange->fresh);
    ASSERT_EQ(exchange->voices.size(), voices.size());
    EXPECT_EQ(exchange->voices[0].key, voices[0].key);
}

TEST_F(DesktopAudioTest, SpatialSourcesFadeWithDistanceFromTheListener) {
    Frame([&](std::vector<AudioSource*> s) { s[0]->spatial = true; });
    const float near = desktop->lastVoices()[0].gain;
    desktop->SetListener({0, 0, 200});
    Frame();
    const float far = desktop->lastVoices()[0].gain;
    EXPECT_FLOAT_EQ(near, 1.0f);
    EXPECT_LT(far, near * 0.2f);
    EXPECT_GT(far, 0.0f);
}

}  // namespace
}  // namespace cl::frontend
