#pragma once
// Stored values read back inside the range the game can use.
//
// The store is a file the player can reach: a hand-edited or damaged value ("LevelsUnlocked" 40 or
// -3, a negative "PlayerCash") must not take the game somewhere it has no content for. Such a
// value reads as the nearest valid one, is logged once as a warning that names the key, and the
// repaired value is stored in its place, so the next read finds it sound and logs nothing.

#include <cstdint>
#include <string_view>

#include "platform/prefs/PrefStore.h"

namespace cl::stored {

// The int under key, clamped to [lo, hi] (lo <= hi). An absent key is not damage: it reads as the
// value of [lo, hi] nearest 0 and stays absent (each caller has its own first-run rule).
[[nodiscard]] int32_t ReadInt(PrefStore& prefs, std::string_view key, int32_t lo, int32_t hi);

// Logs that the value stored under key lies outside [lo, hi] and what the game uses instead.
void LogDamaged(std::string_view key, int32_t value, int32_t lo, int32_t hi, int32_t readsAs);

}  // namespace cl::stored
