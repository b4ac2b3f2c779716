#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace orbiclast {

// The JSON conversions of persisted values. Only the menu includes this header (it carries the
// JSON library).
class JsonHelper {
public:
    // Compact JSON text of `value`, with members whose value is null left out.
    template <class T>
    static std::string SerializeObject(const T& value) {
        nlohmann::json document = value;
        dropNulls(document);
        return Json::dump(document);
    }

    // A T read from JSON text, or nullopt (with the reason in `error`) when the text is no
    // JSON or does not convert to T. Members that T lacks are ignored by T's own conversion;
    // null members are left out before converting.
    template <class T>
    static std::optional<T> DeserializeObject(std::string_view text, std::string* error = nullptr) {
        JsonParseResult parsed = Json::parse(text, "value");
        if (!parsed) {
            if (error) *error = parsed.error();
            return std::nullopt;
        }
        nlohmann::json document = parsed.take();
        dropNulls(document);
        try {
            return document.get<T>();
        } catch (const nlohmann::json::exception& e) {
            if (error) *error = e.what();
            return std::nullopt;
        }
    }

private:
    static void dropNulls(nlohmann::json& value);
};

}  // namespace orbiclast
