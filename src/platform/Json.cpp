#include "platform/Json.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "platform/Files.h"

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

}  // namespace

std::size_t Json::nestingDepth(std::string_view text, std::size_t limit, std::size_t* offset) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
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
