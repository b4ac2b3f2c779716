// The unlocked planets are a JSON text in the settings file, which anyone can edit: any text
// must read as a set of planet ids 0 to 12, with a reason whenever something in it was left
// out, and the ids must survive the compact array the menu writes back.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "menu/MenuController.h"
#include "platform/Json.h"

using orbiclast::MenuController;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orbiclast::fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MenuController::StoredPlanets read = MenuController::readAllowedPlanets(text);
    for (int id : read.ids) FUZZ_CHECK(id >= 0 && id < MenuController::kPlanetCount);
    FUZZ_CHECK(read.problem.size() <= 400);

    // Without a reason, the text is an array of exactly those ids (repeats allowed).
    // A number too large for a double costs its own entry only, so it is read as null here too.
    const auto parsed = orbiclast::Json::parseHugeNumbersAsNull(text, "allowed_planets");
    if (read.problem.empty()) {
        FUZZ_CHECK(parsed.ok() && parsed.document().is_array());
        std::set<int> listed;
        for (const nlohmann::json& element : parsed.document()) {
            FUZZ_CHECK(element.is_number_integer());
            listed.insert(element.get<int>());
        }
        FUZZ_CHECK(listed == read.ids);
    } else if (!parsed.ok() || !parsed.document().is_array()) {
        FUZZ_CHECK(read.ids.empty());
    }

    nlohmann::json array = nlohmann::json::array();
    for (int id : read.ids) array.push_back(id);
    const MenuController::StoredPlanets again = MenuController::readAllowedPlanets(array.dump());
    FUZZ_CHECK(again.problem.empty());
    FUZZ_CHECK(again.ids == read.ids);
    return 0;
}
