/*
 * Turns JSON text into country outlines and into a table of populations by country name. Outlines
 * pass from load through parse, readCountry and readRing, and the first problem found at any depth
 * refuses the whole document. Its reason travels back up through the `error` string, gaining the
 * feature's index and name on the way, until load logs it. The population table is just as strict
 * but gives no reason.
 */
#include "assets/CountryOutlines.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace orbiclast {
namespace {

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// reason.
bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// Empty when the ring is a list of (longitude, latitude) positions on the globe, else why not.
std::string readRing(const nlohmann::json& ring, CountryOutlines::Ring& out) {
    // An empty list passes and gives an empty ring. On failure `out` may hold the positions read
    // so far, so the caller must discard it.
    if (!ring.is_array()) return "a ring is not a list of positions";
    out.reserve(ring.size());
    for (const auto& position : ring) {
        // Numbers after the first two, such as a height, are ignored.
        if (!position.is_array() || position.size() < 2 || !position[0].is_number() ||
            !position[1].is_number())
            return "a ring is not a list of positions";
        // Checked as doubles: a huge number must not become a float infinity first.
        const double lon = position[0].get<double>();
        const double lat = position[1].get<double>();
        // The limits themselves are allowed: longitude 180 passes and 180.5 does not.
        if (!std::isfinite(lon) || !std::isfinite(lat) || std::abs(lon) > 180.0 ||
            std::abs(lat) > 90.0) {
            return "position (" + position[0].dump() + ", " + position[1].dump() +
                   ") is off the globe (longitude -180..180, latitude -90..90)";
        }
        out.emplace_back(static_cast<float>(lon), static_cast<float>(lat));
    }
    return {};
}

// On failure `out` may be half filled, with the name but only some polygons; parse drops it.
bool readCountry(const nlohmann::json& feature, size_t index, CountryOutlines::Country& out,
                 std::string* error) {
    const std::string which = "feature " + std::to_string(index);
    if (!feature.is_object()) return fail(error, which + " is not an object");
    const auto properties = feature.find("properties");
    if (properties == feature.end() || !properties->is_object())
        return fail(error, which + " has no properties");
    const auto admin = properties->find("ADMIN");
    if (admin == properties->end() || !admin->is_string())
        return fail(error, which + " has no ADMIN name");
    out.name = admin->get<std::string>();
    // The index too: a name may be empty or repeated.
    const std::string named = which + " (\"" + out.name + "\")";
    const auto geometry = feature.find("geometry");
    if (geometry == feature.end() || !geometry->is_object())
        return fail(error, named + ": no geometry");
    const auto coordinates = geometry->find("coordinates");
    if (coordinates == geometry->end() || !coordinates->is_array())
        return fail(error, named + ": no coordinates");
    // Expects the nesting of a GeoJSON MultiPolygon: polygons, rings, positions. The geometry's
    // type is not looked at, so a plain Polygon, one level shallower, fails in readRing, which
    // finds bare numbers where it wants positions. An empty list gives a country without polygons.
    for (const auto& polygon : *coordinates) {
        if (!polygon.is_array()) return fail(error, named + ": a polygon is not an array");
        CountryOutlines::Polygon rings;
        for (const auto& ring : polygon) {
            CountryOutlines::Ring points;
            if (std::string problem = readRing(ring, points); !problem.empty())
                return fail(error, named + ": " + problem);
            rings.push_back(std::move(points));
        }
        out.polygons.push_back(std::move(rings));
    }
    return true;
}

}  // namespace

std::optional<CountryOutlines> CountryOutlines::parse(std::string_view text, std::string* error) {
    // The last argument turns exceptions off; bad text comes back as a discarded value instead.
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
    // Countries keep the order of the features, and repeated names stay separate entries. An empty
    // features array is a success with no countries.
    for (size_t i = 0; i < features->size(); ++i) {
        Country country;
        if (!readCountry((*features)[i], i, country, error)) return std::nullopt;
        outlines.countries.push_back(std::move(country));
    }
    return outlines;
}

// Expects a list of rows such as {"country": "A", "population": 5}; one bad row refuses the whole
// table, while an empty list gives an empty one.
std::optional<std::unordered_map<std::string, int64_t>> CountryOutlines::parsePopulation(
    std::string_view text) {
    // The engine's reader bounds the nesting depth.
    JsonParseResult parsed = Json::parse(text, "countries_population");
    if (!parsed.ok() || !parsed.document().is_array()) return std::nullopt;
    const nlohmann::json& doc = parsed.document();
    std::unordered_map<std::string, int64_t> table;
    for (const nlohmann::json& row : doc) {
        if (!row.is_object()) return std::nullopt;
        // The type checks in the condition below come before the reads, as get would throw on a
        // wrong type. Only non-negative whole numbers count as unsigned, so -1 and 5.0 are
        // refused, and the bound keeps the conversion to int64_t from overflowing.
        const auto name = row.find("country");
        const auto people = row.find("population");
        // A count of people, as the country map takes it; a name listed twice is refused
        // there too.
        if (name == row.end() || !name->is_string() || people == row.end() ||
            !people->is_number_unsigned() ||
            people->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            return std::nullopt;
        // emplace leaves an existing entry alone and returns false in `second`, which is how a
        // repeated name shows up.
        if (!table.emplace(name->get<std::string>(), people->get<int64_t>()).second)
            return std::nullopt;
    }
    return table;
}

// Both failures give nullopt, so the caller can carry on without outlines; an unreadable file is
// logged as a warning, a damaged one as an error with parse's reason.
std::optional<CountryOutlines> CountryOutlines::load(const std::string& path) {
    const FileRead read = Files::read(path);
    if (!read.ok) {
        Log::warning("country outlines " + read.error +
                     "; Earth is drawn without continents (reinstall the game's assets)");
        return std::nullopt;
    }
    std::string error;
    auto outlines = parse(read.content, &error);
    if (!outlines)
        Log::error("country outlines in " + path + " are damaged (" + error +
                   "); Earth is drawn without continents (reinstall the game's assets)");
    return outlines;
}

std::string CountryOutlines::defaultPath() {
    return Resources::assetsDir() + "/resources/countries_cleaned.json";
}

}  // namespace orbiclast
