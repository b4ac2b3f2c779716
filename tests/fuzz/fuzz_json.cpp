// Every document the game reads goes through Json::parse: it must never throw or crash, must
// refuse nesting past its limit, and what it accepts must survive dump and parse unchanged.

#include <nlohmann/json.hpp>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/Json.h"

using orbiclast::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orbiclast::fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const orbiclast::TextPosition end = Json::positionOf(text, text.size());
    FUZZ_CHECK(end.line >= 1 && end.column >= 1 && end.column <= text.size() + 1);

    auto parsed = Json::parse(text, "fuzz.json");
    if (!parsed) {
        FUZZ_CHECK(!parsed.error().empty());
        FUZZ_CHECK(parsed.error().rfind("fuzz.json", 0) == 0);
        return 0;
    }
    FUZZ_CHECK(parsed.error().empty());
    FUZZ_CHECK(Json::nestingDepth(text, Json::kMaxDepth) <= Json::kMaxDepth);

    const std::string dumped = Json::dump(parsed.document());
    auto again = Json::parse(dumped, "dumped.json");
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.document() == parsed.document());
    FUZZ_CHECK(Json::dump(again.document()) == dumped);

    const nlohmann::json taken = parsed.take();
    FUZZ_CHECK(!parsed.ok());
    FUZZ_CHECK(taken == again.document());
    return 0;
}
