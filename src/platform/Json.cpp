#include "platform/Json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/NumberText.h"

namespace orbiclast {

JsonParseResult JsonParseResult::success(nlohmann::json document) {
    JsonParseResult result;
    result.document_ = std::make_unique<nlohmann::json>(std::move(document));
    return result;
}

JsonParseResult JsonParseResult::failure(std::string message) {
    JsonParseResult result;
    result.error_ = message.empty() ? std::string("unknown JSON error") : std::move(message);
    return result;
}

JsonParseResult::JsonParseResult(JsonParseResult&& other) noexcept = default;
JsonParseResult& JsonParseResult::operator=(JsonParseResult&& other) noexcept = default;
JsonParseResult::~JsonParseResult() = default;

nlohmann::json JsonParseResult::take() {
    nlohmann::json out = std::move(*document_);
    document_.reset();
    error_ = "document already taken";
    return out;
}

namespace {

std::string located(std::string_view source, TextPosition at, std::string_view what) {
    std::string out(source);
    out += ':' + std::to_string(at.line) + ':' + std::to_string(at.column) + ": ";
    out += what;
    return out;
}

// nlohmann's message starts with its own "[json.exception...] parse error at line L, column C: "
// prefix; the position is reported by us, so keep only the description after it.
std::string_view description(std::string_view what) {
    if (auto column = what.find("column "); column != std::string_view::npos) {
        if (auto colon = what.find(": ", column); colon != std::string_view::npos) {
            return what.substr(colon + 2);
        }
    }
    if (auto bracket = what.find("] "); bracket != std::string_view::npos) {
        return what.substr(bracket + 2);
    }
    return what;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `token` is a JSON number beyond a double's range. The decimal exponent of its leading
// digit decides, so that an exponent of any length is no work; only the decade of the largest
// double (1.8e308) needs converting.
bool isHugeNumber(std::string_view token) {
    std::size_t i = 0;
    if (i < token.size() && token[i] == '-') ++i;
    const std::size_t intStart = i;
    while (i < token.size() && isDigit(token[i])) ++i;
    const std::size_t intEnd = i;
    if (intEnd == intStart || (token[intStart] == '0' && intEnd - intStart > 1)) return false;
    std::size_t fracStart = i;
    std::size_t fracEnd = i;
    if (i < token.size() && token[i] == '.') {
        fracStart = ++i;
        while (i < token.size() && isDigit(token[i])) ++i;
        fracEnd = i;
        if (fracEnd == fracStart) return false;
    }
    std::int64_t exponent = 0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        const bool negative = i < token.size() && token[i] == '-';
        if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
        const std::size_t expStart = i;
        for (; i < token.size() && isDigit(token[i]); ++i) {
            exponent = std::min<std::int64_t>(exponent * 10 + (token[i] - '0'), 1'000'000'000);
        }
        if (i == expStart) return false;
        if (negative) exponent = -exponent;
    }
    if (i != token.size()) return false;
    // Decimal exponent of the leading non-zero digit, counted as digits before the point.
    std::int64_t magnitude = 0;
    bool nonZero = false;
    for (std::size_t k = intStart; k < intEnd && !nonZero; ++k) {
        if (token[k] != '0') {
            magnitude = static_cast<std::int64_t>(intEnd - k);
            nonZero = true;
        }
    }
    for (std::size_t k = fracStart; k < fracEnd && !nonZero; ++k) {
        if (token[k] != '0') {
            magnitude = -static_cast<std::int64_t>(k - fracStart);
            nonZero = true;
        }
    }
    if (!nonZero || magnitude + exponent < 309) return false;
    if (magnitude + exponent > 309) return true;
    double value = 0.0;
    return NumberText::fromChars(token.data(), token.data() + token.size(), value).ec ==
           std::errc::result_out_of_range;
}

// Follows a JSON text character by character, telling what lies inside strings.
struct StringScan {
    bool inString = false;
    bool escaped = false;
    // True when `c` belongs to a string (its closing quote included, its opening one not).
    bool step(char c) {
        if (!inString) {
            inString = c == '"';
            return false;
        }
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            inString = false;
        }
        return true;
    }
};

// `text` with every huge number outside strings replaced by null; false when there was none.
bool replaceHugeNumbers(std::string_view text, std::string& out) {
    bool replaced = false;
    StringScan scan;
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (!scan.inString && (c == '-' || isDigit(c))) {
            std::size_t end = i;
            while (end < text.size() &&
                   (isDigit(text[end]) || text[end] == '-' || text[end] == '+' ||
                    text[end] == '.' || text[end] == 'e' || text[end] == 'E')) {
                ++end;
            }
            const std::string_view token = text.substr(i, end - i);
            if (isHugeNumber(token)) {
                out += "null";
                replaced = true;
            } else {
                out += token;
            }
            i = end;
            continue;
        }
        scan.step(c);
        out += c;
        ++i;
    }
    return replaced;
}

}  // namespace

std::size_t Json::nestingDepth(std::string_view text, std::size_t limit, std::size_t* offset) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    StringScan scan;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (scan.step(c)) continue;
        switch (c) {
            case '[':
            case '{':
                if (++depth > deepest) deepest = depth;
                if (depth > limit) {
                    if (offset) *offset = i;
                    return depth;
                }
                break;
            case ']':
            case '}':
                // Unbalanced closers are the parser's to report.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

TextPosition Json::positionOf(std::string_view text, std::size_t byteOffset) {
    TextPosition at;
    const std::size_t end = byteOffset < text.size() ? byteOffset : text.size();
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++at.column;
        }
    }
    // An offset past the end (unexpected end of input) points just after the last character.
    if (byteOffset > text.size()) at.column += byteOffset - text.size();
    return at;
}

JsonParseResult Json::parse(std::string_view text, std::string_view sourceName) {
    std::size_t deepAt = 0;
    if (nestingDepth(text, kMaxDepth, &deepAt) > kMaxDepth) {
        return JsonParseResult::failure(
            located(sourceName, positionOf(text, deepAt),
                    "document nested deeper than " + std::to_string(kMaxDepth) + " levels"));
    }
    try {
        return JsonParseResult::success(nlohmann::json::parse(text.begin(), text.end()));
    } catch (const nlohmann::json::parse_error& e) {
        // `byte` counts the characters read, the offending one included.
        const std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        return JsonParseResult::failure(
            located(sourceName, positionOf(text, offset), description(e.what())));
    } catch (const std::exception& e) {
        return JsonParseResult::failure(std::string(sourceName) + ": " +
                                        std::string(description(e.what())));
    }
}

JsonParseResult Json::parseHugeNumbersAsNull(std::string_view text, std::string_view sourceName) {
    JsonParseResult parsed = parse(text, sourceName);
    if (parsed) return parsed;
    std::string replaced;
    if (!replaceHugeNumbers(text, replaced)) return parsed;
    JsonParseResult again = parse(replaced, sourceName);
    // Any other fault is reported where it sits in the original text.
    return again ? std::move(again) : std::move(parsed);
}

JsonParseResult Json::parseFile(const std::string& path) {
    FileRead read = Files::read(path);
    if (!read.ok) return JsonParseResult::failure(read.error);
    return parse(read.content, path);
}

std::string Json::dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Json::dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace orbiclast
