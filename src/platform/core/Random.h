#pragma once
// Seedable random numbers that come out the same under every standard library, so a seed and a
// recording play the same game natively and in the browser.
//
// std::mt19937_64 is fully pinned down by the standard, but the std:: distributions are not: each
// library maps the engine's output to a range its own way. UniformInt, UniformFloat and
// UniformDouble are the game's own mapping, written to give exactly what GCC 12's libstdc++ gives
// for a 64-bit engine, which is what every seed and recording made so far was played with. Use
// them, never a std:: distribution, wherever a draw can change what the game does.

#include <cstdint>
#include <random>

namespace cl {

// The mappings below are the ones libstdc++ takes for an engine whose every draw is 64 random bits
// (std::mt19937_64), and differ for narrower ones.
template <class E>
constexpr bool kFullWidthRandomEngine = E::min() == 0 && E::max() == UINT64_MAX;

namespace random_detail {
// The 128-bit product a * b, in two halves.
struct Wide {
    uint64_t high, low;
};
[[nodiscard]] Wide MultiplyWide(uint64_t a, uint64_t b);
// One draw as a number in [0, 1): bits / 2^64 rounded to the type, a draw that rounds to 1 taken as
// the largest value below 1 (std::generate_canonical with one draw).
[[nodiscard]] float UnitFloat(uint64_t bits);
[[nodiscard]] double UnitDouble(uint64_t bits);
// lo + unit * (hi - lo), rounded after each step, never fused.
[[nodiscard]] float Scale(float unit, float lo, float hi);
[[nodiscard]] double Scale(double unit, double lo, double hi);
}  // namespace random_detail

// A whole number from lo to hi, both included: std::uniform_int_distribution<int>(lo, hi) as
// libstdc++ 12 draws it (Lemire's multiply-shift with rejection, usually one draw). Precondition
// lo <= hi; when hi < lo it returns lo and draws nothing.
template <class E>
[[nodiscard]] int UniformInt(E& engine, int lo, int hi) {
    static_assert(kFullWidthRandomEngine<E>);
    if (hi < lo) {
        return lo;
    }
    // hi - lo + 1 is at most 2^32, so it fits with room; the high half of draw * width is the
    // result, and a draw is redrawn when it lands in the few that would make some results likelier.
    const uint64_t width = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    random_detail::Wide product = random_detail::MultiplyWide(engine(), width);
    if (product.low < width) {
        const uint64_t threshold = (0 - width) % width;  // 2^64 mod width
        while (product.low < threshold) {
            product = random_detail::MultiplyWide(engine(), width);
        }
    }
    return int(int64_t(lo) + int64_t(product.high));
}

// A number from lo towards hi: std::uniform_real_distribution(lo, hi) as libstdc++ 12 draws it,
// one draw each. Rounding can give hi itself. lo and hi are taken as they come (hi < lo gives a
// number between them), as the std:: distribution takes them.
template <class E>
[[nodiscard]] float UniformFloat(E& engine, float lo, float hi) {
    static_assert(kFullWidthRandomEngine<E>);
    return random_detail::Scale(random_detail::UnitFloat(engine()), lo, hi);
}
template <class E>
[[nodiscard]] double UniformDouble(E& engine, double lo, double hi) {
    static_assert(kFullWidthRandomEngine<E>);
    return random_detail::Scale(random_detail::UnitDouble(engine()), lo, hi);
}

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) : rng_(seed) {}
    void Seed(uint64_t seed) { rng_.seed(seed); }
    // A whole number from minInclusive to maxExclusive - 1; minInclusive when the range is empty.
    [[nodiscard]] int Range(int minInclusive, int maxExclusive);
    // A float from min to max inclusive; min when max <= min.
    [[nodiscard]] float Range(float min, float max);

private:
    std::mt19937_64 rng_;
};

}  // namespace cl
