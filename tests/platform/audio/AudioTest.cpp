/*
 * Plays audio clips on sources inside a test engine and measures when they fall silent. A test
 * builds a source with a clip of known length, starts it, steps the engine and compares the
 * elapsed unscaled time, the counters and the audio system's list of sources with what the clip
 * lengths predict. Playback positions move when the installed mixer renders during a step, so ends
 * and wraps show up after stepping, while stopping, disabling and deactivating are checked at
 * once. Timings are rounded to whole frames, which is why the comparisons allow a frame or two of
 * slack.
 */
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

class AudioTest : public testing::EngineTest {
protected:
    // The source is returned idle, so a test can still set pitch or loop before calling Play. The
    // engine's object holds the component; the returned pointer is borrowed and ends with that
    // object or its scene.
    AudioSource* MakeSource(const std::string& name, float clipLength = 1.0f) {
        auto* s = engine.CreateObject(name)->AddComponent<AudioSource>();
        s->clip = MakeClip(name + " clip", clipLength);
        return s;
    }
    // Steps 1/60 s frames; returns the unscaled time at which the source stopped playing, or -1.
    float StepUntilSilent(AudioSource& s, float limit) {
        // Measured in unscaled time because a caller may have set the time scale to 0. Scaled time
        // would then stand still, and a source that failed to stop would keep this loop running
        // past any limit.
        const float start = engine.time().unscaledTime;
        while (engine.time().unscaledTime - start < limit) {
            engine.Step(1.0f / 60.0f);
            // Silence is looked for after each step, so the result is a whole number of frames: a
            // 1 s clip reports roughly 60 of them. The -1 of a timeout lies far from each expected
            // length and fails the comparison.
            if (!s.isPlaying()) {
                return engine.time().unscaledTime - start;
            }
        }
        return -1.0f;
    }
    AudioSystem& audio() { return engine.System<AudioSystem>(); }
    // The same length as the step in StepUntilSilent; tolerances are given as multiples of it, so
    // 1.5 frames is 0.025 s. The two must change together.
    static constexpr float kFrame = 1.0f / 60.0f;
};

TEST_F(AudioTest, OwnClipPlaysForItsLengthInUnscaledTime) {
    // Were the clip tied to scaled time, a scale of 0 would time out with -1 and a scale of 3
    // would end the sound after about a third of a second.
    for (float timeScale : {1.0f, 0.0f, 3.0f}) {
        SCOPED_TRACE(timeScale);
        engine.SetTimeScale(timeScale);
        // A new source for each scale, so playCount starts from zero and nothing is left over from
        // the pass before.
        AudioSource* s = MakeSource("Chime", 1.0f);
        EXPECT_FALSE(s->isPlaying());
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->playCount, 1);
        // The pause does not hold sounds back: the length counts in unscaled time.
        EXPECT_NEAR(StepUntilSilent(*s, 5.0f), 1.0f, 1.5f * kFrame);
        // Goes on past the end to catch a clip that starts again by itself.
        StepFrames(10);
        EXPECT_FALSE(s->isPlaying()) << "a finished clip stays silent";
    }
}

TEST_F(AudioTest, PitchScalesHowFastTheClipPlays) {
    struct Case {
        float pitch;
        float expectedSeconds;
    };
    // The expected time is the clip length divided by the pitch: 2 s at pitch 4 lasts 0.5 s, and
    // at pitch 0.5 it lasts 4 s.
    for (const Case c : {Case{1.0f, 2.0f}, Case{2.0f, 1.0f}, Case{0.5f, 4.0f}, Case{4.0f, 0.5f}}) {
        SCOPED_TRACE(c.pitch);
        AudioSource* s = MakeSource("Horn", 2.0f);
        s->pitch = c.pitch;
        s->Play();
        EXPECT_NEAR(StepUntilSilent(*s, 10.0f), c.expectedSeconds, 1.5f * kFrame);
    }
}

TEST_F(AudioTest, LoopingClipKeepsPlayingAndWrapsItsPosition) {
    AudioSource* s = MakeSource("Engine hum", 1.0f);
    s->loop = true;
    s->Play();
    // Three whole passes and half of a fourth, so the position should read 3.5 - 3 = 0.5 s instead
    // of 3.5 s.
    StepSeconds(3.5f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time, 0.5f, 2.0f * kFrame);
    EXPECT_EQ(s->playCount, 1) << "looping is not replaying";

    s->loop = false;  // the current pass ends the sound
    // Half of the pass is left when looping is switched off, so about 0.5 s more is heard.
    EXPECT_NEAR(StepUntilSilent(*s, 2.0f), 0.5f, 2.0f * kFrame);
}

