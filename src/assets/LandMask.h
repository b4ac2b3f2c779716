#pragma once

#include <cstdint>
#include <vector>

#include "assets/CountryOutlines.h"

namespace orbiclast {

// Land and sea of an equirectangular grid (row 0 at latitude -90, column 0 at longitude -180),
// decided at each cell centre by the country polygons (even-odd over a polygon's rings, so
// holes stay sea; a cell inside any polygon is land). A polygon with a point off the globe
// (longitude beyond ±180, latitude beyond ±90, or not a number) is skipped; CountryOutlines
// never makes one.
class LandMask {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> land;  // 1 land, 0 sea

    static LandMask rasterize(const CountryOutlines& outlines, int width, int height);

    bool isLand(int x, int y) const {
        return land[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] !=
               0;
    }

    // For every cell, the distance in cells to the coast (0 for a cell next to the other
    // kind), along 8-neighbour paths (steps of 1 and sqrt 2, within 8 % of the straight
    // distance), capped at `limit`; columns wrap around at longitude ±180.
    std::vector<float> coastDistance(float limit) const;
};

}  // namespace orbiclast
