#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/Material.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/Random.h"
#include "procgen/ProcgenMaterials.h"
#include "procgen/SPlanetMeshed.h"
#include "procgen/TerrainFace.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

bool inBand(const glm::vec3& v) {
    return std::fabs(v.x / glm::length(v)) < 0.1f;
}

TEST(TerrainFace, AxesFollowTheFaceDirection) {
    struct Case {
        glm::vec3 up, a, b;
    };
    const Case cases[] = {
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},   {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},
        {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},   {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
    };
    for (size_t i = 0; i < 6; ++i) {
        const TerrainFace f(std::make_shared<Mesh>(), 10, cases[i].up);
        EXPECT_EQ(f.axisA, cases[i].a) << "face " << i;
        EXPECT_EQ(f.axisB, cases[i].b) << "face " << i;
        EXPECT_EQ(SPlanetMeshed::kDirections[i], cases[i].up) << "face " << i;
    }
}

TEST(TerrainFace, GridSizesAndOutwardWinding) {
    struct Case {
        int resolution;
        size_t vertices, triangles;
    };
    // Below two vertices per edge there is no square to span: it is raised to two.
    const Case cases[] = {{10, 100, 162}, {2, 4, 2}, {3, 9, 8},
                          {1, 4, 2},      {0, 4, 2}, {50, 2500, 4802}};
    for (const Case& c : cases) {
        for (const glm::vec3& up : SPlanetMeshed::kDirections) {
            TerrainFace f(std::make_shared<Mesh>(), c.resolution, up);
            f.ConstructMesh();
            const Mesh& m = *f.mesh;
            ASSERT_EQ(m.vertexCount(), c.vertices) << "resolution " << c.resolution;
            ASSERT_EQ(m.triangleCount(), c.triangles) << "resolution " << c.resolution;
            ASSERT_EQ(m.normals().size(), m.vertexCount());
            for (size_t t = 0; t < m.triangleCount(); ++t) {
                const glm::vec3 a = m.vertices()[static_cast<size_t>(m.triangles()[t * 3])];
                const glm::vec3 b = m.vertices()[static_cast<size_t>(m.triangles()[t * 3 + 1])];
                const glm::vec3 cc = m.vertices()[static_cast<size_t>(m.triangles()[t * 3 + 2])];
                ASSERT_GT(glm::dot(glm::cross(b - a, cc - a), up), 0.0f)
                    << "resolution " << c.resolution;
            }
            for (const glm::vec3& v : m.vertices()) ASSERT_FALSE(std::isnan(v.x + v.y + v.z));
        }
    }
}

TEST(TerrainFace, OnlyTheBandAroundXZeroSinksByUpToOnePercent) {
    Random::seed(7);
    size_t sunk = 0;
    size_t band = 0;
    float lowest = 1.0f;
    for (const glm::vec3& up : SPlanetMeshed::kDirections) {
        TerrainFace f(std::make_shared<Mesh>(), 40, up);
        f.ConstructMesh();
        for (const glm::vec3& v : f.mesh->vertices()) {
            const float r = glm::length(v);
            if (inBand(v)) {
                ++band;
                ASSERT_GE(r, 0.99f - 1e-6f);
                ASSERT_LE(r, 1.0f + 1e-6f);
                lowest = std::min(lowest, r);
                if (r < 1.0f - 1e-6f) ++sunk;
            } else {
                ASSERT_NEAR(r, 1.0f, 1e-6f)
                    << "outside the band every vertex is on the unit sphere";
            }
        }
    }
    EXPECT_GT(band, 0u);
    EXPECT_GT(sunk, band * 9 / 10) << "almost every band vertex draws a radius below 1";
    EXPECT_LT(lowest, 0.991f) << "the draws reach down to 0.99";
}

