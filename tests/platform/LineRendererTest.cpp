#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/LineRenderer.h"
#include "platform/Scene.h"

namespace orbiclast {
namespace {

class LineRendererTest : public ::testing::Test {
protected:
    Scene scene;
    LineRenderer* line = scene.createObject("beam")->addComponent<LineRenderer>();
};

TEST_F(LineRendererTest, RibbonFacesTheEyeWithWidthAndColourAlongTheLine) {
    line->setPositions({{0, 0, 5}, {2, 0, 5}, {4, 0, 5}});
    line->setWidth(0.4f, 0.0f);
    line->setColors({1, 0, 0, 1}, {0, 0, 1, 1});
    const auto g = line->buildGeometry({2, 0, 0}, {0, 0, 1}, false);
    ASSERT_EQ(g.positions.size(), 12u);  // two segments, two triangles each
    // The first corner pair spans the start width across the line, in the plane facing the eye.
    EXPECT_NEAR(glm::distance(g.positions[0], g.positions[1]), 0.4f, 1e-5f);
    EXPECT_NEAR(g.positions[0].z, 5.0f, 1e-5f);
    EXPECT_NEAR(std::abs(g.positions[0].y), 0.2f, 1e-5f);
    // Half-way the width and colour are half-way.
    EXPECT_NEAR(glm::distance(g.positions[6], g.positions[7]), 0.2f, 1e-5f);
    EXPECT_EQ(g.colors[0], glm::vec4(1, 0, 0, 1));
    EXPECT_NEAR(g.colors[2].x, 0.5f, 1e-5f);
    EXPECT_EQ(g.colors[11], glm::vec4(0, 0, 1, 1));
}

TEST_F(LineRendererTest, LocalSpaceFollowsTheObject) {
    line->useWorldSpace = false;
    line->setPositionCount(2);
    line->setPosition(1, {0, 0, 1});
    line->transform().setPosition({3, 0, 0});
    line->transform().setEulerAngles({0, 90, 0});
    const auto pts = line->worldPositions();
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(pts[1].x, 4.0f, 1e-5f);
    EXPECT_NEAR(line->worldBounds().max.x, 4.0f, 1e-5f);
}

TEST_F(LineRendererTest, PositionCountAndOutOfRangeIndices) {
    line->setPositionCount(1);
    line->setPosition(0, {1, 2, 3});
    line->setPositionCount(3);  // new points repeat the last one
    EXPECT_EQ(line->getPosition(2), glm::vec3(1, 2, 3));
    line->setPosition(9, {5, 5, 5});
    EXPECT_EQ(line->getPosition(9), glm::vec3(0));
    line->setPositionCount(1);
    EXPECT_TRUE(line->buildGeometry({0, 0, -1}, {0, 0, 1}, false).positions.empty());
}

}  // namespace
}  // namespace orbiclast
