/*
 * Draws uniform numbers from the seeded generator; an empty or reversed range returns its lower
 * bound without advancing the sequence.
 */
#include "platform/core/Random.h"

namespace cl {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(rng_);
}

float Random::Range(float min, float max) {
    if (max <= min) {
        return min;
    }
    std::uniform_real_distribution<float> d(min, max);
    return d(rng_);
}

}  // namespace cl
