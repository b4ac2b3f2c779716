#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/MeshFilter.h"
#include "procgen/SphereUvMapHelper.h"
#include "scenes/ProcgenScenes.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

using Helper = SphereUvMapHelper;

// A mesh of triangles given only by their corners' u (v is the corner number), vertex i at
// (i, 0, 0) so duplicates can be traced to their source.
Mesh uvMesh(const std::vector<float>& u, const std::vector<int32_t>& triangles) {
    Mesh m;
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    for (size_t i = 0; i < u.size(); ++i) {
        v.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
        uv.emplace_back(u[i], static_cast<float>(i) * 0.01f);
    }
    m.setVertices(std::move(v));
    m.setUv(std::move(uv));
    m.setTriangles(triangles);
    return m;
}

TEST(SphereUv, CoordinatesOfTheRawPosition) {
    struct Case {
        glm::vec3 p;
        glm::vec2 uv;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0.5f, 0.5f}},
        {{0, 0, 1}, {0.75f, 0.5f}},
        {{0, 0, -1}, {0.25f, 0.5f}},
        {{-1, 0, 1e-4f}, {1.0f, 0.5f}},
        {{-1, 0, -1e-4f}, {0.0f, 0.5f}},
        {{0, 1, 0}, {0.5f, 0.0f}},
        {{0, -1, 0}, {0.5f, 1.0f}},
        {{0, 0, 0}, {0.5f, 0.5f}},
        // Off the unit sphere asin has no answer: the pole the point passed.
        {{0, 1.5f, 0}, {0.5f, 0.0f}},
        {{0.2f, -7, 0}, {0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 uv = Helper::sphereUv(c.p);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-4f) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_NEAR(uv.y, c.uv.y, 1e-4f) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
}

TEST(SphereUv, SeamTrianglesAreFoundByTheirSpreadOfU) {
    struct Case {
        const char* name;
        std::vector<float> u;
        std::vector<int32_t> triangles;
        std::vector<int> wrapped;
    };
    const Case cases[] = {
        {"across the seam", {0.95f, 0.97f, 0.02f}, {0, 1, 2}, {0}},
        {"no corner on the low side", {0.3f, 0.9f, 0.5f}, {0, 1, 2}, {0}},
        {"exactly half apart is not wrapped", {0.25f, 0.75f, 0.5f}, {0, 1, 2}, {}},
        {"second and fourth of four",
         {0.1f, 0.2f, 0.9f, 0.3f, 0.95f},
         {0, 1, 3, 0, 1, 2, 1, 3, 3, 4, 1, 0},
         {3, 9}},
        {"no triangles", {0.1f, 0.9f}, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Helper::DetectWrappedUVCoordinates(uvMesh(c.u, c.triangles)), c.wrapped)
            << c.name;
    }
    Mesh bare;
    bare.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    bare.setTriangles({0, 1, 2});
    EXPECT_TRUE(Helper::DetectWrappedUVCoordinates(bare).empty())
        << "no texture coordinates, nothing wrapped";
}

TEST(SphereUv, RepairMovesOnlyLowCornersToOneSharedDuplicate) {
    // Triangles 0 and 1 straddle the seam and share vertex 2 (u 0.02); triangle 2 also uses
    // vertex 2 but is not wrapped; triangle 3 is wrapped with no corner below 0.25.
    Mesh m = uvMesh({0.95f, 0.97f, 0.02f, 0.9f, 0.05f, 0.3f, 0.92f},
                    {0, 1, 2, 3, 2, 1, 2, 4, 5, 5, 6, 5});
    const auto wrapped = Helper::DetectWrappedUVCoordinates(m);
    ASSERT_EQ(wrapped, (std::vector<int>{0, 3, 9}));
    Helper::FixWrappedUV(wrapped, m);
    ASSERT_EQ(m.vertexCount(), 8u) << "one duplicate for vertex 2";
    EXPECT_EQ(m.vertices()[7], glm::vec3(2, 0, 0));
    EXPECT_NEAR(m.uv()[7].x, 1.02f, 1e-6f);
    EXPECT_FLOAT_EQ(m.uv()[7].y, 0.02f);
    EXPECT_EQ(m.triangles(), (std::vector<int32_t>{0, 1, 7, 3, 7, 1, 2, 4, 5, 5, 6, 5}));
    EXPECT_NEAR(m.uv()[2].x, 0.02f, 1e-6f) << "the source keeps its coordinate";
    EXPECT_TRUE(Helper::DetectWrappedUVCoordinates(m) == (std::vector<int>{9}))
        << "only the triangle without a low corner is still wrapped";
}

