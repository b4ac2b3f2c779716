#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/ImageData.h"

namespace orbiclast {

class CountryOutlines;

// Earth's night side: city lights and the country under every texel, both equirectangular
// like the Earth texture (u = longitude, v = latitude).
//
// `lights` holds the light in its red channel: brighter where more people live per square
// kilometre (from the outlines and the population table), broken into towns by noise.
// `countryIds` names the country under each texel for the planet shader, which dims a struck
// country's lights: the record index in outline order plus one in red (low byte) and green
// (high byte), 0 for sea. The records are those the country map builds (each feature's largest
// outer ring), so the texels agree with the casualty board.
struct EarthNight {
    static constexpr uint64_t kVersion = 1;

    ImageData lights;
    ImageData countryIds;

    static EarthNight paint(const CountryOutlines& outlines,
                            const std::unordered_map<std::string, int64_t>& population, int width,
                            int height, uint64_t seed);
};

}  // namespace orbiclast
