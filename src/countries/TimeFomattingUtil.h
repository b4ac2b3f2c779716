#pragma once

#include <string>

namespace orbiclast {

// Durations in seconds as display texts. Both split the duration into days, hours (0-23),
// minutes (0-59) and seconds (0-59), start at the largest non-zero part, write the day count
// without leading zeros and every smaller part with two digits. Stateless. A negative
// duration is written as "-" and the text of its magnitude.
class TimeFomattingUtil {
public:
    // Clock style: "1d\n01:01:01" (a line break after the day letter), "01:02:05", "01:05",
    // "05".
    static std::string formatLoadingDuration(int durationSeconds);

    // With unit letters: "1d 01h 01m 01s", "01h 02m 05s", "01m 05s", "05s".
    static std::string formatInformativeDuration(int durationSeconds);
};

}  // namespace orbiclast
