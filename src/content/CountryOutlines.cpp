#include "content/CountryOutlines.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Log.h"

namespace orbiclast {
namespace {

bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

bool readRing(const nlohmann::json& ring, CountryOutlines::Ring& out) {
    if (!ring.is_array()) return false;
    out.reserve(ring.size());
    for (const auto& position : ring) {
        if (!position.is_array() || position.size() < 2 || !position[0].is_number() ||
            !position[1].is_number())
            return false;
        out.emplace_back(position[0].get<float>(), position[1].get<float>());
    }
    return true;
}

bool readCountry(const nlohmann::json& feature, CountryOutlines::Country& out, std::string* error) {
    if (!feature.is_object()) return fail(error, "a feature is not an object");
    const auto properties = feature.find("properties");
    if (properties == feature.end() || !properties->is_object())
        return fail(error, "a feature has no properties");
    const auto admin = properties->find("ADMIN");
    if (admin == properties->end() || !admin->is_string())
        return fail(error, "a feature has no ADMIN name");
    out.name = admin->get<std::string>();
    const auto geometry = feature.find("geometry");
    if (geometry == feature.end() || !geometry->is_object())
        return fail(error, out.name + ": no geometry");
    const auto coordinates = geometry->find("coordinates");
    if (coordinates == geometry->end() || !coordinates->is_array())
        return fail(error, out.name + ": no coordinates");
    for (const auto& polygon : *coordinates) {
        if (!polygon.is_array()) return fail(error, out.name + ": a polygon is not an array");
        CountryOutlines::Polygon rings;
        for (const auto& ring : polygon) {
            CountryOutlines::Ring points;
            if (!readRing(ring, points))
                return fail(error, out.name + ": a ring is not a list of positions");
            rings.push_back(std::move(points));
        }
        out.polygons.push_back(std::move(rings));
    }
    return true;
}

}  // namespace

std::optional<CountryOutlines> CountryOutlines::parse(std::string_view text, std::string* error) {
    const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        fail(error, "not valid JSON");
        return std::nullopt;
    }
    if (!doc.is_object()) {
        fail(error, "the document is not an object");
        return std::nullopt;
    }
    const auto features = doc.find("features");
    if (features == doc.end() || !features->is_array()) {
        fail(error, "no features array");
        return std::nullopt;
    }
    CountryOutlines outlines;
    outlines.countries.reserve(features->size());
    for (const auto& feature : *features) {
        Country country;
        if (!readCountry(feature, country, error)) return std::nullopt;
        outlines.countries.push_back(std::move(country));
    }
    return outlines;
}

std::optional<CountryOutlines> CountryOutlines::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::warning("country outlines not found at " + path +
                     "; Earth is drawn without continents (reinstall the game's assets)");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto outlines = parse(text.str(), &error);
    if (!outlines)
        Log::warning("country outlines in " + path + " are damaged (" + error +
                     "); Earth is drawn without continents (reinstall the game's assets)");
    return outlines;
}

std::string CountryOutlines::defaultPath() {
    const std::string relative = "/resources/countries_cleaned.json";
    for (const std::string root : {ORBICLAST_SOURCE_ASSETS, ORBICLAST_INSTALL_ASSETS}) {
        std::error_code ec;
        if (std::filesystem::exists(root + relative, ec)) return root + relative;
    }
    return std::string(ORBICLAST_SOURCE_ASSETS) + relative;
}

}  // namespace orbiclast
