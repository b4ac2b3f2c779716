#include "platform/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <version>

namespace orbiclast {
namespace {

// Decimal digits d0 d1 ... with the value d0.d1d2... x 10^exponent.
struct Digits {
    char digit[24] = {};
    int count = 0;
    int exponent = 0;
};

template <typename T>
T parse(const char* text) {
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

std::string scientificText(const Digits& d) {
    std::string text(1, d.digit[0]);
    if (d.count > 1) {
        text += '.';
        text.append(d.digit + 1, d.digit + d.count);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    return text + exponent;
}

// One step of the last digit up or down, keeping the number of digits.
Digits neighbour(Digits d, bool up) {
    int i = d.count - 1;
    if (up) {
        while (i >= 0 && d.digit[i] == '9') d.digit[i--] = '0';
        if (i < 0) {
            d.digit[0] = '1';
            ++d.exponent;
        } else {
            ++d.digit[i];
        }
    } else {
        while (i > 0 && d.digit[i] == '0') d.digit[i--] = '9';
        --d.digit[i];
        if (d.digit[0] == '0') {
            // 1.00 down is 0.999: the same number of nines one decade lower.
            for (int k = 0; k < d.count; ++k) d.digit[k] = '9';
            --d.exponent;
        }
    }
    return d;
}

// The fewest digits that read back as `value` (finite, above zero) and, of those, the closest
// to it: the correctly rounded digits of each length are tried, and where they fall outside
// the values that read back (next to a power of two the range is lopsided) the other neighbour.
template <typename T>
Digits shortestDigits(T value) {
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    Digits d;
    for (int precision = 1; precision <= kMaxDigits; ++precision) {
        char text[48];
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        d = Digits{};
        const char* p = text;
        for (; *p != 'e'; ++p) {
            if (*p != '.') d.digit[d.count++] = *p;
        }
        d.exponent = std::atoi(p + 1);
        const T nearest = parse<T>(text);
        if (nearest == value) break;
        const Digits other = neighbour(d, nearest < value);
        if (parse<T>(scientificText(other).c_str()) == value) {
            d = other;
            break;
        }
    }
    while (d.count > 1 && d.digit[d.count - 1] == '0') --d.count;
    return d;
}

std::string fixedText(const Digits& d, double value) {
    if (d.exponent >= d.count - 1) {
        // A whole number: all of its exact digits, as printf gives them.
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    std::string text;
    if (d.exponent < 0) {
        text = "0.";
        text.append(static_cast<size_t>(-d.exponent - 1), '0');
        text.append(d.digit, d.digit + d.count);
    } else {
        text.append(d.digit, d.digit + d.exponent + 1);
        text += '.';
        text.append(d.digit + d.exponent + 1, d.digit + d.count);
    }
    return text;
}

std::to_chars_result put(char* first, char* last, const std::string& text) {
    if (last - first < static_cast<std::ptrdiff_t>(text.size())) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

template <typename T>
std::to_chars_result portableToChars(char* first, char* last, T value, bool fixedOnly) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return put(first, last, sign + "nan");
    if (std::isinf(value)) return put(first, last, sign + "inf");
    if (value == 0) return put(first, last, sign + "0");
    const T magnitude = std::fabs(value);
    const Digits d = shortestDigits(magnitude);
    const std::string fixed = fixedText(d, static_cast<double>(magnitude));
    if (fixedOnly) return put(first, last, sign + fixed);
    const std::string scientific = scientificText(d);
    return put(first, last, sign + (scientific.size() < fixed.size() ? scientific : fixed));
}

bool startsWithNoCase(const char* first, const char* last, const char* word) {
    for (; *word != '\0'; ++word, ++first) {
        if (first == last || (*first | 0x20) != *word) return false;
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

template <typename T>
std::from_chars_result portableFromChars(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (startsWithNoCase(p, last, "inf")) {
        p += startsWithNoCase(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {p, std::errc()};
    }
    if (startsWithNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last &&
                   (isDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) {
                ++q;
            }
            if (q != last && *q == ')') p = q + 1;
        }
        value = std::copysign(std::numeric_limits<T>::quiet_NaN(), negative ? T(-1) : T(1));
        return {p, std::errc()};
    }
    bool nonZero = false;
    int mantissaDigits = 0;
    for (; p != last && isDigit(*p); ++p, ++mantissaDigits) nonZero |= *p != '0';
    if (p != last && *p == '.') {
        for (++p; p != last && isDigit(*p); ++p, ++mantissaDigits) nonZero |= *p != '0';
    }
    if (mantissaDigits == 0) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) ++q;
            p = q;
        }
    }
    // The text has been checked against the grammar, so the C library reads nothing else
    // (no blanks, hexadecimal or locale-specific forms).
    const std::string text(first, p);
    const T result = parse<T>(text.c_str());
    if (std::isinf(result) || (result == 0 && nonZero)) return {p, std::errc::result_out_of_range};
    value = result;
    return {p, std::errc()};
}

}  // namespace

std::to_chars_result NumberText::Portable::toChars(char* first, char* last, float value) {
    return portableToChars(first, last, value, false);
}

std::to_chars_result NumberText::Portable::toChars(char* first, char* last, double value) {
    return portableToChars(first, last, value, false);
}

std::to_chars_result NumberText::Portable::toCharsFixed(char* first, char* last, double value) {
    return portableToChars(first, last, value, true);
}

std::from_chars_result NumberText::Portable::fromChars(const char* first, const char* last,
                                                       float& value) {
    return portableFromChars(first, last, value);
}

std::from_chars_result NumberText::Portable::fromChars(const char* first, const char* last,
                                                       double& value) {
    return portableFromChars(first, last, value);
}

#if defined(__cpp_lib_to_chars)

std::to_chars_result NumberText::toChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}

std::to_chars_result NumberText::toChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}

std::to_chars_result NumberText::toCharsFixed(char* first, char* last, double value) {
    return std::to_chars(first, last, value, std::chars_format::fixed);
}

std::from_chars_result NumberText::fromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

std::from_chars_result NumberText::fromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

#else

std::to_chars_result NumberText::toChars(char* first, char* last, float value) {
    return Portable::toChars(first, last, value);
}

std::to_chars_result NumberText::toChars(char* first, char* last, double value) {
    return Portable::toChars(first, last, value);
}

std::to_chars_result NumberText::toCharsFixed(char* first, char* last, double value) {
    return Portable::toCharsFixed(first, last, value);
}

std::from_chars_result NumberText::fromChars(const char* first, const char* last, float& value) {
    return Portable::fromChars(first, last, value);
}

std::from_chars_result NumberText::fromChars(const char* first, const char* last, double& value) {
    return Portable::fromChars(first, last, value);
}

#endif

}  // namespace orbiclast
