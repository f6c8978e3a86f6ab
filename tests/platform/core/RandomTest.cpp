// Random: repeatable from a seed, results inside their ranges, and the same numbers under every
// standard library: the game's own UniformInt / UniformFloat / UniformDouble draw what libstdc++'s
// distributions drew when every seed and recording so far was made.

#include <bit>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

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

// An engine that gives the listed draws, so the rare paths (a redraw, a draw that rounds to 1, a
// tie in rounding) can be taken on purpose.
class ListedDraws {
public:
    using result_type = uint64_t;
    explicit ListedDraws(std::vector<uint64_t> draws) : draws_(std::move(draws)) {}
    static constexpr uint64_t min() { return 0; }
    static constexpr uint64_t max() { return UINT64_MAX; }
    uint64_t operator()() {
        if (used_ >= draws_.size()) {
            // Once, and then a draw nothing redraws, so a wrong redraw cannot loop for ever.
            if (used_++ == draws_.size()) {
                ADD_FAILURE() << "more draws taken than listed";
            }
            return UINT64_MAX;
        }
        return draws_[used_++];
    }
    [[nodiscard]] size_t used() const { return used_; }

private:
    std::vector<uint64_t> draws_;
    size_t used_ = 0;
};

// x with x * width = r modulo 2^64 (width odd), so the draw lands exactly where asked.
uint64_t DrawLandingAt(uint64_t width, uint64_t r) {
    uint64_t inverse = width;  // Newton's iteration: each step doubles the correct low bits
    for (int i = 0; i < 6; ++i) {
        inverse *= 2 - width * inverse;
    }
    return r * inverse;
}

// First draws for fixed seeds, taken from the native build (GCC 12): these are what make a seed
// play the same game where the std:: comparisons below cannot run, as in the browser build.
TEST(RandomTest, FixedSeedsGiveTheNativeDraws) {
    std::mt19937_64 raw(20);
    EXPECT_EQ(raw(), 13201558817852012741u);
    EXPECT_EQ(raw(), 16762588792108364023u);
    EXPECT_EQ(raw(), 14706212166220506566u);

    struct WholeCase {
        uint64_t seed;
        int lo, hi;
        std::vector<int> first;
    };
    const WholeCase wholes[] = {
        {20, 0, 9, {7, 9, 7, 2, 8, 9, 3, 1}},
        {20, INT_MIN, INT_MAX, {926243788, 1755360689, 1276573196, -1242278664}},
        {20, -1000, -1, {-285, -92, -203, -790, -182, -6}},
        {42, 0, 999, {755, 639, 752, 136, 903, 94}},
    };
    for (const WholeCase& c : wholes) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.seed << ", " << c.lo << ".." << c.hi);
        std::mt19937_64 engine(c.seed);
        std::vector<int> got;
        for (size_t i = 0; i < c.first.size(); ++i) {
            got.push_back(UniformInt(engine, c.lo, c.hi));
        }
        EXPECT_EQ(got, c.first);
    }

    std::mt19937_64 floats(20);
    EXPECT_EQ(UniformFloat(floats, 0.0f, 1.0f), 0x1.6e6ab8p-1f);
    EXPECT_EQ(UniformFloat(floats, 0.0f, 1.0f), 0x1.d1415cp-1f);
    EXPECT_EQ(UniformFloat(floats, -2.5f, 7.25f), 0x1.5177f8p+2f);
    EXPECT_EQ(UniformFloat(floats, -2.5f, 7.25f), -0x1.c7c71p-2f);
    std::mt19937_64 doubles(20);
    EXPECT_EQ(UniformDouble(doubles, 0.0, 1.0), 0x1.6e6ab79996fd7p-1);
    EXPECT_EQ(UniformDouble(doubles, 0.0, 1.0), 0x1.d1415b638b206p-1);
    EXPECT_EQ(UniformDouble(doubles, 0.0, 1.0), 0x1.982dec18be33dp-1);

    Random random(42);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) {
        got.push_back(random.Range(0, 1000));
    }
    EXPECT_EQ(got, (std::vector<int>{755, 639, 752, 136, 903, 94}));
}

