/*
 * Paints night lights and a country index for each texel from the outlines and a population table.
 * A first sweep over the texels finds the country under each centre and adds up the countries'
 * areas; a second one writes both images from that. The sweeps can't be merged, since a country's
 * brightness depends on its density and so on its complete area. The position of a country in the
 * outlines is the shared key of the records, areas, brightness values and written ids.
 */
#include "assets/EarthNight.h"

#include <algorithm>
#include <cmath>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "art/SphereNoise.h"
#include "assets/CountryOutlines.h"
#include "countries/CountryLookup.h"
#include "countries/RingThinning.h"
#include "state/Country.h"

namespace orbiclast {
namespace {

constexpr double kEarthRadiusKm = 6371.0;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

EarthNight EarthNight::paint(const CountryOutlines& outlines,
                             const std::unordered_map<std::string, int64_t>& population, int width,
                             int height, uint64_t seed) {
    EarthNight out;
    width = std::max(1, width);
    height = std::max(1, height);
    out.lights = ImageData(width, height);
    out.countryIds = ImageData(width, height);

    // One record per outline country in the same order, even when it has no ring, because lookup
    // results are used as indices into this list. Skipping one would shift the ids after it.
    std::vector<std::shared_ptr<Country>> records;
    for (const auto& c : outlines.countries) {
        auto record = std::make_shared<Country>();
        record->name = c.name;
        // Size here is the number of points, not the area; on a tie the earlier polygon stays.
        const CountryOutlines::Ring* largest = nullptr;
        for (const auto& polygon : c.polygons) {
            if (!polygon.empty() && (!largest || polygon[0].size() > largest->size()))
                largest = &polygon[0];
        }
        if (largest) record->polygons.emplace_back(RingThinning::minify(*largest));
        records.push_back(std::move(record));
    }
    CountryLookup lookup;
    lookup.build(records);

    // The country under every texel centre, and each country's area.
    std::vector<int> owner(static_cast<size_t>(width) * static_cast<size_t>(height), -1);
    std::vector<double> area(records.size(), 0.0);
    // Texel size at the equator; the cosine below shrinks it, so at 60 degrees latitude a texel
    // counts half.
    const double cellKm2 = (2.0 * kPi * kEarthRadiusKm / width) * (kPi * kEarthRadiusKm / height);
    for (int y = 0; y < height; ++y) {
        const double lat = (y + 0.5) / height * 180.0 - 90.0;
        const double rowKm2 = cellKm2 * std::cos(lat * kPi / 180.0);
        for (int x = 0; x < width; ++x) {
            const double lon = (x + 0.5) / width * 360.0 - 180.0;
            const int c = lookup.find(static_cast<float>(lon), static_cast<float>(lat));
            owner[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
            if (c >= 0) area[static_cast<size_t>(c)] += rowKm2;
        }
    }
    // Brightness per country from its density: log scale, 1000 people per km2 is full.
    std::vector<float> base(records.size(), 0.0f);
    for (size_t c = 0; c < records.size(); ++c) {
        const auto people = population.find(records[c]->name);
        // A country missing from the table, or too small to cover a texel centre, stays at 0,
        // which also avoids dividing by a zero area. A density of 9 gives log10(10) / 2.5 = 0.4,
        // and 99 gives 0.8.
        if (people == population.end() || area[c] <= 0.0) continue;
        const double density = static_cast<double>(people->second) / area[c];
        base[c] = static_cast<float>(std::clamp(std::log10(1.0 + density) / 2.5, 0.0, 1.0));
    }

    const int noiseSeed = static_cast<int>(seed % 1000);
    for (int y = 0; y < height; ++y) {
        const double lat = ((y + 0.5) / height * 180.0 - 90.0) * kPi / 180.0;
        for (int x = 0; x < width; ++x) {
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const int c = owner[i];
            uint8_t* id = out.countryIds.pixel(x, y);
            // Index 300 becomes 301, stored as red 45 and green 1; the shift by one leaves 0 for
            // sea.
            const int code = c + 1;
            id[0] = static_cast<uint8_t>(code & 0xff);
            id[1] = static_cast<uint8_t>((code >> 8) & 0xff);
            id[2] = 0;
            id[3] = 255;
            uint8_t* light = out.lights.pixel(x, y);
            light[1] = light[2] = 0;
            light[3] = 255;
            if (c < 0) {
                light[0] = 0;
                continue;
            }
            // Towns: bright cores of a cellular pattern, more of them where more people live.
            const double lon = ((x + 0.5) / width * 360.0 - 180.0) * kPi / 180.0;
            // Noise is sampled on the unit sphere, so towns join up across the 180th meridian and
            // don't stretch near the poles.
            const glm::vec3 p(static_cast<float>(std::cos(lat) * std::cos(lon)),
                              static_cast<float>(std::sin(lat)),
                              static_cast<float>(std::cos(lat) * std::sin(lon)));
            const float b = base[static_cast<size_t>(c)];
            if (b <= 0.0f) {
                light[0] = 0;
                continue;
            }
            const SphereNoise::Cells cells =
                SphereNoise::cellular(p * 50.0f, static_cast<uint32_t>(noiseSeed));
            // A cell's point is a town with a chance that grows with the density.
            const float chance = (SphereNoise::hash(cells.id) % 1000u) / 1000.0f;
            const float town =
                chance < 0.9f * std::pow(b, 0.7f) ? std::exp(-cells.f1 * cells.f1 * 5.0f) : 0.0f;
            // With b = 0.4 a town centre gives 0.74 + 0.04 = 0.78, written as 199, and the land
            // between towns 0.04, written as 10. At b = 1 the sum reaches 1.2, hence the clamp.
            const float v = town * (0.5f + 0.6f * b) + 0.1f * b;
            light[0] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        }
    }
    return out;
}

}  // namespace orbiclast
