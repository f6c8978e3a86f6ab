#pragma once
// Keys of each level's best result, kept beside the keys in PrefKeys.h. Written when a level is
// completed before its allowed time is up; read by the level cards.
//
//   "levelBestStars" + N   int 0..3: the most stars level N has been completed with
//   "levelBestTime" + N    int: the fewest whole seconds level N has been completed in
// Both are absent until level N is first completed in time. ("levelTimeValue" + N is another
// record: the best time at which the level reached any end screen, a lost one included.)

#include <cstdint>
#include <string>
#include <string_view>

#include "run/PrefKeys.h"

namespace cl::PrefKeys {

inline constexpr std::string_view LevelBestStarsPrefix = "levelBestStars";  // + level number
inline constexpr std::string_view LevelBestTimePrefix = "levelBestTime";    // + level number

[[nodiscard]] inline std::string LevelBestStarsKey(int32_t n) {
    return NumberedKey(LevelBestStarsPrefix, n);
}
[[nodiscard]] inline std::string LevelBestTimeKey(int32_t n) {
    return NumberedKey(LevelBestTimePrefix, n);
}

}  // namespace cl::PrefKeys
