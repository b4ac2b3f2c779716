#include <gtest/gtest.h>

#include <limits>

#include "countries/TimeFomattingUtil.h"

namespace orbiclast {
namespace {

struct DurationCase {
    int seconds;
    const char* loading;
    const char* informative;
};

void PrintTo(const DurationCase& c, std::ostream* os) {
    *os << c.seconds << " s";
}

class Durations : public testing::TestWithParam<DurationCase> {};

TEST_P(Durations, StartAtTheLargestNonZeroPart) {
    const DurationCase& c = GetParam();
    EXPECT_EQ(TimeFomattingUtil::formatLoadingDuration(c.seconds), c.loading);
    EXPECT_EQ(TimeFomattingUtil::formatInformativeDuration(c.seconds), c.informative);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Durations,
    testing::Values(
        DurationCase{0, "00", "00s"}, DurationCase{5, "05", "05s"}, DurationCase{59, "59", "59s"},
        DurationCase{60, "01:00", "01m 00s"}, DurationCase{65, "01:05", "01m 05s"},
        DurationCase{3'599, "59:59", "59m 59s"}, DurationCase{3'600, "01:00:00", "01h 00m 00s"},
        DurationCase{3'725, "01:02:05", "01h 02m 05s"},
        DurationCase{86'399, "23:59:59", "23h 59m 59s"},
        DurationCase{86'400, "1d\n00:00:00", "1d 00h 00m 00s"},
        DurationCase{90'061, "1d\n01:01:01", "1d 01h 01m 01s"},
        DurationCase{864'000, "10d\n00:00:00", "10d 00h 00m 00s"},
        DurationCase{std::numeric_limits<int>::max(), "24855d\n03:14:07", "24855d 03h 14m 07s"},
        DurationCase{-65, "-01:05", "-01m 05s"},
        DurationCase{std::numeric_limits<int>::min(), "-24855d\n03:14:08", "-24855d 03h 14m 08s"}));

}  // namespace
}  // namespace orbiclast
