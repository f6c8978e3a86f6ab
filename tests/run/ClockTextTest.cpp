#include "run/ClockText.h"

#include <gtest/gtest.h>

#include <climits>

namespace cl {
namespace {

TEST(ClockTextTest, MinutesAndTwoDigitsOfSecondsStoppingAtZero) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},       {5, "0:05"},
        {59, "0:59"},      {60, "1:00"},
        {65, "1:05"},      {75, "1:15"},
        {246, "4:06"},     {600, "10:00"},
        {-1, "0:00"},                                 // a countdown past zero stops there
        {INT_MIN, "0:00"}, {INT_MAX, "35791394:07"},  // a damaged stored time still reads as a time
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
    }
}

}  // namespace
}  // namespace cl
