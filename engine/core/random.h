// Seedable random numbers, the same sequence on every platform and compiler.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);

    uint32_t next();
    // Uniform whole number from a to b - 1 (a when b <= a).
    int32_t range(int32_t a, int32_t b);
    // Uniform float from a to b, both ends included.
    float range(float a, float b);
    // Uniform float in [0, 1].
    float value01();
    // The generator's whole state (what the next draws depend on).
    std::array<uint32_t, 4> state() const { return {s_[0], s_[1], s_[2], s_[3]}; }

private:
    uint32_t s_[4];
};

}  // namespace engine