TEST(TerrainFace, EdgeVerticesExistOnceInEachFaceThatSharesTheEdge) {
    Random::seed(3);
    TerrainFace up(std::make_shared<Mesh>(), 10, {0, 1, 0});
    TerrainFace right(std::make_shared<Mesh>(), 10, {1, 0, 0});
    up.ConstructMesh();
    right.ConstructMesh();
    int shared = 0;
    for (const glm::vec3& a : up.mesh->vertices()) {
        for (const glm::vec3& b : right.mesh->vertices()) {
            if (glm::length(glm::normalize(a) - glm::normalize(b)) < 1e-5f) ++shared;
        }
    }
    EXPECT_EQ(shared, 10) << "the up and right faces meet along one edge of ten vertices";
}

class CubeSpherePlanet : public ::testing::Test {
protected:
    CubeSpherePlanet() {
        GameObject* o = ts.scene().createObject("CubeSphere");
        planet = o->addComponent<SPlanetMeshed>();
    }
    std::vector<GameObject*> faceObjects() {
        std::vector<GameObject*> out;
        for (Transform* child : planet->transform().children()) out.push_back(&child->gameObject());
        return out;
    }
    test::TestScene ts;
    SPlanetMeshed* planet = nullptr;
};

TEST_F(CubeSpherePlanet, ValidationMakesSixMaterialFacesOnceAndRebuildsThemEveryTime) {
    planet->onValidate();
    const size_t objects = ts.scene().objectCount();
    const auto faces = faceObjects();
    ASSERT_EQ(faces.size(), 6u);
    size_t vertices = 0;
    size_t triangles = 0;
    for (GameObject* f : faces) {
        EXPECT_EQ(f->name(), "mesh");
        const MaterialRef& material = f->getComponent<MeshRenderer>()->sharedMaterial();
        ASSERT_TRUE(material);
        EXPECT_EQ(material->name(), "Lumikit_WaterOceanGrass2");
        EXPECT_TRUE(material->hasProperty("WaterLevel"));
        EXPECT_TRUE(material->hasProperty("GrassLevel"));
        EXPECT_LT(material->getFloat("WaterLevel"), material->getFloat("GrassLevel"));
        vertices += f->getComponent<MeshFilter>()->sharedMesh()->vertexCount();
        triangles += f->getComponent<MeshFilter>()->sharedMesh()->triangleCount();
    }
    EXPECT_EQ(vertices, 600u);
    EXPECT_EQ(triangles, 972u);

    const MeshRef firstMesh = faces[0]->getComponent<MeshFilter>()->sharedMesh();
    planet->resolution = 20;
    planet->onValidate();
    EXPECT_EQ(ts.scene().objectCount(), objects) << "a second validation makes no objects";
    EXPECT_EQ(faceObjects(), faces);
    EXPECT_EQ(faces[0]->getComponent<MeshFilter>()->sharedMesh(), firstMesh)
        << "the same mesh, refilled";
    EXPECT_EQ(firstMesh->vertexCount(), 400u);
    EXPECT_EQ(planet->faces()[0].mesh, firstMesh);
    EXPECT_TRUE(planet->whichShader({5, -3, 2}));
}

TEST_F(CubeSpherePlanet, TheSameSeedGivesTheSameBandAndAnotherSeedAnother) {
    auto band = [&](uint64_t seed) {
        Random::seed(seed);
        planet->onValidate();
        std::vector<glm::vec3> out;
        for (const TerrainFace& f : planet->faces()) {
            for (const glm::vec3& v : f.mesh->vertices()) {
                if (inBand(v)) out.push_back(v);
            }
        }
        return out;
    };
    const auto a = band(11);
    EXPECT_EQ(band(11), a);
    EXPECT_NE(band(12), a);
}

TEST(ProcgenMaterials, UnknownNamesGiveNothing) {
    EXPECT_TRUE(ProcgenMaterials::load("Lumikit_WaterOceanGrass2"));
    EXPECT_FALSE(ProcgenMaterials::load("Lumikit_WaterOceanGrass"));
    EXPECT_FALSE(ProcgenMaterials::load(""));
    // Each load is a material of its own.
    EXPECT_NE(ProcgenMaterials::load("Lumikit_WaterOceanGrass2"),
              ProcgenMaterials::load("Lumikit_WaterOceanGrass2"));
}

}  // namespace
}  // namespace orbiclast