TEST_F(AudioTest, PlayRestartsTheOwnClip) {
    AudioSource* s = MakeSource("Door", 1.0f);
    s->Play();
    StepSeconds(0.75f);
    // Played again with 0.25 s to go. Without a rewind the sound would end after that quarter
    // second, not after the full second checked below.
    s->Play();
    EXPECT_FLOAT_EQ(s->time, 0.0f);
    EXPECT_EQ(s->playCount, 2);
    EXPECT_NEAR(StepUntilSilent(*s, 2.0f), 1.0f, 1.5f * kFrame);
}

TEST_F(AudioTest, OneShotsOverlapAndCountAsPlaying) {
    AudioSource* s = MakeSource("Clicks");
    const AudioClipPtr shortClip = MakeClip("tick", 0.5f);
    const AudioClipPtr longClip = MakeClip("chime", 1.0f);
    // The longer clip starts first, so the order in which one-shots end differs from the order in
    // which they started.
    s->PlayOneShot(longClip);
    StepSeconds(0.25f);
    s->PlayOneShot(shortClip, 0.5f);
    s->PlayOneShot(shortClip);
    // oneShotCount counts the one-shots started, while oneShots holds those still sounding. They
    // agree here because none has ended yet.
    EXPECT_EQ(s->oneShotCount, 3);
    EXPECT_EQ(s->oneShots.size(), 3u);
    // The field playing is about the own clip; isPlaying() also answers true for one-shots.
    EXPECT_FALSE(s->playing) << "one-shots leave the own clip alone";
    EXPECT_TRUE(s->isPlaying());

    StepSeconds(0.6f);  // 0.85 s: the short ones have ended, the long one still sounds
    EXPECT_EQ(s->oneShots.size(), 1u);
    EXPECT_TRUE(s->isPlaying());
    // 0.25 + 0.6 + 0.2 = 1.05 s since the long clip began, just past its 1 s.
    StepSeconds(0.2f);  // 1.05 s
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, StopSilencesTheOwnClipAndEveryOneShot) {
    AudioSource* s = MakeSource("Music", 10.0f);
    // Looped, and with a 5 s one-shot on top, so within these few frames nothing can end by
    // running out; silence has to come from Stop.
    s->loop = true;
    s->Play();
    s->PlayOneShot(MakeClip("chime", 5.0f));
    StepFrames(3);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time, 0.0f);
    StepFrames(3);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, NothingPlaysWithoutAClip) {
    AudioSource* s = engine.CreateObject("Empty")->AddComponent<AudioSource>();
    s->Play();
    s->PlayOneShot(nullptr);
    EXPECT_FALSE(s->isPlaying());
    // A request without a clip is not counted as a play.
    EXPECT_EQ(s->playCount, 0);
    EXPECT_EQ(s->oneShotCount, 0);

    // A clip taken away while it plays leaves nothing sounding.
    AudioSource* t = MakeSource("Traffic", 5.0f);
    t->Play();
    t->clip = nullptr;
    // The loss of the clip is checked after a frame has run, not directly after the assignment.
    StepFrames(1);
    EXPECT_FALSE(t->isPlaying());
}