TEST(RandomTest, RareDrawsAreRedrawnOrRoundedAsNatively) {
    // Width 3: 2^64 mod 3 = 1, so only a draw landing on 0 is redrawn; one landing on 1 is kept.
    ListedDraws redraw({0, UINT64_MAX});
    EXPECT_EQ(UniformInt(redraw, 10, 12), 12);
    EXPECT_EQ(redraw.used(), 2u);
    ListedDraws kept({DrawLandingAt(3, 1)});
    EXPECT_EQ(UniformInt(kept, 10, 12), 12);
    EXPECT_EQ(kept.used(), 1u);
    // The whole int range divides 2^64: nothing is ever redrawn.
    ListedDraws whole({0});
    EXPECT_EQ(UniformInt(whole, INT_MIN, INT_MAX), INT_MIN);
    EXPECT_EQ(whole.used(), 1u);
    // An empty range takes no draw.
    ListedDraws none({});
    EXPECT_EQ(UniformInt(none, 5, 4), 5);
    EXPECT_EQ(none.used(), 0u);

    // One draw as a number from 0 to 1: bits / 2^64 rounded to nearest, ties to even, and never 1.
    const uint64_t tieF = uint64_t(1) << 39, tieD = uint64_t(1) << 10;
    const uint64_t f23 = uint64_t(1) << 23, d52 = uint64_t(1) << 52;
    const std::pair<uint64_t, float> floats[] = {
        {0, 0.0f},
        {1, 0x1p-64f},
        {UINT64_MAX, 1.0f - 0x1p-24f},  // rounds to 2^64: the largest float below 1 instead
        // Halfway between two floats: to the even one, up or down; off halfway, to the nearer.
        {((f23 + 1) << 40) | tieF, std::ldexp(float(f23 + 2), -24)},
        {((f23 + 2) << 40) | tieF, std::ldexp(float(f23 + 2), -24)},
        {((f23 + 2) << 40) | (tieF + 1), std::ldexp(float(f23 + 3), -24)},
        {((f23 + 1) << 40) | (tieF - 1), std::ldexp(float(f23 + 1), -24)},
        // Fewer than 64 bits wide: the rounding moves down with the top bit.
        {((f23 + 1) << 6) | (1 << 5), std::ldexp(float(f23 + 2), -58)},
    };
    for (const auto& [bits, expected] : floats) {
        ListedDraws one({bits});
        EXPECT_EQ(UniformFloat(one, 0.0f, 1.0f), expected) << "draw " << std::hex << bits;
    }
    const std::pair<uint64_t, double> doubles[] = {
        {0, 0.0},
        {1, 0x1p-64},
        {UINT64_MAX, 1.0 - 0x1p-53},
        {((d52 + 1) << 11) | tieD, std::ldexp(double(d52 + 2), -53)},
        {((d52 + 2) << 11) | tieD, std::ldexp(double(d52 + 2), -53)},
        {((d52 + 1) << 11) | (tieD - 1), std::ldexp(double(d52 + 1), -53)},
    };
    for (const auto& [bits, expected] : doubles) {
        ListedDraws one({bits});
        EXPECT_EQ(UniformDouble(one, 0.0, 1.0), expected) << "draw " << std::hex << bits;
    }
}

#if defined(__GLIBCXX__)
// Against the std:: distributions of the library every seed and recording so far was played with:
// the same numbers, bit for bit, and the same number of draws taken from the engine.

const uint64_t kSeeds[] = {0, 1, 7, 20, 42, 0x5eed, 0xdeadbeefcafef00du};
constexpr int kDraws = 4000;

