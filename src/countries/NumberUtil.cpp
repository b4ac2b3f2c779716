#include "countries/NumberUtil.h"

#include <cmath>
#include <string_view>
#include <system_error>

#include "platform/NumberText.h"

namespace orbiclast {

namespace {

// The value's shortest round-trip digits, then one-decimal rounding on those digits. Rounding
// the binary value instead would turn 1.15 (stored as 1.1499999...) into 1.1.
std::string formatOneDecimal(double value) {
    char buffer[64];
    const auto [end, error] = NumberText::toCharsFixed(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) {
        return "0";
    }
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t point = text.find('.');
    std::string whole(text.substr(0, point));
    int tenths = 0;
    bool roundUp = false;
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        tenths = fraction.empty() ? 0 : fraction[0] - '0';
        roundUp = fraction.size() > 1 && fraction[1] >= '5';
    }
    if (roundUp && ++tenths == 10) {
        tenths = 0;
        std::size_t i = whole.size();
        while (i > 0 && whole[i - 1] == '9') {
            whole[--i] = '0';
        }
        if (i == 0) {
            whole.insert(whole.begin(), '1');
        } else {
            ++whole[i - 1];
        }
    }
    if (tenths != 0) {
        whole += '.';
        whole += static_cast<char>('0' + tenths);
    }
    return whole;
}

std::string formatMagnitude(uint64_t num) {
    // Step down to three significant digits. The logarithm is taken in double precision, as
    // the board has always done, so counts just below a power of ten may lose one more digit.
    const double digitsBeyondThree = num == 0 ? 0.0 : std::log10(static_cast<double>(num)) - 2.0;
    const int k = digitsBeyondThree > 0.0 ? static_cast<int>(digitsBeyondThree) : 0;
    uint64_t step = 1;
    for (int i = 0; i < k; ++i) {
        step *= 10;
    }
    num -= num % step;

    struct Unit {
        uint64_t size;
        double divisor;
        char letter;
    };
    static constexpr Unit kUnits[] = {
        {1'000'000'000'000, 1e12, 'T'},
        {1'000'000'000, 1e9, 'B'},
        {1'000'000, 1e6, 'M'},
        {1'000, 1e3, 'K'},
    };
    for (const Unit& unit : kUnits) {
        if (num >= unit.size) {
            return formatOneDecimal(static_cast<double>(num) / unit.divisor) + unit.letter;
        }
    }
    // Below 1,000 no group separator is ever needed.
    return std::to_string(num);
}

}  // namespace

std::string NumberUtil::FormatNumber(int64_t num) {
    if (num < 0) {
        // Negated in unsigned arithmetic so the lowest value has a magnitude too.
        return "-" + formatMagnitude(0 - static_cast<uint64_t>(num));
    }
    return formatMagnitude(static_cast<uint64_t>(num));
}

float NumberUtil::mapValueToRange(float input, float input_start, float input_end,
                                  float output_start, float output_end) {
    // Separate statements keep each step a float operation: a compiler may not fuse the
    // multiply and add across them into one differently rounded instruction.
    const float ratio = (output_end - output_start) / (input_end - input_start);
    const float offset = (input - input_start) * ratio;
    return output_start + offset;
}

}  // namespace orbiclast
