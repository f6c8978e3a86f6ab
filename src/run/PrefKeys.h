#pragma once
// Every key the game keeps in the preference store, in one place.
//
// Keys are case-sensitive: PlayerCash (the trains' cash) and playerCash (the bicycle screen's
// cash) are two different counters. Numbered keys are a prefix followed directly by the number
// in plain decimal ("Vehicle" + 3 is "Vehicle3"). Int flags use 1 for yes; an absent key reads 0.

#include <cstdint>
#include <string>
#include <string_view>

namespace cl::PrefKeys {

// --- Progress and cash (ints) -------------------------------------------------------------------
inline constexpr std::string_view LevelsUnlocked = "LevelsUnlocked";  // levels 1..value are open
inline constexpr std::string_view PlayerCash = "PlayerCash";
inline constexpr std::string_view UnlockVehicles = "UnlockVehicles";  // 1: every train owned
inline constexpr std::string_view currentVehicle = "currentVehicle";  // train last started with
inline constexpr std::string_view RateUs = "RateUs";  // present: rating link followed
inline constexpr std::string_view ShouldShowAd = "ShouldShowAd";
inline constexpr std::string_view hasOpenWorldMode = "hasOpenWorldMode";
inline constexpr std::string_view UserConsent = "UserConsent";  // 1: consent screen accepted

// --- Settings (floats, 0 to 1) ------------------------------------------------------------------
inline constexpr std::string_view SoundVolume = "SoundVolume";
inline constexpr std::string_view MusicVolume = "MusicVolume";

// --- Bicycle selection screen (ints) ------------------------------------------------------------
inline constexpr std::string_view currentPlayer = "currentPlayer";  // bicycle last started with
inline constexpr std::string_view playerCash = "playerCash";
inline constexpr std::string_view sound = "sound";  // non-zero mutes the screen's sound
inline constexpr std::string_view music = "music";  // non-zero mutes the screen's music

// --- Numbered keys (ints) -----------------------------------------------------------------------
inline constexpr std::string_view VehiclePrefix = "Vehicle";           // + 0-based train index
inline constexpr std::string_view LevelTimePrefix = "levelTimeValue";  // + 1-based level number
inline constexpr std::string_view UnlockBikePrefix = "unlockBike";     // + 0-based bicycle index

[[nodiscard]] inline std::string NumberedKey(std::string_view prefix, int32_t number) {
    std::string key(prefix);
    key += std::to_string(number);
    return key;
}
// 1 = train i is owned.
[[nodiscard]] inline std::string VehicleKey(int32_t i) {
    return NumberedKey(VehiclePrefix, i);
}
// The best whole seconds at which level n reached an end screen.
[[nodiscard]] inline std::string LevelTimeKey(int32_t n) {
    return NumberedKey(LevelTimePrefix, n);
}
// 1 = bicycle i is owned.
[[nodiscard]] inline std::string UnlockBikeKey(int32_t i) {
    return NumberedKey(UnlockBikePrefix, i);
}

}  // namespace cl::PrefKeys
