// Random: repeatable from a seed, results inside their ranges.

#include <set>

#include "support/EngineFixture.h"

namespace cl {
namespace {

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    Random a(42), b(42), c(43);
    std::vector<int> fromA, fromB, fromC;
    for (int i = 0; i < 32; ++i) {
        fromA.push_back(a.Range(0, 1000));
        fromB.push_back(b.Range(0, 1000));
        fromC.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // a has already drawn 32 numbers here, so the check below passes only if Seed drops the old
    // position as well as the old value.
    a.Seed(42);
    EXPECT_EQ(a.Range(0, 1000), fromA[0]) << "reseeding starts the sequence again";

    EngineConfig config;
    config.randomSeed = 42;
    Engine engine(config);
    // Being the first draw, this also requires that building the engine took no number from its
    // own source.
    EXPECT_EQ(engine.random().Range(0, 1000), fromA[0]) << "the engine's source uses its seed";
}

struct IntRange {
    int min, maxExclusive;
    std::set<int> possible;
};

TEST(RandomTest, WholeNumbersStayInRangeAndReachEveryValue) {
    const IntRange cases[] = {
        {0, 3, {0, 1, 2}}, {-2, 2, {-2, -1, 0, 1}}, {7, 8, {7}}, {5, 5, {5}},
        {5, 2, {5}},  // empty range: the minimum
    };
    Random random(7);
    for (const IntRange& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.maxExclusive);
        std::set<int> seen;
        // The widest case has four values, so 200 draws would miss a given one with a chance of
        // about 0.75^200. The fixed seed makes the outcome repeatable.
        for (int i = 0; i < 200; ++i) {
            seen.insert(random.Range(c.min, c.maxExclusive));
        }
        // Comparing whole sets catches both a stray value and one that was never drawn.
        EXPECT_EQ(seen, c.possible);
    }
}

struct FloatRange {
    float min, max;
};

TEST(RandomTest, FloatsStayInTheirRange) {
    const FloatRange cases[] = {
        {0.0f, 1.0f}, {-2.0f, -1.0f}, {10.0f, 10.5f}, {3.0f, 3.0f}, {4.0f, 1.0f}};
    Random random(7);
    for (const FloatRange& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
        // Starting at the opposite ends lets the first draw replace both.
        float lo = c.max, hi = c.min;
        for (int i = 0; i < 500; ++i) {
            const float v = random.Range(c.min, c.max);
            // Equal or reversed bounds, such as 4 to 1, must give the minimum, and the spread
            // checks do not apply.
            if (c.max <= c.min) {
                EXPECT_EQ(v, c.min);
                continue;
            }
            EXPECT_GE(v, c.min);
            EXPECT_LE(v, c.max);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // For 10 to 10.5 the lowest draw must be under 10.05 and the highest above 10.45.
        if (c.max > c.min) {
            // Spread over the range, not stuck at one end.
            EXPECT_LT(lo, c.min + (c.max - c.min) * 0.1f);
            EXPECT_GT(hi, c.max - (c.max - c.min) * 0.1f);
        }
    }
}

}  // namespace
}  // namespace cl
