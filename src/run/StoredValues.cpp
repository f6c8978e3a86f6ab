/*
 * Clamps stored integers to a usable range and writes repairs back.
 */
#include "run/StoredValues.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace cl::stored {

int32_t ReadInt(PrefStore& prefs, std::string_view key, int32_t lo, int32_t hi) {
    const int32_t value = prefs.GetInt(key);
    const int32_t sound = std::clamp(value, lo, hi);
    // The key test separates damage from absence: with a range of 1 to 10, a stored 40 becomes 10,
    // while an absent key yields 1 and writes nothing.
    if (sound != value && prefs.HasKey(key)) {
        LogDamaged(key, value, lo, hi, sound);
        prefs.SetInt(key, sound);
    }
    return sound;
}

void LogDamaged(std::string_view key, int32_t value, int32_t lo, int32_t hi, int32_t readsAs) {
    Log::Warning("Stored \"", key, "\" is damaged: ", value, " is outside ", lo, "..", hi,
                 "; it reads as ", readsAs);
}

}  // namespace cl::stored
