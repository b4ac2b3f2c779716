#pragma once

#include <cstdint>
#include <string>

namespace orbiclast {

// Short display texts for counts, and a linear range mapping. Stateless.
class NumberUtil {
public:
    // Abbreviates a count for the casualty board: keeps at most three significant digits
    // (cutting, never raising), then writes it in the largest unit it reaches, "T" (10^12),
    // "B" (10^9), "M" (10^6) or "K" (10^3), with at most one decimal ("1.2M", "999K", "10K"),
    // or plainly below 1,000. The decimal is rounded half away from zero on the value's short
    // decimal form (1.95 gives 2, 1.05 gives 1.1). The characters are fixed (point decimal)
    // whatever the process locale. A negative count is written as "-" and its magnitude.
    static std::string FormatNumber(int64_t num);

    // output_start + (input - input_start) * ((output_end - output_start) /
    // (input_end - input_start)) in float arithmetic, the ratio first. No clamping; an empty
    // input range divides by zero and gives a non-finite result.
    static float mapValueToRange(float input, float input_start, float input_end,
                                 float output_start, float output_end);
};

}  // namespace orbiclast
