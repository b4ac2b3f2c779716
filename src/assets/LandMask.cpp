/*
 * Rasterizes country polygons into a grid of land and sea cells and measures how far each cell
 * lies from the coast. Filling goes row by row: the polygon's edges are cut at the latitude of the
 * row's centre, and the cells between pairs of cuts become land. The distances come from a
 * shortest-path search that starts at all coast cells together and stays within land or within
 * sea.
 */
#include "assets/LandMask.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

namespace orbiclast {
namespace {

// Beyond the globe's range the scanline maths below would cast out-of-range floats to int.
bool onTheGlobe(const CountryOutlines::Polygon& polygon) {
    for (const auto& ring : polygon)
        for (const auto& p : ring)
            if (!(std::abs(p.x) <= 180.0f && std::abs(p.y) <= 90.0f)) return false;  // NaN too
    return true;
}

void fillPolygon(const CountryOutlines::Polygon& polygon, LandMask& mask,
                 std::vector<float>& crossings) {
    // The start values are deliberately the wrong way round, so the first point replaces both. A
    // polygon without points has no edges to cross and fills nothing.
    float minLat = 90.0f;
    float maxLat = -90.0f;
    for (const auto& ring : polygon)
        for (const auto& p : ring) {
            minLat = std::min(minLat, p.y);
            maxLat = std::max(maxLat, p.y);
        }
    const float rowsPerDegree = static_cast<float>(mask.height) / 180.0f;
    const float colsPerDegree = static_cast<float>(mask.width) / 360.0f;
    const int firstRow =
        std::max(0, static_cast<int>(std::floor((minLat + 90.0f) * rowsPerDegree)));
    const int lastRow =
        std::min(mask.height - 1, static_cast<int>(std::ceil((maxLat + 90.0f) * rowsPerDegree)));
    for (int y = firstRow; y <= lastRow; ++y) {
        // Latitude of the row's centre: with 180 rows, row 100 gives 100.5 - 90 = 10.5 degrees.
        const float lat = (static_cast<float>(y) + 0.5f) / rowsPerDegree - 90.0f;
        crossings.clear();
        for (const auto& ring : polygon) {
            const size_t n = ring.size();
            for (size_t i = 0; i < n; ++i) {
                const glm::vec2 a = ring[i];
                const glm::vec2 b = ring[(i + 1) % n];
                // Half-open test: a vertex exactly on the scanline counts once.
                if ((a.y <= lat) == (b.y <= lat)) continue;
                // The division cannot be by zero, as the test above lets through only edges whose
                // ends lie on different sides of the scanline.
                crossings.push_back(a.x + (lat - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        // Each ring is closed, so it crosses the scanline an even number of times and the sorted
        // crossings pair up as entry and exit. A hole's crossings fall between the outer ones and
        // so cut a gap.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Columns whose centre lies in [x0, x1).
            const float c0 = (crossings[i] + 180.0f) * colsPerDegree - 0.5f;
            const float c1 = (crossings[i + 1] + 180.0f) * colsPerDegree - 0.5f;
            // With 360 columns, crossings at 10.2 and 12.5 degrees give c0 = 189.7 and c1 = 192,
            // so columns 190 and 191 are filled. Column 192 has its centre exactly on 12.5 and is
            // left to whatever begins there.
            const int x0 = std::max(0, static_cast<int>(std::ceil(c0)));
            const int x1 = std::min(mask.width - 1, static_cast<int>(std::ceil(c1)) - 1);
            uint8_t* row =
                mask.land.data() + static_cast<size_t>(y) * static_cast<size_t>(mask.width);
            for (int x = x0; x <= x1; ++x) row[x] = 1;
        }
    }
}

}  // namespace

LandMask LandMask::rasterize(const CountryOutlines& outlines, int width, int height) {
    LandMask mask;
    mask.width = width;
    mask.height = height;
    mask.land.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // One buffer serves all polygons, so its memory is reused from row to row.
    std::vector<float> crossings;
    for (const auto& country : outlines.countries)
        for (const auto& polygon : country.polygons)
            if (onTheGlobe(polygon)) fillPolygon(polygon, mask, crossings);
    return mask;
}

std::vector<float> LandMask::coastDistance(float limit) const {
    // Starting at the limit is what caps the result: a path as long as the limit or longer is
    // never taken. A grid without a coast keeps the limit everywhere.
    std::vector<float> distance(land.size(), limit);
    using Entry = std::pair<float, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    auto index = [this](int x, int y) {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    };
    // The added width keeps the operand from going negative: x = -1 becomes width - 1.
    auto wrapX = [this](int x) { return (x + width) % width; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t kind = land[index(x, y)];
            const bool coast = land[index(wrapX(x - 1), y)] != kind ||
                               land[index(wrapX(x + 1), y)] != kind ||
                               (y > 0 && land[index(x, y - 1)] != kind) ||
                               (y + 1 < height && land[index(x, y + 1)] != kind);
            if (coast) {
                distance[index(x, y)] = 0.0f;
                queue.emplace(0.0f, index(x, y));
            }
        }
    }
    constexpr float kDiagonal = 1.41421356f;
    while (!queue.empty()) {
        const auto [d, cell] = queue.top();
        queue.pop();
        // A cell is queued again whenever a shorter path is found, and its older entries stay in
        // the queue; they are skipped here.
        if (d > distance[cell]) continue;
        const int x = static_cast<int>(cell % static_cast<size_t>(width));
        const int y = static_cast<int>(cell / static_cast<size_t>(width));
        const uint8_t kind = land[cell];
        for (int dy = -1; dy <= 1; ++dy) {
            const int ny = y + dy;
            if (ny < 0 || ny >= height) continue;
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const size_t n = index(wrapX(x + dx), ny);
                const float next = d + ((dx != 0 && dy != 0) ? kDiagonal : 1.0f);
                // Only cells of the same kind are entered, so a distance over land never takes a
                // short cut across water, nor the reverse.
                if (land[n] != kind || next >= distance[n]) continue;
                distance[n] = next;
                queue.emplace(next, n);
            }
        }
    }
    return distance;
}

}  // namespace orbiclast
