#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <string>

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "procgen/SPlanetMeshModifier.h"
#include "scenes/ProcgenScenes.h"
#include "support/ScriptedInput.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

std::vector<std::string> countLines() {
    std::vector<std::string> out;
    for (const std::string& l : Log::lines()) {
        for (const char* key : {"vertices = ", "triangles ="}) {
            if (const size_t at = l.find(key); at != std::string::npos) out.push_back(l.substr(at));
        }
    }
    return out;
}

// A square of two triangles around the origin plus one vertex at the origin itself, so the
// first vertex of triangle 0 (vertex 0) is shared by triangles 0 and 1.
MeshRef square() {
    auto m = std::make_shared<Mesh>("square");
    m->setVertices({{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}, {0, 0, 0}});
    m->setTriangles({0, 2, 1, 0, 3, 2, 4, 4, 4});
    m->setUv({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}});
    m->setNormals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    m->setColors({{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}});
    return m;
}

class HitTriangles : public ::testing::Test {
protected:
    HitTriangles() {
        GameObject* cam = ts.scene().createObject("Main Camera");
        cam->setTag(Camera::kMainCameraTag);
        cam->transform().setPosition({0.0f, 0.0f, -4.0f});
        cam->addComponent<Camera>();
        GameObject* o = ts.scene().createObject("SPlanet HitTriangles");
        o->addComponent<MeshFilter>();
        o->addComponent<MeshCollider>();
        modifier = o->addComponent<SPlanetMeshModifier>();
        Log::clearLines();
    }
    void tap(glm::vec2 at) {
        input.press(at);
        ts.step();
        input.release(at);
        ts.step();
    }
    test::TestScene ts;
    test::ScriptedInput input{ts.engine(), 1280, 720};
    SPlanetMeshModifier* modifier = nullptr;
};

TEST_F(HitTriangles, WithoutHitsTheMeshIsTheBaseInTwoSets) {
    modifier->baseMesh = square();
    modifier->onValidate();
    const Mesh& m = *modifier->mesh();
    ASSERT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.getTriangles(0), modifier->baseMesh->triangles());
    EXPECT_TRUE(m.getTriangles(1).empty());
    EXPECT_EQ(m.vertices(), modifier->baseMesh->vertices());
    EXPECT_EQ(m.uv(), modifier->baseMesh->uv());
    EXPECT_EQ(m.colors(), modifier->baseMesh->colors());
    EXPECT_EQ(countLines(), (std::vector<std::string>{"vertices = 0", "triangles =0"}));
    const auto lines = Log::lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("validated") != std::string::npos;
    }));
    EXPECT_EQ(modifier->gameObject().getComponent<MeshFilter>()->sharedMesh(), modifier->mesh());
    EXPECT_EQ(modifier->gameObject().getComponent<MeshCollider>()->sharedMesh(), modifier->mesh());
}

TEST_F(HitTriangles, HitsPullTheFirstVertexAndRepeatItsTriangles) {
    struct Case {
        const char* name;
        std::vector<int> hits;
        float z0;  // vertex 0's z after the rebuild
        std::vector<int32_t> set1;
        std::string countLine;
    };
    const Case cases[] = {
        {"one hit", {0}, 0.2f, {0, 2, 1, 0, 3, 2}, "vertices = 1"},
        {"the same triangle twice",
         {0, 0},
         0.02f,
         {0, 2, 1, 0, 3, 2, 0, 2, 1, 0, 3, 2},
         "vertices = 2"},
        {"the other triangle, same first vertex", {1}, 0.2f, {0, 2, 1, 0, 3, 2}, "vertices = 1"},
        {"numbers past the mesh are skipped", {-3, 7, 3}, 2.0f, {}, "vertices = 0"},
        // Each use of the vertex lists its whole triangle: three uses, three copies.
        {"a vertex at the centre", {2}, 2.0f, {4, 4, 4, 4, 4, 4, 4, 4, 4}, "vertices = 1"},
    };
    for (const Case& c : cases) {
        modifier->baseMesh = square();
        modifier->trianglesHit = c.hits;
        Log::clearLines();
        modifier->onValidate();
        const Mesh& m = *modifier->mesh();
        EXPECT_NEAR(m.vertices()[0].z, c.z0, 1e-6f) << c.name;
        EXPECT_EQ(m.vertices()[0].x, -1.0f) << c.name;
        EXPECT_EQ(m.getTriangles(1), c.set1) << c.name;
        EXPECT_EQ(m.getTriangles(0), modifier->baseMesh->triangles())
            << c.name << ": set 0 keeps them all";
        EXPECT_EQ(modifier->baseMesh->vertices()[0].z, 2.0f)
            << c.name << ": the base is never edited";
        EXPECT_EQ(countLines(), (std::vector<std::string>{
                                    c.countLine, "triangles =" + std::to_string(c.set1.size())}))
            << c.name;
        for (const glm::vec3& v : m.vertices()) EXPECT_FALSE(std::isnan(v.z)) << c.name;
    }
}

TEST_F(HitTriangles, PressesOnThePlanetRecordTheirTriangleAndMissesStillRebuild) {
    modifier->baseMesh = icosphere(2);
    modifier->onValidate();
    ts.step();
    tap({640.0f, 360.0f});
    ASSERT_EQ(modifier->trianglesHit.size(), 1u);
    const Mesh* afterHit = modifier->mesh().get();
    const size_t marked = modifier->mesh()->getTriangles(1).size();
    EXPECT_GE(marked, 15u) << "an icosphere vertex has five or six triangles";

    Log::clearLines();
    tap({5.0f, 5.0f});
    EXPECT_EQ(modifier->trianglesHit.size(), 1u) << "a miss records nothing";
    EXPECT_NE(modifier->mesh().get(), afterHit) << "but rebuilds";
    EXPECT_EQ(modifier->mesh()->getTriangles(1).size(), marked);
    EXPECT_EQ(countLines().size(), 2u);

    // The marked triangles are in the collider twice; a press on them counts as their base
    // triangle, whichever copy the ray meets.
    tap({640.0f, 360.0f});
    ASSERT_EQ(modifier->trianglesHit.size(), 2u);
    EXPECT_LT(modifier->trianglesHit[1], static_cast<int>(modifier->baseMesh->triangleCount()));
}

TEST_F(HitTriangles, NoBaseMeshGivesAnEmptyMesh) {
    modifier->trianglesHit = {0, 4};
    modifier->onValidate();
    ASSERT_TRUE(modifier->mesh());
    EXPECT_EQ(modifier->mesh()->vertexCount(), 0u);
    EXPECT_EQ(modifier->mesh()->subMeshCount(), 2);
    EXPECT_EQ(countLines(), (std::vector<std::string>{"vertices = 0", "triangles =0"}));
}

TEST(HitTrianglesCopy, CopyCarriesEveryVertexAttribute) {
    MeshRef source = square();
    source->setTangents(std::vector<glm::vec4>(5, glm::vec4(1, 0, 0, 1)));
    MeshRef copy = SPlanetMeshModifier::copyMesh(*source);
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->vertices(), source->vertices());
    EXPECT_EQ(copy->triangles(), source->triangles());
    EXPECT_EQ(copy->uv(), source->uv());
    EXPECT_EQ(copy->normals(), source->normals());
    EXPECT_EQ(copy->colors(), source->colors());
    EXPECT_EQ(copy->tangents(), source->tangents());
}

}  // namespace
}  // namespace orbiclast
