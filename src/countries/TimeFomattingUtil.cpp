#include "countries/TimeFomattingUtil.h"

#include <cstdint>

namespace orbiclast {

namespace {

struct Span {
    bool negative;
    int64_t days;
    int hours;
    int minutes;
    int seconds;
};

// 64-bit so the magnitude of the lowest int still fits.
Span split(int durationSeconds) {
    const int64_t total = durationSeconds;
    const int64_t magnitude = total < 0 ? -total : total;
    return {total < 0, magnitude / 86'400, static_cast<int>(magnitude / 3'600 % 24),
            static_cast<int>(magnitude / 60 % 60), static_cast<int>(magnitude % 60)};
}

std::string twoDigits(int value) {
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

std::string TimeFomattingUtil::formatLoadingDuration(int durationSeconds) {
    const Span span = split(durationSeconds);
    std::string text = span.negative ? "-" : "";
    if (span.days > 0) {
        text += std::to_string(span.days) + "d\n" + twoDigits(span.hours) + ":" +
                twoDigits(span.minutes) + ":" + twoDigits(span.seconds);
    } else if (span.hours > 0) {
        text +=
            twoDigits(span.hours) + ":" + twoDigits(span.minutes) + ":" + twoDigits(span.seconds);
    } else if (span.minutes > 0) {
        text += twoDigits(span.minutes) + ":" + twoDigits(span.seconds);
    } else {
        text += twoDigits(span.seconds);
    }
    return text;
}

std::string TimeFomattingUtil::formatInformativeDuration(int durationSeconds) {
    const Span span = split(durationSeconds);
    std::string text = span.negative ? "-" : "";
    if (span.days > 0) {
        text += std::to_string(span.days) + "d " + twoDigits(span.hours) + "h " +
                twoDigits(span.minutes) + "m " + twoDigits(span.seconds) + "s";
    } else if (span.hours > 0) {
        text += twoDigits(span.hours) + "h " + twoDigits(span.minutes) + "m " +
                twoDigits(span.seconds) + "s";
    } else if (span.minutes > 0) {
        text += twoDigits(span.minutes) + "m " + twoDigits(span.seconds) + "s";
    } else {
        text += twoDigits(span.seconds) + "s";
    }
    return text;
}

}  // namespace orbiclast
