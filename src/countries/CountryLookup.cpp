#include "countries/CountryLookup.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "state/Country.h"

namespace orbiclast {
namespace {

// Finer cells put fewer land points beside an edge; the cap bounds memory for the largest
// countries (a byte per cell).
constexpr double kCellDegrees = 0.25;
constexpr int kMaxCellsPerAxis = 256;
// Points closer than this to an edge take the full test. The float test misjudges sides only
// within about 1e-5 degrees of an edge (the rounding of coordinates near 180).
constexpr double kEdgeMargin = 1e-3;

int cellsFor(float extent) {
    const double n = std::ceil(static_cast<double>(extent) / kCellDegrees);
    return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxCellsPerAxis)));
}

}  // namespace

int CountryLookup::Indexed::column(double x) const {
    const double c = std::floor((x - static_cast<double>(min.x)) / cellWidth);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(nx - 1)));
}

int CountryLookup::Indexed::row(double y) const {
    const double r = std::floor((y - static_cast<double>(min.y)) / cellHeight);
    return static_cast<int>(std::clamp(r, 0.0, static_cast<double>(ny - 1)));
}

bool CountryLookup::Indexed::contains(float lon, float lat) const {
    // Outside the box the winding total stays near 0, far below the cut; a point on the box's
    // border may lie on an edge, where the test can answer either way, so the border is in.
    if (!(lon >= min.x && lon <= max.x && lat >= min.y && lat <= max.y)) return false;
    const uint8_t cell = cells[static_cast<size_t>(row(lat)) * static_cast<size_t>(nx) +
                               static_cast<size_t>(column(lon))];
    if (cell == kEdge) return polygon.PointInPolygon(lon, lat);
    return cell == kInside;
}

void CountryLookup::index(Indexed& e) {
    const std::vector<glm::vec2>& p = e.polygon.points;
    e.min = e.max = p.front();
    for (const glm::vec2& q : p) {
        e.min = glm::min(e.min, q);
        e.max = glm::max(e.max, q);
    }
    const float width = e.max.x - e.min.x;
    const float height = e.max.y - e.min.y;
    e.nx = cellsFor(width);
    e.ny = cellsFor(height);
    e.cellWidth = width > 0.0f ? static_cast<double>(width) / e.nx : 1.0;
    e.cellHeight = height > 0.0f ? static_cast<double>(height) / e.ny : 1.0;
    e.cells.assign(static_cast<size_t>(e.nx) * static_cast<size_t>(e.ny), kUnknown);
    auto at = [&](int x, int y) -> uint8_t& {
        return e.cells[static_cast<size_t>(y) * static_cast<size_t>(e.nx) + static_cast<size_t>(x)];
    };

    // Every cell that an edge's box, grown by the margin, overlaps. The column and row functions
    // are monotonic, so a cell that an edge passes through lies inside its box's cell range.
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = p[i];
        const glm::vec2 b = p[(i + 1) % n];
        const int x0 = e.column(std::min(a.x, b.x) - kEdgeMargin);
        const int x1 = e.column(std::max(a.x, b.x) + kEdgeMargin);
        const int y0 = e.row(std::min(a.y, b.y) - kEdgeMargin);
        const int y1 = e.row(std::max(a.y, b.y) + kEdgeMargin);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) at(x, y) = kEdge;
    }

    // Connected edge-free cells share one winding number: test once, then flood.
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < e.ny; ++y) {
        for (int x = 0; x < e.nx; ++x) {
            if (at(x, y) != kUnknown) continue;
            const double cx = static_cast<double>(e.min.x) + (x + 0.5) * e.cellWidth;
            const double cy = static_cast<double>(e.min.y) + (y + 0.5) * e.cellHeight;
            const uint8_t state =
                e.polygon.PointInPolygon(static_cast<float>(cx), static_cast<float>(cy)) ? kInside
                                                                                         : kOutside;
            at(x, y) = state;
            stack.assign(1, {x, y});
            while (!stack.empty()) {
                const auto [sx, sy] = stack.back();
                stack.pop_back();
                const std::pair<int, int> next[4] = {
                    {sx - 1, sy}, {sx + 1, sy}, {sx, sy - 1}, {sx, sy + 1}};
                for (const auto& [qx, qy] : next) {
                    if (qx < 0 || qy < 0 || qx >= e.nx || qy >= e.ny) continue;
                    if (at(qx, qy) != kUnknown) continue;
                    at(qx, qy) = state;
                    stack.emplace_back(qx, qy);
                }
            }
        }
    }
}

void CountryLookup::build(const std::vector<std::shared_ptr<Country>>& countries) {
    polygons_.clear();
    for (size_t c = 0; c < countries.size(); ++c) {
        if (!countries[c]) continue;
        for (const Polygon& polygon : countries[c]->polygons) {
            if (polygon.points.empty()) continue;
            Indexed entry;
            entry.country = static_cast<int>(c);
            entry.polygon = polygon;
            index(entry);
            polygons_.push_back(std::move(entry));
        }
    }
}

void CountryLookup::clear() {
    polygons_.clear();
}

int CountryLookup::find(float lon, float lat) const {
    for (const Indexed& entry : polygons_) {
        if (entry.contains(lon, lat)) return entry.country;
    }
    return -1;
}

int CountryLookup::findPlain(const std::vector<std::shared_ptr<Country>>& countries, float lon,
                             float lat) {
    for (size_t c = 0; c < countries.size(); ++c) {
        if (!countries[c]) continue;
        for (const Polygon& polygon : countries[c]->polygons) {
            if (polygon.PointInPolygon(lon, lat)) return static_cast<int>(c);
        }
    }
    return -1;
}

size_t CountryLookup::memoryBytes() const {
    size_t bytes = polygons_.capacity() * sizeof(Indexed);
    for (const Indexed& e : polygons_) {
        bytes += e.cells.capacity() + e.polygon.points.capacity() * sizeof(glm::vec2);
    }
    return bytes;
}

}  // namespace orbiclast
