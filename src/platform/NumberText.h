#pragma once

#include <charconv>

namespace orbiclast {

// Floating-point text conversions with the exact results of std::to_chars and std::from_chars
// (C++17 <charconv>), for every standard library the game is built with. Recipes, replays and
// settings are shared between builds, so a number must read and print the same everywhere.
// Where the library has floating-point <charconv>, these call it; elsewhere (the browser
// build's libc++) they use the `Portable` versions, which give the same bytes.
class NumberText {
public:
    // Shortest text that reads back as `value`: fixed or scientific, whichever is shorter (fixed
    // on a tie), as std::to_chars(first, last, value) writes it: "0.1", "1e+20", "-inf", "nan".
    static std::to_chars_result toChars(char* first, char* last, float value);
    static std::to_chars_result toChars(char* first, char* last, double value);
    // Fixed notation with the shortest digits that read back as `value`; a whole number is
    // written with all its exact digits (1e23 gives "99999999999999991611392").
    static std::to_chars_result toCharsFixed(char* first, char* last, double value);

    // Reads the longest prefix of [first, last) that is a number in std::chars_format::general:
    // an optional '-', digits with an optional point and exponent, "inf", "infinity" or "nan"
    // (any case). No '+', blank or hexadecimal prefix. A number outside the type's range (huge,
    // or so small that it reads as 0) gives errc::result_out_of_range and leaves `value` alone;
    // no number gives errc::invalid_argument.
    static std::from_chars_result fromChars(const char* first, const char* last, float& value);
    static std::from_chars_result fromChars(const char* first, const char* last, double& value);

    // The library-independent versions, built everywhere so that the desktop tests check them
    // against the library's own.
    struct Portable {
        static std::to_chars_result toChars(char* first, char* last, float value);
        static std::to_chars_result toChars(char* first, char* last, double value);
        static std::to_chars_result toCharsFixed(char* first, char* last, double value);
        static std::from_chars_result fromChars(const char* first, const char* last, float& value);
        static std::from_chars_result fromChars(const char* first, const char* last, double& value);
    };
};

}  // namespace orbiclast