TEST(RandomTest, WholeNumbersMatchTheStdDistribution) {
    const std::pair<int, int> ranges[] = {
        {0, 9},
        {0, 0},
        {5, 5},
        {-1, 0},
        {-5, 5},
        {0, 999},
        {0, 29999},
        {-1000000, -999990},
        {0, (1 << 30) + 1},
        {-(1 << 30), 1 << 30},
        {0, INT_MAX - 1},
        {0, INT_MAX},
        {-1, INT_MAX},
        {-3, INT_MAX - 5},
        {INT_MIN, -1},
        {INT_MIN, 0},
        {INT_MIN, INT_MAX},
        {INT_MIN, INT_MIN},
        {INT_MIN, INT_MIN + 1},
        {INT_MAX - 1, INT_MAX},
        {INT_MAX, INT_MAX},
    };
    for (const auto& [lo, hi] : ranges) {
        for (uint64_t seed : kSeeds) {
            SCOPED_TRACE(::testing::Message() << lo << ".." << hi << ", seed " << seed);
            std::mt19937_64 ours(seed), theirs(seed);
            std::uniform_int_distribution<int> d(lo, hi);
            for (int i = 0; i < kDraws; ++i) {
                const int want = d(theirs);
                const int got = UniformInt(ours, lo, hi);
                if (got != want) {
                    ADD_FAILURE() << "draw " << i << ": " << got << ", natively " << want;
                    break;
                }
            }
            EXPECT_TRUE(ours == theirs) << "a different number of draws taken";
        }
    }
}

TEST(RandomTest, RedrawsMatchTheStdDistribution) {
    // Draws placed just below and at each width's redraw threshold, and at its top, with ordinary
    // draws between: the redraws a seed almost never reaches.
    const uint64_t widths[] = {3, 5, 1001, 30001, (uint64_t(1) << 31) + 1, (uint64_t(1) << 32) - 1};
    for (uint64_t width : widths) {
        SCOPED_TRACE(::testing::Message() << "width " << width);
        const uint64_t threshold = (0 - width) % width;
        std::vector<uint64_t> draws;
        std::mt19937_64 filler(width);
        for (uint64_t r : {uint64_t(0), threshold - 1, threshold, threshold + 1, width - 1}) {
            if (r < width) {
                draws.push_back(DrawLandingAt(width, r));
                draws.push_back(filler());
            }
        }
        draws.push_back(0);
        draws.push_back(UINT64_MAX);
        const int lo = INT_MIN, hi = int(int64_t(lo) + int64_t(width) - 1);
        ListedDraws ours(draws), theirs(draws);
        std::uniform_int_distribution<int> d(lo, hi);
        size_t results = 0;
        while (theirs.used() < draws.size()) {
            const int want = d(theirs);
            EXPECT_EQ(UniformInt(ours, lo, hi), want) << "result " << results;
            EXPECT_EQ(ours.used(), theirs.used()) << "result " << results;
            ++results;
        }
        EXPECT_LT(results, draws.size()) << "some draws were redrawn";
    }
}

TEST(RandomTest, RealNumbersMatchTheStdDistribution) {
    const std::pair<float, float> floatRanges[] = {
        {0.0f, 1.0f},   {-2.0f, -1.0f},      {10.0f, 10.5f}, {-2.5f, 7.25f}, {-1e6f, 1e6f},
        {0.0f, 1e-30f}, {1e7f, 1e7f + 1.0f}, {3.0f, 3.0f},   {4.0f, 1.0f},
    };
    for (const auto& [lo, hi] : floatRanges) {
        for (uint64_t seed : kSeeds) {
            SCOPED_TRACE(::testing::Message() << lo << ".." << hi << ", seed " << seed);
            std::mt19937_64 ours(seed), theirs(seed);
            std::uniform_real_distribution<float> d(lo, hi);
            for (int i = 0; i < kDraws; ++i) {
                const float want = d(theirs);
                const float got = UniformFloat(ours, lo, hi);
                if (std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(want)) {
                    ADD_FAILURE() << "draw " << i << ": " << std::hexfloat << got << ", natively "
                                  << want;
                    break;
                }
            }
            EXPECT_TRUE(ours == theirs) << "a different number of draws taken";
        }
    }
    const std::pair<double, double> doubleRanges[] = {
        {0.0, 1.0},         {5.0, 7.0}, {-1e300, 1e300}, {0.0, 1e-300},
        {1e15, 1e15 + 1.0}, {2.0, 2.0}, {1.0, 0.0},
    };
    for (const auto& [lo, hi] : doubleRanges) {
        for (uint64_t seed : kSeeds) {
            SCOPED_TRACE(::testing::Message() << lo << ".." << hi << ", seed " << seed);
            std::mt19937_64 ours(seed), theirs(seed);
            std::uniform_real_distribution<double> d(lo, hi);
            for (int i = 0; i < kDraws; ++i) {
                const double want = d(theirs);
                const double got = UniformDouble(ours, lo, hi);
                if (std::bit_cast<uint64_t>(got) != std::bit_cast<uint64_t>(want)) {
                    ADD_FAILURE() << "draw " << i << ": " << std::hexfloat << got << ", natively "
                                  << want;
                    break;
                }
            }
            EXPECT_TRUE(ours == theirs) << "a different number of draws taken";
        }
    }
}

