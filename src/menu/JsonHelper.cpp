#include "menu/JsonHelper.h"

namespace orbiclast {

void JsonHelper::dropNulls(nlohmann::json& value) {
    // Depth is bounded: parsed documents by Json::kMaxDepth, built ones by their C++ types.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (it->is_null()) {
                it = value.erase(it);
            } else {
                dropNulls(*it);
                ++it;
            }
        }
    } else if (value.is_array()) {
        for (auto& element : value) dropNulls(element);
    }
}

}  // namespace orbiclast
