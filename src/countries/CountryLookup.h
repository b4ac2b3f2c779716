#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <vector>

#include "state/Polygon.h"

namespace orbiclast {

class Country;

// The hit-to-country lookup over a list of countries, with exactly the answers of a walk that
// runs `Polygon::PointInPolygon` on every polygon in list order, but at the cost of a few
// table reads for most points.
//
// Each polygon gets its bounding box and a grid of cells over it. A cell that no edge of the
// ring comes near (closer than a margin far above float error) has one winding number for all
// its points, found once when the index is built by an exact test at the cell's centre and
// spread to every cell connected to it without crossing an edge; only points in the cells an
// edge passes through run the full test. The index copies the rings, so it stays valid while
// the country records change; rebuild it when their polygons change.
class CountryLookup {
public:
    void build(const std::vector<std::shared_ptr<Country>>& countries);
    void clear();

    // Index of the first country (in list order) with a polygon containing (lon, lat), or -1.
    int find(float lon, float lat) const;

    // The plain walk, for tests and benchmarks.
    static int findPlain(const std::vector<std::shared_ptr<Country>>& countries, float lon,
                         float lat);

    size_t memoryBytes() const;

private:
    enum Cell : uint8_t { kOutside = 0, kInside = 1, kEdge = 2, kUnknown = 3 };
    struct Indexed {
        int country = -1;
        Polygon polygon;
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        int nx = 1;
        int ny = 1;
        double cellWidth = 1.0;
        double cellHeight = 1.0;
        std::vector<uint8_t> cells;  // row-major, ny rows of nx

        int column(double x) const;
        int row(double y) const;
        bool contains(float lon, float lat) const;
    };

    static void index(Indexed& entry);

    std::vector<Indexed> polygons_;  // list order, then polygon order
};

}  // namespace orbiclast