TEST(RandomTest, RareRealDrawsMatchTheStdDistribution) {
    // Around every rounding boundary of the top bits, and the draws that round up to 1.
    std::vector<uint64_t> draws = {0, 1, UINT64_MAX, UINT64_MAX - 1};
    for (int topBit : {23, 24, 25, 40, 52, 53, 54, 63}) {
        for (int shift : {1, 2, 11, 39, 40}) {
            if (shift > topBit) {
                continue;
            }
            const uint64_t base = uint64_t(1) << topBit, half = uint64_t(1) << (shift - 1);
            for (uint64_t kept :
                 {base, base + (uint64_t(1) << shift), base + (uint64_t(3) << shift)}) {
                for (uint64_t rest : {half - 1, half, half + 1}) {
                    draws.push_back(kept | rest);
                    draws.push_back(~(kept | rest));
                }
            }
        }
    }
    std::uniform_real_distribution<float> f(0.0f, 1.0f);
    std::uniform_real_distribution<double> d(0.0, 1.0);
    for (uint64_t bits : draws) {
        SCOPED_TRACE(::testing::Message() << "draw " << std::hex << bits);
        // Every draw as a float and as a double, each from a fresh copy of the list.
        ListedDraws oursF({bits}), theirsF({bits}), oursD({bits}), theirsD({bits});
        EXPECT_EQ(std::bit_cast<uint32_t>(UniformFloat(oursF, 0.0f, 1.0f)),
                  std::bit_cast<uint32_t>(f(theirsF)));
        EXPECT_EQ(std::bit_cast<uint64_t>(UniformDouble(oursD, 0.0, 1.0)),
                  std::bit_cast<uint64_t>(d(theirsD)));
    }
}

// Random as it was written on the std:: distributions, empty ranges drawing nothing.
class StdRandom {
public:
    explicit StdRandom(uint64_t seed) : rng_(seed) {}
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) {
            return minInclusive;
        }
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(rng_);
    }
    float Range(float min, float max) {
        if (max <= min) {
            return min;
        }
        return std::uniform_real_distribution<float>(min, max)(rng_);
    }

private:
    std::mt19937_64 rng_;
};

TEST(RandomTest, RandomGivesWhatItGaveOnTheStdDistributions) {
    struct Call {
        bool whole;
        float a, b;
    };
    const Call calls[] = {
        {true, 1, 4},  {true, 0, 1000}, {true, 5, 5},    {false, 0, 1},
        {true, -3, 3}, {false, 4, 1},   {true, 7, 2},    {false, -2, 7.25f},
        {true, 0, 2},  {false, 3, 3},   {true, -100, 0}, {false, 10, 10.5f},
    };
    for (uint64_t seed : kSeeds) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Random ours(seed);
        StdRandom theirs(seed);
        for (int i = 0; i < kDraws; ++i) {
            const Call& c = calls[size_t(i) % std::size(calls)];
            if (c.whole) {
                ASSERT_EQ(ours.Range(int(c.a), int(c.b)), theirs.Range(int(c.a), int(c.b)))
                    << "call " << i;
            } else {
                ASSERT_EQ(std::bit_cast<uint32_t>(ours.Range(c.a, c.b)),
                          std::bit_cast<uint32_t>(theirs.Range(c.a, c.b)))
                    << "call " << i;
            }
        }
    }
}
#endif

}  // namespace
}  // namespace cl
