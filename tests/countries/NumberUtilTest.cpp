#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>

#include "countries/NumberUtil.h"

namespace orbiclast {
namespace {

struct FormatCase {
    int64_t input;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.input;
}

class FormatNumber : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumber, AbbreviatesToOneUnitAndOneDecimal) {
    EXPECT_EQ(NumberUtil::FormatNumber(GetParam().input), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatNumber,
    testing::Values(FormatCase{0, "0"}, FormatCase{999, "999"}, FormatCase{1'000, "1K"},
                    FormatCase{1'049, "1K"},
                    // Halves go up on the decimal digits: 1.15 is stored just below 1.15, and
                    // 2.25 is an exact half that half-to-even would keep at 2.2.
                    FormatCase{1'050, "1.1K"}, FormatCase{1'150, "1.2K"}, FormatCase{2'250, "2.3K"},
                    FormatCase{1'500, "1.5K"},
                    // Cut to 9.99K first, then rounded into 10K.
                    FormatCase{9'999, "10K"}, FormatCase{12'345, "12.3K"},
                    FormatCase{123'456, "123K"}, FormatCase{999'999, "999K"},
                    FormatCase{1'000'000, "1M"}, FormatCase{1'234'567, "1.2M"},
                    FormatCase{1'950'000, "2M"},
                    // Both sides of the billion and trillion steps.
                    FormatCase{999'999'999, "999M"}, FormatCase{1'000'000'000, "1B"},
                    FormatCase{7'900'000'000, "7.9B"}, FormatCase{999'999'999'999, "999B"},
                    FormatCase{1'000'000'000'000, "1T"}, FormatCase{1'234'567'890'123, "1.2T"},
                    FormatCase{std::numeric_limits<int64_t>::max(), "9220000T"},
                    FormatCase{-1'500, "-1.5K"},
                    FormatCase{std::numeric_limits<int64_t>::min(), "-9220000T"}));

// Counts from 1,000 up end in exactly one unit letter and hold at most one decimal; smaller
// counts are plain digits.
TEST(FormatNumber, CarriesAUnitLetterExactlyFromOneThousand) {
    auto check = [](int64_t n) {
        const std::string text = NumberUtil::FormatNumber(n);
        ASSERT_FALSE(text.empty()) << n;
        const std::string body = n >= 1'000 ? text.substr(0, text.size() - 1) : text;
        if (n >= 1'000) {
            ASSERT_NE(std::string("KMBT").find(text.back()), std::string::npos) << n << " " << text;
        }
        ASSERT_FALSE(body.empty()) << n << " " << text;
        ASSERT_EQ(body.find_first_not_of("0123456789."), std::string::npos) << n << " " << text;
        const std::size_t point = body.find('.');
        if (point != std::string::npos) {
            ASSERT_EQ(point + 2, body.size()) << n << " " << text;
            ASSERT_NE(body.back(), '0') << n << " " << text;
        }
    };
    for (int64_t n = 0; n <= 20'000; ++n) {
        check(n);
    }
    for (int64_t power = 1'000; power <= 1'000'000'000'000'000; power *= 10) {
        for (int64_t delta = -60; delta <= 60; ++delta) {
            check(power + delta);
        }
    }
}

// A locale with a comma decimal point must not leak into the board's texts.
class CommaDecimal : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(FormatNumber, IgnoresTheProcessLocale) {
    const std::locale previous = std::locale::global(std::locale(std::locale(), new CommaDecimal));
    const std::string text = NumberUtil::FormatNumber(1'234'567);
    std::locale::global(previous);
    EXPECT_EQ(text, "1.2M");
}

struct MapCase {
    float input, inputStart, inputEnd, outputStart, outputEnd;
    float expected;
};
void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.input << " in [" << c.inputStart << ", " << c.inputEnd << "] -> [" << c.outputStart
        << ", " << c.outputEnd << "]";
}

class MapValueToRange : public testing::TestWithParam<MapCase> {};

TEST_P(MapValueToRange, MapsLinearlyWithoutClamping) {
    const MapCase& c = GetParam();
    EXPECT_EQ(
        NumberUtil::mapValueToRange(c.input, c.inputStart, c.inputEnd, c.outputStart, c.outputEnd),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MapValueToRange,
                         testing::Values(MapCase{5, 0, 10, 0, 100, 50},
                                         MapCase{15, 0, 10, 0, 100, 150},  // above the range
                                         MapCase{-5, 0, 10, 0, 100, -50},  // below the range
                                         MapCase{2, 0, 10, 100, 0, 80},    // falling output
                                         MapCase{1.5f, 1, 2, -1, 1, 0},
                                         // Ratio first: 3 * (3 / 5) is 1.80000007 in float,
                                         // while (3 * 3) / 5 would be 1.79999995.
                                         MapCase{3, 0, 5, 0, 3, 1.80000007f}));

TEST(MapValueToRange, EmptyInputRangeIsNotFinite) {
    EXPECT_FALSE(std::isfinite(NumberUtil::mapValueToRange(1, 2, 2, 0, 1)));
    EXPECT_FALSE(std::isfinite(NumberUtil::mapValueToRange(2, 2, 2, 0, 1)));
}

}  // namespace
}  // namespace orbiclast
