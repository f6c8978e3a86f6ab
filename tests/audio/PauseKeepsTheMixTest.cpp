// A pause, or an offer's pause, gives back the sound as it was: the traffic of a place without
// traffic stays silent, the traffic of a city comes back, and no volume moves.

#include <gtest/gtest.h>

#include <vector>

#include "audio/SoundManager.h"
#include "level_ui/ShippedLevel.h"

namespace cl {
namespace {

using testing::ShippedLevel;

// The mute and volume at the same index belong to the same source. The comparison is exact, so
// even a tiny change in a volume counts as a difference.
struct Mix {
    std::vector<bool> mutes;
    std::vector<float> volumes;
    bool operator==(const Mix&) const = default;
};

// Lists the effect sources first and then the music, so two snapshots of the same game line up. It
// needs a live SoundManager, which the test asserts before the first call.
Mix Read() {
    Mix m;
    SoundManager* sound = SoundManager::instance.Get();
    for (const auto* list : {&sound->_AudioSources, &sound->_MusicAudioSources}) {
        for (const SoundConfig& entry : *list) {
            m.mutes.push_back(entry.m_AudioSource->mute);
            m.volumes.push_back(entry.m_AudioSource->volume);
        }
    }
    return m;
}

// Each function must leave the game running again, as the second snapshot is taken as soon as it
// returns.
struct PauseCase {
    const char* name;
    void (*pauseAndResume)(ShippedLevel&);
};

const PauseCase kPauses[] = {
    {"the pause button, then resume",
     [](ShippedLevel& g) {
         g.Click("PauseButton");
         g.Frames(2);
         // Proves that the pause really touched the sound; without it, a button that did nothing
         // would pass the comparison.
         EXPECT_TRUE(SoundManager::instance->TrafficAmbiance->mute) << "muted for the pause";
         g.Click("ResumeButton");
         g.Frames(2);
     }},
    {"the time offer, then a watched video",
     [](ShippedLevel& g) {
         g.RunOutIn(1.0f);
         g.Seconds(2.0f);
         EXPECT_TRUE(g.Showing(ScreenName::TimeRewardedVideoScreen));
         g.Click("WatchTimeVideoButton");
         g.Seconds(Ads(g.engine()).script.videoSeconds + 0.5f);
         EXPECT_FALSE(g.ui()->isPausePressed());
     }},
};

// Every pause runs on both places, four games in all, each freshly loaded so that no mute is left
// over from the one before. Level 1 has audible traffic and level 9 has it muted, so a resume that
// simply unmuted everything would fail on level 9.
TEST(PauseKeepsTheMix, MutesAndVolumesComeBackAsTheyWere) {
    struct Place {
        int level;
        bool traffic;
    };
    for (Place place : {Place{1, true}, Place{9, false}}) {
        for (const PauseCase& c : kPauses) {
            SCOPED_TRACE(std::string(c.name) + " on level " + std::to_string(place.level));
            ShippedLevel game(place.level);
            game.StartDriving();
            game.Frames(2);
            ASSERT_NE(SoundManager::instance.Get(), nullptr);
            EXPECT_EQ(SoundManager::instance->TrafficAmbiance->mute, !place.traffic);
            const Mix before = Read();
            c.pauseAndResume(game);
            EXPECT_TRUE(Read() == before);
            EXPECT_EQ(SoundManager::instance->TrafficAmbiance->mute, !place.traffic);
        }
    }
}

}  // namespace
}  // namespace cl
