// Gold sums: 32-bit as stored, but held within the 32-bit range instead of wrapping over.
#pragma once

#include <cstdint>
#include <limits>

inline int32_t addGoldSaturated(int32_t a, int32_t b) {
    int64_t sum = int64_t(a) + int64_t(b);
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(sum);
}
