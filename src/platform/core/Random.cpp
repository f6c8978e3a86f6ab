#include "platform/core/Random.h"

#include <bit>
#include <cmath>
#include <limits>

// A fused multiply-add rounds once where the numbers we match round twice; clang fuses by
// default on targets that have one. (GCC does not in the ISO mode we build in.)
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace cl {
namespace random_detail {

Wide MultiplyWide(uint64_t a, uint64_t b) {
    // In 32-bit halves, as not every compiler we build with has a 128-bit integer.
    const uint64_t aLo = a & 0xffffffffu, aHi = a >> 32;
    const uint64_t bLo = b & 0xffffffffu, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const uint64_t middle = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
    return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xffffffffu)};
}

namespace {

template <typename T>
T Unit(uint64_t bits) {
    // bits rounded to T's precision, to nearest with ties to even, in integers: the result is then
    // exact in T, so no compiler's or processor's conversion of a 64-bit integer can differ.
    constexpr int kDigits = std::numeric_limits<T>::digits;
    uint64_t kept = bits;
    int shift = 0;
    const int width = int(std::bit_width(bits));
    if (width > kDigits) {
        shift = width - kDigits;
        const uint64_t rest = bits & ((uint64_t(1) << shift) - 1);
        const uint64_t half = uint64_t(1) << (shift - 1);
        kept = bits >> shift;
        if (rest > half || (rest == half && (kept & 1) != 0)) {
            ++kept;  // at most 2^kDigits, still exact
        }
    }
    const T unit = std::ldexp(T(kept), shift - 64);  // a power of two: exact
    // Never 1, so the range's top is reached only by rounding in the scaling.
    return unit < T(1) ? unit : T(1) - std::numeric_limits<T>::epsilon() / 2;
}

template <typename T>
T ScaleUnit(T unit, T lo, T hi) {
    // Two statements, each rounded, as the library we match computes them.
    const T offset = unit * (hi - lo);
    return offset + lo;
}

}  // namespace

float UnitFloat(uint64_t bits) {
    return Unit<float>(bits);
}
double UnitDouble(uint64_t bits) {
    return Unit<double>(bits);
}
float Scale(float unit, float lo, float hi) {
    return ScaleUnit(unit, lo, hi);
}
double Scale(double unit, double lo, double hi) {
    return ScaleUnit(unit, lo, hi);
}

}  // namespace random_detail

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    return UniformInt(rng_, minInclusive, maxExclusive - 1);
}

float Random::Range(float min, float max) {
    if (max <= min) {
        return min;
    }
    return UniformFloat(rng_, min, max);
}

}  // namespace cl
