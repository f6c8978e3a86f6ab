// The running train's sounds on the shipped levels, as the game sets them up: rail joints that
// follow the speed, the squeal only while braking, the doors at a stop, and each environment's
// own ambience under the sound settings and the pause.

#include "train/TrainSounds.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/SoundManager.h"
#include "level_ui/ShippedLevel.h"
#include "platform/anim/Animator.h"
#include "platform/spline/SplineFollower.h"
#include "play/Controls.h"
#include "run/PrefKeys.h"
#include "support/GameScenes.h"
#include "train/TrainInputController.h"

namespace cl {
namespace {

using testing::ShippedLevel;

TrainSounds& Sounds(ShippedLevel& game) {
    TrainSounds* t = testing::FindInScene<TrainSounds>(game.engine().ActiveScene());
    EXPECT_NE(t, nullptr);
    return *t;
}

const SoundConfig* EntryOf(const AudioSource* source) {
    for (const SoundConfig& e : SoundManager::instance->_AudioSources) {
        if (e.m_AudioSource.Get() == source) {
            return &e;
        }
    }
    return nullptr;
}

// Joint knocks per second and per metre over `seconds` of running as the train is.
struct JointRate {
    double perSecond = 0.0;
    double perMetre = 0.0;
};
JointRate MeasureJoints(ShippedLevel& game, float seconds) {
    AudioSource& joints = *Sounds(game).joints;
    const int before = joints.oneShotCount;
    const glm::vec3 from = game.TrainPosition();
    game.Seconds(seconds);
    const double metres = glm::length(game.TrainPosition() - from);
    const int knocks = joints.oneShotCount - before;
    return {knocks / double(seconds), metres > 0.0 ? knocks / metres : 0.0};
}

TEST(TrainSounds, RailJointsClickAtARateThatFollowsTheSpeed) {
    ShippedLevel game(1);
    game.StartDriving();
    EXPECT_EQ(MeasureJoints(game, 2.0f).perSecond, 0.0) << "standing still: no joints";

    ASSERT_TRUE(play::SetSpeed(game.engine(), 5.0f));
    game.Seconds(4.0f);  // up to speed
    const JointRate slow = MeasureJoints(game, 3.0f);
    ASSERT_TRUE(play::SetSpeed(game.engine(), 15.0f));
    game.Seconds(4.0f);
    const JointRate fast = MeasureJoints(game, 3.0f);

    // Two bogies of two axles each knock once per rail length: the count per metre is the
    // track's, whatever the speed, so the count per second grows with it.
    const double perMetre = 4.0 / TrainSounds::kRailLength;
    EXPECT_NEAR(slow.perMetre, perMetre, perMetre * 0.25);
    EXPECT_NEAR(fast.perMetre, perMetre, perMetre * 0.25);
    EXPECT_GT(slow.perSecond, 0.5);
    EXPECT_GT(fast.perSecond, slow.perSecond * 2.0);
    // Faster knocks are louder.
    const auto& shots = Sounds(game).joints->oneShots;
    ASSERT_FALSE(shots.empty());
    EXPECT_GT(shots.back().volumeScale, 0.9f);
}

TEST(TrainSounds, TheSquealSoundsOnlyWhileBrakingAndFadesWithTheSpeed) {
    ShippedLevel game(1);
    game.StartDriving();
    TrainSounds& sounds = Sounds(game);
    const SoundConfig* entry = EntryOf(sounds.squeal.Get());
    ASSERT_NE(entry, nullptr) << "the squeal is one of the sound manager's effects";
    ASSERT_TRUE(sounds.squeal->isPlaying());

    ASSERT_TRUE(play::SetSpeed(game.engine(), 15.0f));
    float loudestCruising = 0.0f;
    for (int i = 0; i < 8 * 60; ++i) {
        game.Frames(1);
        loudestCruising = std::max(loudestCruising, sounds.squealLevel());
    }
    EXPECT_EQ(loudestCruising, 0.0f) << "speeding up and cruising do not squeal";
    EXPECT_EQ(sounds.squeal->volume, 0.0f);

    // The BRAKE control.
    ASSERT_TRUE(play::SetBrake(game.engine(), true));
    game.Seconds(0.4f);
    EXPECT_GT(sounds.squealLevel(), 0.9f);
    EXPECT_FLOAT_EQ(sounds.squeal->volume, entry->maxVolume * sounds.squealLevel());
    // It fades as the train slows and is gone once it stands.
    for (int i = 0; i < 10 * 60 && game.leader()->isPlaying(); ++i) {
        game.Frames(1);
    }
    ASSERT_FALSE(game.leader()->isPlaying()) << "the brake stopped the train";
    game.Seconds(0.5f);
    EXPECT_EQ(sounds.squealLevel(), 0.0f);
    ASSERT_TRUE(play::SetBrake(game.engine(), false));

    // Letting the speed down to 0, as when stopping at a stop, squeals too.
    ASSERT_TRUE(play::SetSpeed(game.engine(), 15.0f));
    game.Seconds(7.0f);
    EXPECT_EQ(sounds.squealLevel(), 0.0f);
    ASSERT_TRUE(play::SetSpeed(game.engine(), 0.0f));
    game.Seconds(0.5f);
    EXPECT_GT(sounds.squealLevel(), 0.5f);
}

TEST(TrainSounds, DoorsChimeAndMoveWhenTheyOpenAndClose) {
    ShippedLevel game(1);
    game.StartDriving();
    TrainSounds& sounds = Sounds(game);
    const Animator& doors = *sounds.drive->m_Animator;
    AudioSource& source = *sounds.doors;
    ASSERT_EQ(source.oneShotCount, 0);
    ASSERT_TRUE(game.DriveUntil({}, [&] { return doors.GetBool("ShouldOpen"); }));
    game.Frames(1);
    ASSERT_EQ(source.oneShotCount, 2) << "opening: the chime and the doors' motion";
    ASSERT_EQ(source.oneShots.size(), 2u);
    EXPECT_EQ(source.oneShots[0].clip->name, "chime");
    EXPECT_EQ(source.oneShots[1].clip->name, "dooropen");

    ASSERT_TRUE(game.DriveUntil({}, [&] { return !doors.GetBool("ShouldOpen"); }));
    game.Frames(1);
    ASSERT_EQ(source.oneShotCount, 4);
    EXPECT_EQ(source.oneShots.back().clip->name, "doorclose");
}

TEST(TrainSounds, EachEnvironmentHasItsOwnAmbienceUnderTheSoundSettings) {
    struct Case {
        int level;
        const char* clip;
    };
    for (const Case c : {Case{1, "city"}, Case{5, "sea"}, Case{9, "birds"}}) {
        SCOPED_TRACE(c.clip);
        ShippedLevel game(
            {c.level, true, {}, [](PrefStore& p) { p.SetFloat(PrefKeys::SoundVolume, 0.5f); }});
        game.StartDriving();
        int sounding = 0;
        for (const SoundConfig& e : SoundManager::instance->_AudioSources) {
            const AudioSource* s = e.m_AudioSource.Get();
            const std::string& name = s->clip->name;
            if (name != "city" && name != "sea" && name != "birds") {
                continue;
            }
            ASSERT_TRUE(s->isPlaying()) << name;
            if (name == c.clip) {
                ++sounding;
                EXPECT_EQ(e.level, 1.0f);
                EXPECT_FLOAT_EQ(s->volume, 0.5f * e.maxVolume) << "the stored sound volume";
            } else {
                EXPECT_EQ(s->volume, 0.0f) << name << " belongs to another environment";
            }
        }
        EXPECT_EQ(sounding, 1);

        // The pause mutes it with every other effect, and gives it back.
        const auto ambience = [&] {
            for (const SoundConfig& e : SoundManager::instance->_AudioSources) {
                if (e.m_AudioSource->clip->name == c.clip) {
                    return e.m_AudioSource.Get();
                }
            }
            return static_cast<AudioSource*>(nullptr);
        }();
        ASSERT_NE(ambience, nullptr);
        EXPECT_FALSE(ambience->mute);
        ASSERT_TRUE(game.Click("PauseButton"));
        game.Frames(2);
        EXPECT_TRUE(ambience->mute);
        EXPECT_TRUE(Sounds(game).joints->mute);
        ASSERT_TRUE(game.Click("ResumeButton"));
        game.Frames(2);
        EXPECT_FALSE(ambience->mute);
    }
}

TEST(TrainSounds, TheLevelCompleteScreenSilencesThemWithTheOtherEffects) {
    ShippedLevel game(1);
    ASSERT_TRUE(game.DriveUntil({.nextLevel = false},
                                [&] { return game.Showing(ScreenName::LevelCompleteScreen); }));
    game.Frames(2);
    const TrainSounds& sounds = Sounds(game);
    for (const SoundConfig& e : SoundManager::instance->_AudioSources) {
        const AudioSource* s = e.m_AudioSource.Get();
        if (s == SoundManager::instance->SoundAudioSource.Get()) {
            EXPECT_FALSE(s->mute) << "the level-complete sound plays";
            continue;
        }
        EXPECT_TRUE(s->mute) << s->clip->name;
    }
    EXPECT_EQ(sounds.squealLevel(), 0.0f);
}

}  // namespace
}  // namespace cl
