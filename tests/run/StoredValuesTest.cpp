/*
 * Checks stored::ReadInt, which reads a stored number against a range. A value outside it reads as
 * the nearer bound, is logged and is overwritten with that bound, while an absent key reads as the
 * lower bound and stays absent.
 */
#include "run/StoredValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "platform/prefs/PrefStore.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

class StoredValuesTest : public testing::EngineTest {
protected:
    PrefStore& prefs() { return engine.System<PrefStore>(); }
};

TEST_F(StoredValuesTest, OutOfRangeReadsAsTheNearestValueIsLoggedOnceAndRepaired) {
    const struct {
        std::optional<int32_t> stored;
        int32_t lo, hi;
        int32_t reads;
        bool damaged;
    } cases[] = {
        {std::nullopt, 1, 12, 1, false},  // absent is a first run, not damage
        {std::nullopt, 0, INT32_MAX, 0, false},
        {7, 1, 12, 7, false},
        {1, 1, 12, 1, false},
        {12, 1, 12, 12, false},
        {0, 1, 12, 1, true},
        {-3, 1, 12, 1, true},
        {13, 1, 12, 12, true},
        {INT_MIN, 1, 12, 1, true},
        {INT_MAX, 1, 12, 12, true},
        {-300, 0, INT32_MAX, 0, true},
    };
    for (const auto& c : cases) {
        // Each stored value gives its own key, so no case sees another's repair. The two absent
        // cases share one key, which works because reading it stores nothing.
        const std::string key = "Key" + (c.stored ? std::to_string(*c.stored) : "Absent");
        SCOPED_TRACE(key);
        if (c.stored) {
            prefs().SetInt(key, *c.stored);
        }
        log.Clear();
        EXPECT_EQ(stored::ReadInt(prefs(), key, c.lo, c.hi), c.reads);
        // The second read must find the repair: 13 in the range 1 to 12 was replaced by 12, so
        // this read is in range and logs nothing more.
        EXPECT_EQ(stored::ReadInt(prefs(), key, c.lo, c.hi), c.reads);
        EXPECT_EQ(log.Count("\"" + key + "\" is damaged"), c.damaged ? 1 : 0);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
        EXPECT_EQ(prefs().HasKey(key), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(prefs().GetInt(key), c.reads) << "the sound value is stored in its place";
        }
    }
}

}  // namespace
}  // namespace cl
