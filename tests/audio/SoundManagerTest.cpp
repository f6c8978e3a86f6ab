#include "support/GameScenes.h"

namespace cl {
namespace {

using testing::LevelScene;
using testing::LevelSceneSpec;
using testing::MenuSound;
using Sound = testing::LevelSceneTest;

// The effects are in the order sound, brake, engine, traffic, the same order that EffectMutes
// uses.
struct Volumes {
    float effects[4];
    float music;
};

Volumes VolumesOf(const LevelScene& s) {
    return {{s.soundSource->volume, s.brakeSource->volume, s.engineSource->volume,
             s.trafficSource->volume},
            s.musicSource->volume};
}

// The arguments are the stored volumes, and each source plays its own maximum times that. With
// effects at 0.5 the four sources are expected at 0.5, 0.4, 0.35 and 0.25; with music at 0.25 its
// source is expected at 0.0875.
void ExpectVolumes(const LevelScene& s, float effects, float music) {
    const Volumes v = VolumesOf(s);
    const float maxVolume[4] = {1.0f, 0.8f, 0.7f, 0.5f};  // as the level scene sets them
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v.effects[i], effects * maxVolume[i]) << "effect source " << i;
    }
    EXPECT_FLOAT_EQ(v.music, music * 0.35f);
}

std::vector<bool> EffectMutes(const LevelScene& s) {
    return {s.soundSource->mute, s.brakeSource->mute, s.engineSource->mute, s.trafficSource->mute};
}

// Nothing is stored beforehand, so both values of 1 read back here were written by loading the
// level.
TEST_F(Sound, AFirstRunStoresFullVolumesAndAppliesThem) {
    LevelScene& s = LoadLevel();
    EXPECT_EQ(SoundManager::instance, s.sound.Get());
    EXPECT_FLOAT_EQ(prefs().GetFloat("SoundVolume"), 1.0f);
    EXPECT_FLOAT_EQ(prefs().GetFloat("MusicVolume"), 1.0f);
    ExpectVolumes(s, 1.0f, 1.0f);
    // The volume sliders are on the main menu's settings screen.
    const MenuSound menu = LoadMainMenuSound();
    EXPECT_FLOAT_EQ(menu.soundsSlider->value(), 1.0f);
    EXPECT_FLOAT_EQ(menu.musicSlider->value(), 1.0f);
}

TEST_F(Sound, StoredVolumesAreAppliedToSourcesAndSliders) {
    // Both values must be stored before the level loads, since that is when they are applied.
    prefs().SetFloat("SoundVolume", 0.5f);
    prefs().SetFloat("MusicVolume", 0.25f);
    LevelScene& s = LoadLevel();
    ExpectVolumes(s, 0.5f, 0.25f);
    const MenuSound menu = LoadMainMenuSound();
    EXPECT_FLOAT_EQ(menu.soundsSlider->value(), 0.5f);
    EXPECT_FLOAT_EQ(menu.musicSlider->value(), 0.25f);
}

