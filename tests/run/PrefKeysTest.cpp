/*
 * Pins the names under which values are stored, the numbered ones by their exact text and all
 * listed ones by being different. A changed name would cut the game off from values saved under
 * the old one, and two equal names would make two values overwrite each other.
 */
#include "run/PrefKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace cl {
namespace {

TEST(PrefKeys, NumberedKeysAppendThePlainDecimalNumber) {
    struct Case {
        std::string key, expected;
    };
    // The two-digit cases show that the number is written in full and without padding, so 10 gives
    // "Vehicle10".
    const Case cases[] = {
        {PrefKeys::VehicleKey(0), "Vehicle0"},
        {PrefKeys::VehicleKey(3), "Vehicle3"},
        {PrefKeys::VehicleKey(10), "Vehicle10"},
        {PrefKeys::LevelTimeKey(1), "levelTimeValue1"},
        {PrefKeys::LevelTimeKey(12), "levelTimeValue12"},
        {PrefKeys::UnlockBikeKey(0), "unlockBike0"},
        {PrefKeys::UnlockBikeKey(7), "unlockBike7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key, c.expected);
    }
}

TEST(PrefKeys, EveryKeyIsDistinct) {
    const std::string_view keys[] = {
        PrefKeys::LevelsUnlocked,
        PrefKeys::PlayerCash,
        PrefKeys::UnlockVehicles,
        PrefKeys::currentVehicle,
        PrefKeys::RateUs,
        PrefKeys::ShouldShowAd,
        PrefKeys::hasOpenWorldMode,
        PrefKeys::UserConsent,
        PrefKeys::SoundVolume,
        PrefKeys::MusicVolume,
        PrefKeys::currentPlayer,
        PrefKeys::playerCash,
        PrefKeys::sound,
        PrefKeys::music,
        PrefKeys::VehiclePrefix,
        PrefKeys::LevelTimePrefix,
        PrefKeys::UnlockBikePrefix,
    };
    // A set drops repeats: of the 17 names listed, one duplicate would leave 16 and fail the
    // comparison.
    const std::set<std::string_view> unique(std::begin(keys), std::end(keys));
    EXPECT_EQ(unique.size(), std::size(keys));
    // The two cash counters differ only in case and must stay apart.
    EXPECT_NE(PrefKeys::PlayerCash, PrefKeys::playerCash);
}

}  // namespace
}  // namespace cl
