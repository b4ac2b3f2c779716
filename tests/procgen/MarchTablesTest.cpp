#include <gtest/gtest.h>

#include <bitset>
#include <glm/geometric.hpp>
#include <map>
#include <utility>

#include "procgen/MarchTables.h"

namespace orbiclast {
namespace {

bool inside(int config, int corner) {
    return (config >> corner & 1) != 0;
}

glm::vec3 corner(int c) {
    return glm::vec3(MarchTables::kCornerOffsets[static_cast<size_t>(c)]);
}

int cornerA(int e) {
    return MarchTables::cornerIndexAFromEdge[static_cast<size_t>(e)];
}
int cornerB(int e) {
    return MarchTables::cornerIndexBFromEdge[static_cast<size_t>(e)];
}

glm::vec3 middle(int e) {
    return (corner(cornerA(e)) + corner(cornerB(e))) * 0.5f;
}

// Gradient at p of the trilinear field that is 0 at inside corners and 1 at outside ones: it
// points from the inside to the outside.
glm::vec3 outwards(int config, const glm::vec3& p) {
    auto field = [config](const glm::vec3& q) {
        float f = 0.0f;
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 o = corner(c);
            const glm::vec3 w = o * q + (1.0f - o) * (1.0f - q);
            f += (inside(config, c) ? 0.0f : 1.0f) * w.x * w.y * w.z;
        }
        return f;
    };
    constexpr float h = 1e-3f;
    return {field(p + glm::vec3(h, 0, 0)) - field(p - glm::vec3(h, 0, 0)),
            field(p + glm::vec3(0, h, 0)) - field(p - glm::vec3(0, h, 0)),
            field(p + glm::vec3(0, 0, h)) - field(p - glm::vec3(0, 0, h))};
}

std::vector<int> row(int config) {
    std::vector<int> out;
    for (const int e : MarchTables::triangulation[static_cast<size_t>(config)]) {
        if (e < 0) break;
        out.push_back(e);
    }
    return out;
}

TEST(MarchTables, EveryEdgeJoinsNeighbouringCorners) {
    for (int e = 0; e < 12; ++e) {
        const glm::vec3 d = corner(cornerB(e)) - corner(cornerA(e));
        EXPECT_FLOAT_EQ(glm::dot(d, d), 1.0f) << "edge " << e;
    }
}

TEST(MarchTables, EdgeMaskMarksExactlyTheEdgesWhoseCornersDisagree) {
    for (int config = 0; config < 256; ++config) {
        for (int e = 0; e < 12; ++e) {
            const bool crossed = inside(config, cornerA(e)) != inside(config, cornerB(e));
            EXPECT_EQ((MarchTables::edges[static_cast<size_t>(config)] >> e & 1) != 0, crossed)
                << "configuration " << config << ", edge " << e;
        }
        EXPECT_EQ(MarchTables::edges[static_cast<size_t>(config)],
                  MarchTables::edges[static_cast<size_t>(255 - config)])
            << "a configuration and its complement cross the same edges";
    }
}

TEST(MarchTables, EdgeMaskHasTheWellKnownEntries) {
    const std::pair<int, int> known[] = {{0, 0x000},  {1, 0x109},   {2, 0x203},   {3, 0x30a},
                                         {15, 0xf00}, {128, 0x8c0}, {254, 0x109}, {255, 0x000}};
    for (const auto& [config, mask] : known) {
        EXPECT_EQ(MarchTables::edges[static_cast<size_t>(config)], mask)
            << "configuration " << config;
    }
}

// A golden sample of the derived rows (one corner, two corners along an edge and across a
// face, three corners, a whole face, the alternating checkerboard, all but one): a changed row
// changes the carved surface, so it changes here on purpose only.
TEST(MarchTables, TriangleRowsArePinned) {
    const std::pair<int, std::vector<int>> known[] = {
        {3, {1, 9, 8, 1, 8, 3}},
        {6, {0, 2, 10, 0, 10, 9}},
        {7, {2, 10, 9, 2, 9, 8, 2, 8, 3}},
        {0x0F, {8, 11, 10, 8, 10, 9}},
        {0x55, {0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5}},
        {254, {0, 3, 8}},
    };
    for (const auto& [config, triangles] : known) {
        EXPECT_EQ(row(config), triangles) << "configuration " << config;
    }
}

TEST(MarchTables, RowsUseEveryCrossedEdgeAndNoOther) {
    for (int config = 0; config < 256; ++config) {
        const auto& full = MarchTables::triangulation[static_cast<size_t>(config)];
        const std::vector<int> r = row(config);
        ASSERT_LE(r.size(), 15u) << "configuration " << config;
        EXPECT_EQ(r.size() % 3, 0u) << "configuration " << config;
        for (size_t n = r.size(); n < 16; ++n) EXPECT_EQ(full[n], -1) << "configuration " << config;
        int used = 0;
        for (const int e : r) {
            ASSERT_GE(e, 0);
            ASSERT_LT(e, 12);
            EXPECT_TRUE(MarchTables::edges[static_cast<size_t>(config)] >> e & 1)
                << "configuration " << config << " uses uncrossed edge " << e;
            used |= 1 << e;
        }
        EXPECT_EQ(used, MarchTables::edges[static_cast<size_t>(config)])
            << "configuration " << config;
    }
}

TEST(MarchTables, TrianglesFaceFromInsideToOutside) {
    for (int config = 1; config < 255; ++config) {
        const std::vector<int> r = row(config);
        for (size_t t = 0; t < r.size(); t += 3) {
            const glm::vec3 a = middle(r[t]), b = middle(r[t + 1]), c = middle(r[t + 2]);
            const glm::vec3 normal = glm::cross(b - a, c - a);
            const glm::vec3 out = outwards(config, (a + b + c) / 3.0f);
            EXPECT_GT(glm::dot(normal, out), 0.0f)
                << "configuration " << config << ", triangle " << t / 3;
            EXPECT_GT(glm::length(normal), 0.0f)
                << "configuration " << config << ": degenerate triangle";
        }
    }
}

// Inside one cell, every side of a triangle that does not lie in a cube face is shared with
// exactly one other triangle, running the other way: the patch is a surface without cracks.
TEST(MarchTables, PatchesAreClosedInsideTheCell) {
    auto onOneFace = [](int e1, int e2) {
        const glm::vec3 m1 = middle(e1), m2 = middle(e2);
        for (int axis = 0; axis < 3; ++axis) {
            for (const float side : {0.0f, 1.0f}) {
                if (m1[axis] == side && m2[axis] == side) return true;
            }
        }
        return false;
    };
    for (int config = 1; config < 255; ++config) {
        const std::vector<int> r = row(config);
        std::map<std::pair<int, int>, int> sides;
        for (size_t t = 0; t < r.size(); t += 3) {
            for (int k = 0; k < 3; ++k) {
                const int from = r[t + static_cast<size_t>(k)],
                          to = r[t + static_cast<size_t>((k + 1) % 3)];
                if (!onOneFace(from, to)) ++sides[{from, to}];
            }
        }
        for (const auto& [side, count] : sides) {
            EXPECT_EQ(count, 1) << "configuration " << config;
            const auto back = sides.find({side.second, side.first});
            EXPECT_TRUE(back != sides.end() && back->second == 1)
                << "configuration " << config << ": side " << side.first << "-" << side.second
                << " is open";
        }
    }
}

TEST(MarchTables, CheckerboardsCutOffTheirCornerPairsWithFourTriangles) {
    for (const int config : {0x55, 0xAA}) {
        EXPECT_EQ(row(config).size(), 12u) << "configuration " << config;
    }
}

TEST(MarchTables, SingleCornersGiveOneTriangleAndHalvesAQuad) {
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(row(1 << c).size(), 3u) << "corner " << c << " alone inside";
        EXPECT_EQ(row(255 - (1 << c)).size(), 3u) << "corner " << c << " alone outside";
    }
    // Lower face inside, upper face outside: one quad across the four vertical edges.
    EXPECT_EQ(row(0x0F).size(), 6u);
    EXPECT_EQ(MarchTables::edges[0x0F], 0xF00);
}

}  // namespace
}  // namespace orbiclast