TEST(SphereUv, MeshesWithoutSeamTrianglesComeBackUnchanged) {
    Mesh seamless = uvMesh({0.1f, 0.2f, 0.3f, 0.4f}, {0, 1, 2, 2, 1, 3});
    const auto vertices = seamless.vertices();
    const auto triangles = seamless.triangles();
    Helper::FixWrappedUV(Helper::DetectWrappedUVCoordinates(seamless), seamless);
    EXPECT_EQ(seamless.vertices(), vertices);
    EXPECT_EQ(seamless.triangles(), triangles);
    Mesh empty;
    Helper::FixWrappedUV({}, empty);
    Helper::FixWrappedUV({0}, empty);
    EXPECT_EQ(empty.vertexCount(), 0u);
    EXPECT_EQ(empty.triangleCount(), 0u);
}

TEST(SphereUv, AdderRepairsTheSphereOnItsObjectAndLeavesTheSourceAlone) {
    test::TestScene ts;
    GameObject* o = ts.scene().createObject("UvSphere");
    o->addComponent<MeshFilter>();
    auto* adder = o->addComponent<SphereUvMapAdder>();
    adder->baseMesh = icosphere(3);
    const auto baseVertices = adder->baseMesh->vertexCount();
    Log::clearLines();
    adder->generateUV();
    const MeshRef& shown = o->getComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(shown, adder->baseMesh);
    EXPECT_TRUE(adder->baseMesh->uv().empty());
    EXPECT_EQ(adder->baseMesh->vertexCount(), baseVertices);
    EXPECT_GT(shown->vertexCount(), baseVertices);
    ASSERT_EQ(shown->uv().size(), shown->vertexCount());
    // Every repaired triangle spans a small range of u now.
    const auto& t = shown->triangles();
    for (size_t p = 0; p < t.size(); p += 3) {
        const float a = shown->uv()[static_cast<size_t>(t[p])].x;
        const float b = shown->uv()[static_cast<size_t>(t[p + 1])].x;
        const float c = shown->uv()[static_cast<size_t>(t[p + 2])].x;
        const bool lowCorner = std::min({a, b, c}) < 0.25f;
        if (lowCorner) {
            ASSERT_LE(std::max({a, b, c}) - std::min({a, b, c}), 0.5f) << "triangle " << p / 3;
        }
    }
    const auto lines = Log::lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("uv changed") != std::string::npos;
    }));
}

TEST(SphereUv, WidenerHalvesU) {
    test::TestScene ts;
    GameObject* o = ts.scene().createObject("Wide");
    auto mesh = std::make_shared<Mesh>(uvMesh({0.2f, 1.0f, 0.6f}, {0, 1, 2}));
    o->addComponent<MeshFilter>()->setSharedMesh(mesh);
    o->addComponent<UvWidener>();
    ts.step();
    const Mesh& shown = *o->getComponent<MeshFilter>()->mesh();
    EXPECT_FLOAT_EQ(shown.uv()[0].x, 0.1f);
    EXPECT_FLOAT_EQ(shown.uv()[1].x, 0.5f);
    EXPECT_FLOAT_EQ(shown.uv()[2].y, 0.02f);
    EXPECT_FLOAT_EQ(mesh->uv()[1].x, 1.0f) << "the shared source is not edited";
}

}  // namespace
}  // namespace orbiclast
