#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace orbiclast {

// Float to 64-bit integer without undefined behaviour: truncates toward zero inside the range,
// clamps outside it, and maps NaN to 0. Callers round first when they want rounding.
inline int64_t saturatingToInt64(float value) {
    constexpr float kLimit = 9223372036854775808.0f;  // 2^63, exactly representable
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= kLimit) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value < -kLimit) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

// Two's-complement wrap-around where signed overflow would be undefined (modular conversion
// back to signed is defined since C++20).
inline int64_t wrappingMul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

inline int64_t wrappingSub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

}  // namespace orbiclast
