#include "run/ClockText.h"

#include <gtest/gtest.h>

namespace cl {
namespace {

TEST(ClockTextTest, WholeMinutesAndSecondsWithoutLeadingZerosTruncated) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0.0f, "0:0"},   {0.99f, "0:0"},  {59.9f, "0:59"},  {60.0f, "1:0"}, {65.0f, "1:5"},
        {75.0f, "1:15"}, {75.7f, "1:15"}, {600.0f, "10:0"}, {-0.5f, "0:0"},  // a countdown just
                                                                             // past zero still
                                                                             // reads zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
    }
}

}  // namespace
}  // namespace cl
