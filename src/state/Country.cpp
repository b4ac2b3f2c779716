#include "state/Country.h"

#include <algorithm>
#include <cmath>

#include "state/SaturatingCast.h"

namespace orbiclast {

namespace {

// Written out rather than left to std::nearbyint so the result does not depend on the
// floating-point rounding mode some library might have set.
int64_t roundHalfEven(float value) {
    float rounded = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5f) {
        rounded = 2.0f * std::round(value * 0.5f);
    }
    return saturatingToInt64(rounded);
}

}  // namespace

int64_t Country::getDead() const {
    if (hit == 0) {
        return 0;
    }
    // One operation per statement: each step rounds to float even on targets that would keep
    // intermediates in wider registers.
    float toll = hitKillPortion * static_cast<float>(population);
    toll = toll / 100.0f;
    toll = toll * static_cast<float>(hit);
    return std::min(population, roundHalfEven(toll));
}

int64_t Country::getAlive() const {
    if (hit == 0) {
        return population;
    }
    float toll = hitKillPortion * static_cast<float>(population);
    toll = toll * 0.5f;
    toll = toll * 100.0f;
    toll = toll * static_cast<float>(hit);
    return std::max<int64_t>(0, wrappingSub(population, roundHalfEven(toll)));
}

}  // namespace orbiclast