TEST_F(Sound, ASourceLevelScalesTheStoredVolumeAndOutlivesVolumeChanges) {
    prefs().SetFloat("SoundVolume", 0.5f);
    LevelScene& s = LoadLevel();
    const float musicBefore = s.musicSource->volume;
    s.sound->SetSourceLevel(s.trafficSource.Get(), 0.5f);
    EXPECT_FLOAT_EQ(s.trafficSource->volume, 0.5f * 0.5f * 0.5f);
    // The settings move the level's source with the others and keep its level.
    s.sound->TurnOnSounds();
    EXPECT_FLOAT_EQ(s.trafficSource->volume, 1.0f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(s.engineSource->volume, 0.7f) << "other sources keep level 1";
    // Levels are clamped, and a source the manager does not list is left alone.
    s.sound->SetSourceLevel(s.trafficSource.Get(), 3.0f);
    EXPECT_FLOAT_EQ(s.trafficSource->volume, 0.5f);
    s.sound->SetSourceLevel(s.musicSource.Get(), 0.0f);
    EXPECT_FLOAT_EQ(s.musicSource->volume, musicBefore);
    s.sound->SetSourceLevel(nullptr, 0.0f);
}

TEST_F(Sound, TurningSoundsOffStoresZeroWithoutMuting) {
    LevelScene& s = LoadLevel();
    s.sound->TurnOffSounds();
    EXPECT_FLOAT_EQ(prefs().GetFloat("SoundVolume"), 0.0f);
    ExpectVolumes(s, 0.0f, 1.0f);
    // The sources are silent because their volume is 0, not because they are muted, so a later
    // unmute cannot bring the sound back.
    EXPECT_EQ(EffectMutes(s), std::vector<bool>(4, false));

    s.sound->TurnOffMusic();
    ExpectVolumes(s, 0.0f, 0.0f);
    EXPECT_FALSE(s.musicSource->mute);
    s.sound->TurnOnSounds();
    s.sound->TurnOnMusic();
    EXPECT_FLOAT_EQ(prefs().GetFloat("SoundVolume"), 1.0f);
    EXPECT_FLOAT_EQ(prefs().GetFloat("MusicVolume"), 1.0f);
    ExpectVolumes(s, 1.0f, 1.0f);

    // Where the sliders are, turning the sound off moves its slider.
    const MenuSound menu = LoadMainMenuSound();
    menu.sound->TurnOffSounds();
    EXPECT_FLOAT_EQ(menu.soundsSlider->value(), 0.0f);
    EXPECT_FLOAT_EQ(prefs().GetFloat("SoundVolume"), 0.0f);
}

TEST_F(Sound, TheSlidersDriveTheVolumes) {
    // The settings sliders of the main menu store the volumes the level then plays at.
    const MenuSound menu = LoadMainMenuSound();
    // The handlers take no value and read the slider themselves, so it has to be moved before they
    // are called.
    menu.soundsSlider->SetValue(0.4f);
    menu.sound->OnSoundValueChanged();
    menu.musicSlider->SetValue(0.6f);
    menu.sound->OnMusicValueChanged();
    EXPECT_FLOAT_EQ(prefs().GetFloat("SoundVolume"), 0.4f);
    EXPECT_FLOAT_EQ(prefs().GetFloat("MusicVolume"), 0.6f);
    LevelScene& s = LoadLevel();
    ExpectVolumes(s, 0.4f, 0.6f);
}

TEST_F(Sound, MissingSlidersAndSourcesAreSkipped) {
    LevelSceneSpec spec;
    spec.extend = [](LevelScene& s) {
        s.sound->SoundsSlider.Reset();
        s.sound->MusicSlider.Reset();
        // An entry without a source in each list makes the loops for volumes and for mutes pass
        // over a null one.
        s.sound->_AudioSources.push_back({nullptr, 1.0f});
        s.sound->_MusicAudioSources.push_back({nullptr, 1.0f});
    };
    LevelScene& s = LoadLevel(spec);
    ExpectVolumes(s, 1.0f, 1.0f);
    s.sound->TurnOffSounds();  // no slider: the button still switches the sound off
    EXPECT_FLOAT_EQ(prefs().GetFloat("SoundVolume"), 0.0f);
    ExpectVolumes(s, 0.0f, 1.0f);
    s.sound->MuteSounds(true);
    s.sound->MuteMusicSounds(true);
    EXPECT_TRUE(s.musicSource->mute);
}

TEST_F(Sound, TheLevelEndSoundsMuteAsEachScreenNeeds) {
    LevelScene& s = LoadLevel();
    s.sound->SetLevelCompleteSound();
    // Every effect but the sound source is muted, because that source has to play the clip itself.
    EXPECT_EQ(EffectMutes(s), (std::vector<bool>{false, true, true, true}));
    EXPECT_TRUE(s.musicSource->mute);
    EXPECT_EQ(s.soundSource->oneShots.back().clip, s.sound->LevelCompleteClip);
    const std::string line = "More no: " + s.sound->LevelCompleteClip->name;
    EXPECT_TRUE(log.Contains(line));

    LevelScene& again = LoadLevel();
    // Muted beforehand to show that the fail sound leaves the effects as they are: the brake stays
    // muted and the other three stay audible. Only the music is silenced.
    again.brakeSource->mute = true;
    again.sound->SetLevelFailSound();
    EXPECT_EQ(EffectMutes(again), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(again.musicSource->mute);
    EXPECT_EQ(again.soundSource->oneShots.back().clip, again.sound->LevelFailClip);

    again.sound->SetTimesUpSound();
    EXPECT_EQ(again.soundSource->oneShots.back().clip, again.sound->TimesUpClip);
    // The three end sounds played in this test, one on the first level and two on the second, add
    // up to three such lines.
    EXPECT_EQ(log.Count(line), 3);
}

// The given source takes the flag and the other effect sources take its opposite. With true the
// brake is muted and the other three are audible; with false it would be the others that fall
// silent.
TEST_F(Sound, MuteSoundSilencesEveryOtherEffectSource) {
    LevelScene& s = LoadLevel();
    s.sound->MuteSound(s.brakeSource.Get(), true);
    EXPECT_EQ(EffectMutes(s), (std::vector<bool>{false, true, false, false}));
    // A source that is in no entry: every listed source takes the opposite.
    s.sound->MuteSound(s.musicSource.Get(), false);
    EXPECT_EQ(EffectMutes(s), std::vector<bool>(4, true));
    EXPECT_FALSE(s.musicSource->mute);
}

TEST_F(Sound, PauseAndResumeMuteAndUnmuteEveryEffectIncludingTheTraffic) {
    LevelScene& s = LoadLevel();
    s.ui->Pause();
    EXPECT_EQ(EffectMutes(s), std::vector<bool>(4, true));
    // The music keeps playing through a pause; only the effect list is muted.
    EXPECT_FALSE(s.musicSource->mute);
    s.ui->Resume();
    EXPECT_EQ(EffectMutes(s), std::vector<bool>(4, false));
}

// The caller asks for the hiss on every frame, so the manager has to ignore the request while the
// last hiss is still sounding.
TEST_F(Sound, TheBrakeHissRepeatsBackToBackOnlyWhenEnabled) {
    {
        LevelSceneSpec spec;
        spec.isPressureBrake = false;
        LevelScene& s = LoadLevel(spec);
        for (int frame = 0; frame < 60; ++frame) {
            s.sound->SetHandBrakeSound();
            StepFrames(1);
        }
        EXPECT_EQ(s.brakeSource->oneShotCount, 0);
    }
    LevelScene& s = LoadLevel();
    // Braking for 2.2 clip lengths: it starts again as soon as the last one ends.
    const int frames = int(2.2f * s.sound->PressureBrakeClip->length * 60.0f);
    for (int frame = 0; frame < frames; ++frame) {
        s.sound->SetHandBrakeSound();
        // oneShots holds only the clips still sounding, while oneShotCount counts all that were
        // started.
        EXPECT_LE(s.brakeSource->oneShots.size(), 1u) << "never two at once";
        StepFrames(1);
    }
    EXPECT_EQ(s.brakeSource->oneShotCount, 3);
    EXPECT_EQ(s.brakeSource->oneShots.front().clip, s.sound->PressureBrakeClip);
}

// With true the pitch is set to the given value. With false that value is ignored and the pitch
// drops by 0.01 a call: 0.035, 0.025, 0.015, 0.005, -0.005. There it stays, because a pitch at or
// below zero is not lowered further.
TEST_F(Sound, TheEnginePitchFollowsTheTrainAndEasesOffStepByStep) {
    LevelScene& s = LoadLevel();
    s.sound->PlayTrainEngineSound(true, 0.035f);
    EXPECT_FLOAT_EQ(s.engineSource->pitch, 0.035f);
    EXPECT_TRUE(s.engineSource->isPlaying());
    EXPECT_EQ(s.engineSource->playCount, 1);

    s.sound->PlayTrainEngineSound(false, 0.9f);
    EXPECT_NEAR(s.engineSource->pitch, 0.025f, 1e-6f);
    s.sound->PlayTrainEngineSound(false, 0.9f);
    s.sound->PlayTrainEngineSound(false, 0.9f);
    s.sound->PlayTrainEngineSound(false, 0.9f);
    const float belowZero = s.engineSource->pitch;
    EXPECT_LT(belowZero, 0.0f);
    EXPECT_GT(belowZero, -0.01f);
    s.sound->PlayTrainEngineSound(false, 0.9f);
    EXPECT_FLOAT_EQ(s.engineSource->pitch, belowZero) << "stays once at or below zero";
    EXPECT_EQ(s.engineSource->playCount, 1) << "kept playing, never restarted";
}

TEST_F(Sound, PlaySoundStartsOrStopsASource) {
    LevelScene& s = LoadLevel();
    s.sound->PlaySound(s.trafficSource.Get(), true);
    // Starting a source that is already playing must not restart it, so playCount stays at 1.
    s.sound->PlaySound(s.trafficSource.Get(), true);
    EXPECT_EQ(s.trafficSource->playCount, 1);
    s.sound->PlaySound(s.trafficSource.Get(), false);
    EXPECT_FALSE(s.trafficSource->isPlaying());
    // A missing source or a missing clip is skipped without effect.
    s.sound->PlaySound(nullptr, true);
    s.sound->playOneShot(s.trafficSource.Get(), nullptr);
    EXPECT_EQ(s.trafficSource->oneShotCount, 0);
}

TEST_F(Sound, ANewerSoundManagerReplacesTheOlderOne) {
    LevelScene& s = LoadLevel();
    // Taken before the second manager exists. The instance changes over at once, but the older
    // object is only gone after the next frame, when this reference turns empty.
    Ref<GameObject> older = &s.sound->gameObject();
    auto* newer = engine.CreateObject("SecondSound")->AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::instance, newer);
    StepFrames(1);
    EXPECT_FALSE(older);
}

}  // namespace
}  // namespace cl
