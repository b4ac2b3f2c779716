#include <gtest/gtest.h>

#include <random>

#include "deformation/VertexAdjacency.h"
#include "support/UvSphere.h"

namespace orbiclast {
namespace {

void expectEqualsScan(const std::vector<int32_t>& tris, const std::vector<glm::vec3>& pos) {
    VertexAdjacency adjacency;
    adjacency.build(tris, pos);
    std::vector<int32_t> fast;
    std::vector<int32_t> scan;
    for (int32_t v = -1; v <= static_cast<int32_t>(pos.size()); ++v) {
        adjacency.oneRing(v, fast);
        VertexAdjacency::scanOneRing(v, tris, scan);
        ASSERT_EQ(fast, scan) << "vertex " << v;
    }
}

TEST(VertexAdjacencyTest, OneRingEqualsTheFullScanForEveryVertex) {
    const MeshRef sphere = test::makeUvSphere(9, 14);
    expectEqualsScan(sphere->triangles(), sphere->vertices());

    // A soup: repeated corners, unused vertices, a trailing partial triangle.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> pick(0, 29);
    std::vector<int32_t> tris;
    for (int i = 0; i < 3 * 60 + 2; ++i) tris.push_back(pick(rng));
    expectEqualsScan(tris, std::vector<glm::vec3>(40));
}

TEST(VertexAdjacencyTest, TwinsAreTheUsedVerticesAtTheSamePosition) {
    // Vertices 0 and 3 coincide (one at -0), vertex 4 lies there too but no triangle uses it.
    const std::vector<glm::vec3> pos{{0, 0, 0},     {1, 0, 0}, {0, 1, 0},
                                     {-0.0f, 0, 0}, {0, 0, 0}, {1, 1, 0}};
    const std::vector<int32_t> tris{0, 1, 2, 3, 5, 2};
    VertexAdjacency adjacency;
    adjacency.build(tris, pos);
    EXPECT_EQ(std::vector<int32_t>(adjacency.twinsBegin(0), adjacency.twinsEnd(0)),
              (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(std::vector<int32_t>(adjacency.twinsBegin(3), adjacency.twinsEnd(3)),
              (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(adjacency.twinsBegin(4), adjacency.twinsEnd(4));
    EXPECT_EQ(std::vector<int32_t>(adjacency.twinsBegin(1), adjacency.twinsEnd(1)),
              (std::vector<int32_t>{1}));
    EXPECT_EQ(std::vector<int32_t>(adjacency.trianglesBegin(2), adjacency.trianglesEnd(2)),
              (std::vector<int32_t>{0, 1}));
}

}  // namespace
}  // namespace orbiclast
