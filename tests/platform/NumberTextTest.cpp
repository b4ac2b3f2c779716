/*
 * Checks that numbers are written and read the same way by NumberText and by its Portable variant.
 * Small helpers take a flag that picks the variant, so one table of values and texts drives both.
 * Reads are reduced to an error, a length and a value, and compared by one shared function. Where
 * the standard library has floating-point to_chars, a last test also compares the portable texts
 * with the library's over random and boundary values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <version>

#include "platform/NumberText.h"

namespace orbiclast {
namespace {

using Portable = NumberText::Portable;

// The result is cut at the returned pointer, so the buffer needs no terminator.
template <typename T>
std::string shortest(T value, bool portable) {
    char buffer[400];
    const auto r = portable ? Portable::toChars(buffer, buffer + sizeof buffer, value)
                            : NumberText::toChars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buffer, r.ptr);
}

std::string fixed(double value, bool portable) {
    // Fixed notation spells out every zero: 5e-324 takes 326 characters and the largest double 309
    // digits, so 400 has room for any finite double and its sign.
    char buffer[400];
    const auto r = portable ? Portable::toCharsFixed(buffer, buffer + sizeof buffer, value)
                            : NumberText::toCharsFixed(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buffer, r.ptr);
}

// Texts written by the desktop build into recipes, replays and settings: both versions must
// keep writing them byte for byte.
TEST(NumberText, WritesTheTextsOfSharedFiles) {
    // The shorter of plain and exponent form is expected, and a tie goes to plain: 10000 and 1e+04
    // both take five characters, so 10000 stays, while 100000 takes six and becomes 1e+05. A large
    // whole number in plain form shows its exact stored value, as 8589973504 does for 8.589973e9f.
    const struct {
        float value;
        const char* text;
    } floats[] = {
        {0.1f, "0.1"},
        {1.0f / 3, "0.33333334"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1e10f, "1e+10"},
        {123456.0f, "123456"},
        {1e-5f, "1e-05"},
        {100000.0f, "1e+05"},
        {10000.0f, "10000"},
        {16777216.0f, "16777216"},
        {3.4028235e38f, "3.4028235e+38"},
        {1.17549435e-38f, "1.1754944e-38"},
        {1.4e-45f, "1e-45"},
        {0.288f, "0.288"},
        {-2.5f, "-2.5"},
        {8.589973e9f, "8589973504"},
        {0.3f, "0.3"},
        {1.2f, "1.2"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {NAN, "nan"},
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the literal itself rounds to the
    // even neighbour ending in 2, and that is what must be written.
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {1e16, "1e+16"},
        {1e15, "1e+15"},
        {123456789012345680.0, "123456789012345680"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {9007199254740993.0, "9007199254740992"},
        {0.02, "0.02"},
        {2.0 / 3, "0.6666666666666666"},
        {1e21, "1e+21"},
        {1e-7, "1e-07"},
        {123.456, "123.456"},
    };
    // No exponent is allowed here, so large values show the stored number in full: 1e22 is exact
    // in a double, but the double nearest to 1e23 is 99999999999999991611392.
    const struct {
        double value;
        const char* text;
    } fixeds[] = {
        {0.1, "0.1"},
        {1.15, "1.15"},
        {1e23, "99999999999999991611392"},
        {1e22, "10000000000000000000000"},
        {1234567.25, "1234567.25"},
        {0.000123, "0.000123"},
        {-42.0, "-42"},
        {2.5e-8, "0.000000025"},
        {1e16, "10000000000000000"},
        {0.0, "0"},
    };
    for (bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable" : "library");
        for (const auto& c : floats) EXPECT_EQ(shortest(c.value, portable), c.text);
        for (const auto& c : doubles) EXPECT_EQ(shortest(c.value, portable), c.text);
        for (const auto& c : fixeds) EXPECT_EQ(fixed(c.value, portable), c.text);
    }
}

// The text 0.33333334 needs ten characters and the buffer holds four. Failure is reported as in
// std::to_chars: an error code, and a pointer to the end of the buffer. What the buffer then
// contains is not checked.
TEST(NumberText, ReportsAShortBuffer) {
    char buffer[4];
    for (bool portable : {false, true}) {
        const auto r = portable ? Portable::toChars(buffer, buffer + 4, 0.33333334f)
                                : NumberText::toChars(buffer, buffer + 4, 0.33333334f);
        EXPECT_EQ(r.ec, std::errc::value_too_large);
        EXPECT_EQ(r.ptr, buffer + 4);
    }
}

// One read in a form that can be compared. Widening a float to double is exact, so the same type
// serves both.
struct Read {
    std::errc ec;
    long used;
    double value;
};

template <typename T>
Read read(const std::string& text, bool portable) {
    // A failed read must leave its target alone, so the -7 put here has to come back unchanged in
    // those cases.
    T value = T(-7);
    const char* end = text.data() + text.size();
    const auto r = portable ? Portable::fromChars(text.data(), end, value)
                            : NumberText::fromChars(text.data(), end, value);
    return {r.ec, r.ptr - text.data(), static_cast<double>(value)};
}

// NaN is unequal even to itself, so two NaNs count as the same whatever their payload. Other
// values are compared by their bytes, which tells -0 from 0 where == would not.
void expectSameRead(const Read& a, const Read& b, const std::string& text) {
    EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
    EXPECT_EQ(a.used, b.used) << '"' << text << '"';
    if (std::isnan(a.value) || std::isnan(b.value)) {
        EXPECT_TRUE(std::isnan(a.value) && std::isnan(b.value)) << '"' << text << '"';
    } else {
        EXPECT_EQ(std::memcmp(&a.value, &b.value, sizeof a.value), 0)
            << '"' << text << "\" reads " << a.value << " and " << b.value;
    }
}

TEST(NumberText, ReadsWhatTheLibraryReads) {
    // Reading stops at the longest valid number: "1e" and "1e+" use one character because an
    // exponent without digits is not part of it, and "0x10" stops after the 0. An out-of-range
    // number still uses its whole text, five characters for "1e400". "0e-400" is plain zero, not
    // an underflow.
    const struct {
        const char* text;
        std::errc ec;
        long used;
        double value;  // -7 where the value is left alone
    } cases[] = {
        {"0.25", std::errc(), 4, 0.25},
        {"-3", std::errc(), 2, -3},
        {".5", std::errc(), 2, 0.5},
        {"5.", std::errc(), 2, 5},
        {"1E5", std::errc(), 3, 1e5},
        {"1.5e-3x", std::errc(), 6, 0.0015},
        {"1e", std::errc(), 1, 1},
        {"1e+", std::errc(), 1, 1},
        {"0x10", std::errc(), 1, 0},
        {"+1", std::errc::invalid_argument, 0, -7},
        {" 1", std::errc::invalid_argument, 0, -7},
        {".", std::errc::invalid_argument, 0, -7},
        {"-", std::errc::invalid_argument, 0, -7},
        {"-.e1", std::errc::invalid_argument, 0, -7},
        {"", std::errc::invalid_argument, 0, -7},
        {"1e400", std::errc::result_out_of_range, 5, -7},
        {"-1e400", std::errc::result_out_of_range, 6, -7},
        {"1e-400", std::errc::result_out_of_range, 6, -7},
        {"0e-400", std::errc(), 6, 0},
        {"infx", std::errc(), 3, INFINITY},
        {"-Infinity", std::errc(), 9, -INFINITY},
    };
    for (bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable" : "library");
        for (const auto& c : cases) {
            const Read r = read<double>(c.text, portable);
            expectSameRead(r, {c.ec, c.used, c.value}, c.text);
        }
    }
    // Forms whose exact result is the library's business (NaN payloads, subnormals, float
    // limits): the portable version must agree with it.
    const char* texts[] = {
        "nan",
        "NaN",
        "-nan",
        "nan(abc)",
        "nan(",
        "nan(a-b)",
        "4e-320",
        "1e-40",
        "1e-45",
        "7e-46",
        "1e-46",
        "3.4028235e38",
        "3.5e38",
        "1e39",
        "0.1",
        "2.5e-8x",
        "00012.5000",
        "1e0009",
        "123456789012345678901234567890",
        "9007199254740993",
        "1e99999999999999999999",
        "0.000000000000000000000000000001e30",
    };
    // Both types are needed, as their limits differ: 1e39 is an ordinary double but too large for
    // a float.
    for (const char* text : texts) {
        expectSameRead(read<double>(text, true), read<double>(text, false), text);
        expectSameRead(read<float>(text, true), read<float>(text, false), text);
    }
}

#if defined(__cpp_lib_to_chars)

// The library defines __cpp_lib_to_chars once it converts floating-point numbers too, so the
// reference helpers and the test below are built only then.
template <typename T>
std::string libraryText(T value) {
    char buffer[400];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string libraryFixed(double value) {
    char buffer[400];
    return std::string(
        buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr);
}

// Random bit patterns over the whole range, values next to powers of two (where the
// digits that read back are lopsided) and whole numbers: the portable texts are the
// library's, and read back to the same value both ways.
TEST(NumberText, PortableVersionMatchesTheLibrary) {
    // The fixed seed repeats the same bit patterns in each run, so a mismatch can be reproduced.
    std::mt19937_64 random(20240611);
    int mismatches = 0;
    auto checkFloat = [&](float v) {
        // Random bits can also form infinities and NaN, which are left to the tables above.
        if (!std::isfinite(v)) return;
        const std::string text = libraryText(v);
        // The count rises only when the texts differ, thanks to the short-circuit. The first nine
        // mismatches are printed; later ones only count, and the final check on the total still
        // fails.
        if (shortest(v, true) != text && ++mismatches < 10) {
            ADD_FAILURE() << text << " written as " << shortest(v, true);
        }
        expectSameRead(read<float>(text, true), read<float>(text, false), text);
    };
    auto checkDouble = [&](double v) {
        if (!std::isfinite(v)) return;
        const std::string text = libraryText(v);
        if (shortest(v, true) != text && ++mismatches < 10) {
            ADD_FAILURE() << text << " written as " << shortest(v, true);
        }
        // Below 1e30 in magnitude the fixed text is compared as well, tiny values included.
        if (std::fabs(v) < 1e30 && fixed(v, true) != libraryFixed(v) && ++mismatches < 10) {
            ADD_FAILURE() << libraryFixed(v) << " written as " << fixed(v, true);
        }
        expectSameRead(read<double>(text, true), read<double>(text, false), text);
    };
    for (int i = 0; i < 40000; ++i) {
        const auto bits = random();
        float f;
        // One draw serves both types: its low 32 bits as a float, all 64 as a double.
        const auto low = static_cast<std::uint32_t>(bits);
        std::memcpy(&f, &low, sizeof f);
        checkFloat(f);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        checkDouble(d);
    }
    // From the smallest subnormal float, 2^-149, to the largest power of two, 2^127. Both
    // neighbours are tried since the gap between floats changes at a power of two.
    for (int e = -149; e < 128; ++e) {
        const float p = std::ldexp(1.0f, e);
        checkFloat(p);
        checkFloat(std::nextafter(p, 0.0f));
        checkFloat(std::nextafter(p, INFINITY));
    }
    for (int e = -1074; e < 1024; ++e) {
        const double p = std::ldexp(1.0, e);
        checkDouble(p);
        checkDouble(std::nextafter(p, 0.0));
        checkDouble(std::nextafter(p, INFINITY));
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 10000; ++i) {
        // The exponent runs from -10 to 19, so the scale lies between 1e-10 and 1e19.
        const double scale = std::pow(10.0, static_cast<int>(random() % 30) - 10);
        checkDouble(std::round(unit(random) * scale));
        checkDouble(unit(random) * scale);
        checkFloat(static_cast<float>(unit(random) * scale));
    }
    EXPECT_EQ(mismatches, 0);
}

#endif

}  // namespace
}  // namespace orbiclast
