#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace orbiclast {

// The outcome of reading one JSON document: the document, or a message for the log that names
// the source and, for a syntax error, its line and column ("countries.json:3:7: ..."). Owns the
// document; `take()` moves it out, after which ok() is false.
class JsonParseResult {
public:
    static JsonParseResult success(nlohmann::json document);
    static JsonParseResult failure(std::string message);

    JsonParseResult(JsonParseResult&& other) noexcept;
    JsonParseResult& operator=(JsonParseResult&& other) noexcept;
    ~JsonParseResult();

    bool ok() const { return document_ != nullptr; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const nlohmann::json& document() const { return *document_; }
    nlohmann::json& document() { return *document_; }
    nlohmann::json take();

    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    JsonParseResult() = default;

    std::unique_ptr<nlohmann::json> document_;
    std::string error_;
};

// 1-based line and column (in characters, a UTF-8 sequence counting once) of a byte offset.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// The one door through which the game reads JSON. Documents nested deeper than kMaxDepth are
// refused before the JSON library sees them: it recurses when copying or destroying a document,
// so a hostile file could otherwise overflow the stack. Nothing here throws.
class Json {
public:
    static constexpr std::size_t kMaxDepth = 256;

    static JsonParseResult parse(std::string_view text, std::string_view sourceName);

    // Like parse, but a number too large for a double (1e309), for which the JSON library
    // refuses the whole document, reads as null. For documents whose readers skip the entries
    // they cannot use: one such number then costs one entry, not all of them.
    static JsonParseResult parseHugeNumbersAsNull(std::string_view text,
                                                  std::string_view sourceName);

    // Reads the whole file; a file that cannot be read is a failure naming the path and reason.
    static JsonParseResult parseFile(const std::string& path);

    // Compact text. Invalid UTF-8 inside strings becomes U+FFFD instead of throwing.
    static std::string dump(const nlohmann::json& value);
    static std::string dump(const nlohmann::ordered_json& value);

    // Deepest array/object nesting of `text`, brackets inside strings not counting. The scan
    // stops at the first bracket that passes `limit` (returning limit + 1) and stores its byte
    // offset in `offset`.
    static std::size_t nestingDepth(std::string_view text, std::size_t limit,
                                    std::size_t* offset = nullptr);

    static TextPosition positionOf(std::string_view text, std::size_t byteOffset);
};

}  // namespace orbiclast
