/*
 * Spreads a 64-bit seed over four state words that next() steps once per draw, so the order of
 * calls decides the values.
 */
#include "engine/core/random.h"

namespace engine {

static uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void Random::reseed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = splitmix(x), b = splitmix(x);
    s_[0] = uint32_t(a);
    s_[1] = uint32_t(a >> 32);
    s_[2] = uint32_t(b);
    s_[3] = uint32_t(b >> 32);
    // next() would turn an all-zero state into itself and return 0 forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

static inline uint32_t rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint32_t Random::next() {
    // xoshiro128**
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int32_t Random::range(int32_t a, int32_t b) {
    if (b <= a) return a;
    // Widened because b - a can overflow 32 bits: a = -2, b = 3 gives 5, and a draw of 0x80000000
    // then picks 0.
    uint64_t span = uint64_t(int64_t(b) - int64_t(a));
    // Lemire's multiply-shift; the tiny bias over 2^32 is irrelevant for game draws.
    uint64_t r = (uint64_t(next()) * span) >> 32;
    return int32_t(int64_t(a) + int64_t(r));
}

float Random::value01() {
    // 24 bits fit a float exactly, and dividing by their maximum lets 1 come out.
    return float(next() >> 8) / float((1u << 24) - 1u);
}

float Random::range(float a, float b) {
    return a + (b - a) * value01();
}

}  // namespace engine
