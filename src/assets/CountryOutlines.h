#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orbiclast {

// The country outlines of the "countries_cleaned" resource, as the texture generator needs
// them: every polygon with all its rings (holes included), points as (longitude, latitude) in
// degrees. The game's country map reads the same document through its own loader.
class CountryOutlines {
public:
    using Ring = std::vector<glm::vec2>;
    using Polygon = std::vector<Ring>;  // ring 0 outer, the rest holes
    struct Country {
        std::string name;
        std::vector<Polygon> polygons;
    };

    std::vector<Country> countries;

    // Parses a GeoJSON FeatureCollection whose features carry "properties"."ADMIN" and
    // MultiPolygon "geometry"."coordinates". A malformed document gives nullopt and, when
    // `error` is given, a one-line reason; it never throws.
    static std::optional<CountryOutlines> parse(std::string_view text,
                                                std::string* error = nullptr);
    // The "countries_population" table: country name to people. nullopt when the text is not
    // an array of {"country": text, "population": integer 0..INT64_MAX} with each name once.
    static std::optional<std::unordered_map<std::string, int64_t>> parsePopulation(
        std::string_view text);
    // Reads and parses a file; a missing or bad file is logged once as a warning.
    static std::optional<CountryOutlines> load(const std::string& path);
    // resources/countries_cleaned.json in the assets folder in use (Resources::assetsDir).
    static std::string defaultPath();
};

}  // namespace orbiclast