TEST_F(AudioTest, DisabledOrHiddenSourceFallsSilentAndStaysSo) {
    struct Case {
        const char* what;
        // Plain function pointers suffice because the lambdas capture nothing. Each gets both the
        // source and its parent and uses the one its case needs.
        void (*silence)(AudioSource&, GameObject& parent);
        void (*restore)(AudioSource&, GameObject& parent);
    };
    const Case cases[] = {
        {"component disabled", [](AudioSource& s, GameObject&) { s.SetEnabled(false); },
         [](AudioSource& s, GameObject&) { s.SetEnabled(true); }},
        {"object deactivated", [](AudioSource& s, GameObject&) { s.gameObject().SetActive(false); },
         [](AudioSource& s, GameObject&) { s.gameObject().SetActive(true); }},
        {"parent deactivated", [](AudioSource&, GameObject& p) { p.SetActive(false); },
         [](AudioSource&, GameObject& p) { p.SetActive(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* parent = engine.CreateObject("Carriage");
        auto* s = parent->AddChild("Speaker")->AddComponent<AudioSource>();
        s->clip = MakeClip("hum", 10.0f);
        s->loop = true;
        s->Play();
        s->PlayOneShot(MakeClip("chime", 5.0f));
        StepFrames(2);
        c.silence(*s, *parent);
        // No frame is stepped between silencing and this check: the effect has to be immediate,
        // for the looped clip and the one-shot alike.
        EXPECT_FALSE(s->isPlaying());
        // A silenced source also leaves the audio system's list.
        EXPECT_EQ(std::count(audio().sources().begin(), audio().sources().end(), s), 0);

        // While silent, nothing can be started on it.
        log.Clear();
        s->Play();
        // The log was cleared just before, so the warning has to come from this Play and not from
        // an earlier case.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Speaker' cannot play while it is disabled"));
        s->PlayOneShot(MakeClip("tick", 1.0f));
        EXPECT_FALSE(s->isPlaying());
        // Both counters still show the one start made before silencing; refused requests add
        // nothing.
        EXPECT_EQ(s->playCount, 1);
        EXPECT_EQ(s->oneShotCount, 1);
        StepFrames(2);
        EXPECT_FALSE(s->isPlaying());

        // Brought back, it does not resume by itself but plays again when asked.
        c.restore(*s, *parent);
        EXPECT_FALSE(s->isPlaying());
        // Exactly one entry: coming back must not register the source twice.
        EXPECT_EQ(std::count(audio().sources().begin(), audio().sources().end(), s), 1);
        s->Play();
        EXPECT_TRUE(s->isPlaying());
    }
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheSourceBecomesActive) {
    GameObject* go = engine.CreateObject("Ambience");
    // Switched off before the component is added, so the clip and playOnAwake are in place by the
    // time the source first becomes active.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = MakeClip("birds", 2.0f);
    s->playOnAwake = true;
    EXPECT_FALSE(s->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(StepUntilSilent(*s, 5.0f), 2.0f, 1.5f * kFrame);

    // Shown again, it sounds again.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    // A start caused by activation counts like a call to Play, once for each time the object was
    // shown.
    EXPECT_EQ(s->playCount, 2);
}

TEST_F(AudioTest, SourcesLeaveTheMixerWhenDestroyed) {
    // Run under the address sanitizer: the mixer must never touch a freed source.
    AudioSource* keep = MakeSource("Keep", 10.0f);
    keep->Play();
    AudioSource* byObject = MakeSource("ByObject", 10.0f);
    byObject->Play();
    AudioSource* byComponent = MakeSource("ByComponent", 10.0f);
    byComponent->Play();
    GameObject* parent = engine.CreateObject("Parent");
    // This source sits on a child, so destroying the parent has to reach it through the hierarchy.
    auto* byParent = parent->AddChild("Child")->AddComponent<AudioSource>();
    byParent->clip = MakeClip("c", 10.0f);
    byParent->Play();
    EXPECT_EQ(audio().sources().size(), 4u);

    engine.Destroy(&byObject->gameObject());
    engine.Destroy(byComponent);
    engine.Destroy(parent);
    // Destruction waits for the end of a frame; the frames after it make the mixer render without
    // the removed sources.
    StepFrames(3);
    EXPECT_EQ(audio().sources(), (std::vector<AudioSource*>{keep}));
    EXPECT_TRUE(keep->isPlaying());

    // A scene load takes every source of the old scene away.
    engine.LoadSceneNow("Next", {});
    // The old scene took keep with it, so from here on the list is inspected and the pointer is
    // left alone.
    StepFrames(3);
    EXPECT_TRUE(audio().sources().empty());
}

TEST_F(AudioTest, MixerCanBeReplacedAndRestored) {
    // Counts renders and leaves positions untouched. The audio system owns the mixer, so the count
    // is kept outside by reference and can be read after the mixer has been replaced.
    struct CountingMixer : Mixer {
        explicit CountingMixer(int& renders) : renders(renders) {}
        void Render(AudioSystem&, float) override { ++renders; }
        int& renders;
    };
    int renders = 0;
    // At 0.1 s the clip is short enough to end within the ten frames the headless mixer gets
    // later.
    AudioSource* s = MakeSource("Hum", 0.1f);
    s->Play();
    audio().SetMixer(std::make_unique<CountingMixer>(renders));
    StepFrames(20);
    EXPECT_EQ(renders, 20);
    EXPECT_TRUE(s->isPlaying()) << "this mixer does not advance positions";

    audio().SetMixer(nullptr);  // the headless one again
    StepFrames(10);
    // The replaced mixer gets no more calls, and the sound now runs out because positions advance
    // again.
    EXPECT_EQ(renders, 20);
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace cl
