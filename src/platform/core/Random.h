#pragma once
// A seedable source of random integers, so tests and replays can be repeated exactly.

#include <cstdint>
#include <random>

namespace cl {

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) : rng_(seed) {}
    void Seed(uint64_t seed) { rng_.seed(seed); }
    // A whole number from minInclusive to maxExclusive - 1; minInclusive when the range is empty.
    [[nodiscard]] int Range(int minInclusive, int maxExclusive);
    // A float from min to max inclusive.
    [[nodiscard]] float Range(float min, float max);

private:
    std::mt19937_64 rng_;
};

}  // namespace cl
