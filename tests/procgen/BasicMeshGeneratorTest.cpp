#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <map>
#include <tuple>
#include <utility>

#include "platform/Camera.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/Physics.h"
#include "platform/Ray.h"
#include "procgen/BasicMeshGenerator.h"
#include "support/ScriptedInput.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

using Generator = BasicMeshGenerator;

// A lattice point exactly on the iso level makes its crossings meet in one vertex: such
// triangles have no area and no sides.
bool collapsed(const std::vector<int32_t>& t, size_t i) {
    return t[i] == t[i + 1] || t[i + 1] == t[i + 2] || t[i] == t[i + 2];
}

// Each undirected side of the mesh, corners taken by position to 1e-4 (a lattice edge is
// interpolated from opposite ends by its two cells, so the two copies of a crossing may differ
// in the last bits and stay separate vertices), with how often triangles use it.
std::map<std::pair<glm::ivec3, glm::ivec3>, int,
         bool (*)(const std::pair<glm::ivec3, glm::ivec3>&,
                  const std::pair<glm::ivec3, glm::ivec3>&)>
sideUse(const Mesh& mesh) {
    auto less = [](const std::pair<glm::ivec3, glm::ivec3>& a,
                   const std::pair<glm::ivec3, glm::ivec3>& b) {
        auto key = [](const std::pair<glm::ivec3, glm::ivec3>& s) {
            return std::make_tuple(s.first.x, s.first.y, s.first.z, s.second.x, s.second.y,
                                   s.second.z);
        };
        return key(a) < key(b);
    };
    std::map<std::pair<glm::ivec3, glm::ivec3>, int,
             bool (*)(const std::pair<glm::ivec3, glm::ivec3>&,
                      const std::pair<glm::ivec3, glm::ivec3>&)>
        out(less);
    auto cell = [&](int32_t i) {
        return glm::ivec3(glm::round(mesh.vertices()[static_cast<size_t>(i)] * 1e4f));
    };
    const auto& t = mesh.triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k) {
            glm::ivec3 a = cell(t[i + k]), b = cell(t[i + (k + 1) % 3]);
            if (a == b) continue;  // a side of no length
            if (less({b, a}, {a, b})) std::swap(a, b);
            ++out[{a, b}];
        }
    }
    return out;
}

void expectClosed(const Mesh& mesh, const char* what) {
    for (const auto& [side, count] : sideUse(mesh)) {
        ASSERT_EQ(count % 2, 0) << what << ": a side of the surface is open";
    }
}

// Every triangle of the mesh lies in the mesh-space box of the cell the map names for it.
void expectMapMatchesMesh(const Generator& g) {
    const Mesh& m = *g.mesh();
    const auto& t = m.triangles();
    ASSERT_LE(m.triangleCount(), g.triangleIndexToCubeIndex.size());
    for (size_t tri = 0; tri < m.triangleCount(); ++tri) {
        const glm::ivec3 cell(g.triangleIndexToCubeIndex[tri]);
        const glm::vec3 lo = (glm::vec3(cell) * Generator::step - 0.5f) * Generator::kScale - 1e-4f;
        const glm::vec3 hi =
            (glm::vec3(cell + 1) * Generator::step - 0.5f) * Generator::kScale + 1e-4f;
        for (size_t k = 0; k < 3; ++k) {
            const glm::vec3 v = m.vertices()[static_cast<size_t>(t[tri * 3 + k])];
            ASSERT_TRUE(glm::all(glm::greaterThanEqual(v, lo)) &&
                        glm::all(glm::lessThanEqual(v, hi)))
                << "triangle " << tri << " lies outside cell " << cell.x << "," << cell.y << ","
                << cell.z;
        }
    }
}

class MarchingCubesPlanet : public ::testing::Test {
protected:
    MarchingCubesPlanet() {
        GameObject* cam = ts.scene().createObject("Main Camera");
        cam->setTag(Camera::kMainCameraTag);
        cam->transform().setPosition({0.0f, 0.0f, -4.0f});
        cam->addComponent<Camera>();
        GameObject* o = ts.scene().createObject("SPlanet MarchingCubes");
        // The centre ray then runs down the middle of the column of cells (10, 10, k).
        o->transform().setPosition({-0.0625f, -0.0625f, 0.0f});
        o->addComponent<MeshFilter>();
        o->addComponent<MeshCollider>();
        generator = o->addComponent<Generator>();
        ts.step();
    }
    // Releases the pointer at the centre of the screen, over the planet's near pole.
    void tapCentre() {
        input.press({640.0f, 360.0f});
        ts.step();
        input.release({640.0f, 360.0f});
        ts.step();
    }
    // The cell behind the centre of the screen, through the real ray cast.
    glm::ivec3 cellUnderCentre() {
        const auto hit = Physics::raycast(Camera::main()->screenPointToRay({640.0f, 360.0f, 0.0f}));
        EXPECT_TRUE(hit.has_value());
        if (!hit) return glm::ivec3(-1);
        return glm::ivec3(
            generator->triangleIndexToCubeIndex[static_cast<size_t>(hit->triangleIndex)]);
    }

    test::TestScene ts;
    test::ScriptedInput input{ts.engine(), 1280, 720};
    Generator* generator = nullptr;
};

TEST(MarchingCubesLattice, HasTwentyCoordinatesPerAxisAndEndsInSlot7999) {
    EXPECT_EQ(Generator::amountPerAxis, 20);
    const auto points = Generator::generatePoints();
    ASSERT_EQ(points.size(), 9261u);
    size_t filled = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i]) ++filled;
        if (i >= 8000) {
            EXPECT_FALSE(points[i]) << "slot " << i;
        }
    }
    EXPECT_EQ(filled, 8000u);
    ASSERT_TRUE(points[7999]);
    EXPECT_NEAR(points[7999]->pos.x, 0.95f, 1e-5f);
    EXPECT_NEAR(points[7999]->pos.y, 0.95f, 1e-5f);
    EXPECT_NEAR(points[7999]->pos.z, 0.95f, 1e-5f);
    EXPECT_NEAR(points[7999]->level, Generator::getRadius(0.95f, 0.95f, 0.95f), 1e-6f);
    EXPECT_FLOAT_EQ(points[0]->level, std::sqrt(0.75f));
}

TEST(MarchingCubesLattice, RunningSumsAndMultiplesOfTheStepShareASlot) {
    float running = 0.0f;
    for (int i = 0; i < 20; ++i, running += Generator::step) {
        const float multiple = static_cast<float>(i) * Generator::step;
        EXPECT_EQ(Generator::calculateIndex(running, 0.0f, 0.0f),
                  Generator::calculateIndex(multiple, 0.0f, 0.0f))
            << "step " << i;
        EXPECT_EQ(Generator::calculateIndex(0.0f, 0.0f, running), i);
        EXPECT_EQ(Generator::calculateIndex(0.0f, running, 0.0f), 20 * i);
        EXPECT_EQ(Generator::calculateIndex(running, 0.0f, 0.0f), 400 * i);
    }
    EXPECT_GT(running, 1.0f) << "twenty steps pass 1, so there is no 21st coordinate";
}

TEST_F(MarchingCubesPlanet, NeighboursRunXOutermostAndLeaveOutMissingCells) {
    const auto around = generator->findNeighbours(5, 6, 7);
    ASSERT_EQ(around.size(), 27u);
    EXPECT_EQ(around.front()->index, glm::ivec3(4, 5, 6));
    EXPECT_EQ(around[13]->index, glm::ivec3(5, 6, 7));
    EXPECT_EQ(around[1]->index, glm::ivec3(4, 5, 7));
    EXPECT_EQ(around.back()->index, glm::ivec3(6, 7, 8));
    EXPECT_EQ(generator->findNeighbours(0, 0, 0).size(), 8u);
    // Row 19 holds no cells: only 18 of each axis' neighbours exist there.
    EXPECT_EQ(generator->findNeighbours(18, 18, 18).size(), 8u);
    EXPECT_EQ(generator->cubes.size(), 6859u);
}

TEST_F(MarchingCubesPlanet, UntouchedPlanetIsAClosedUnitSphereWithRadialNormals) {
    const Mesh& m = *generator->mesh();
    EXPECT_GT(m.triangleCount(), 2200u);
    EXPECT_LT(m.triangleCount(), 2450u);
    EXPECT_EQ(m.vertexCount(), m.triangleCount() * 3);
    size_t distinct = 0;
    for (size_t i = 0; i < m.triangles().size(); ++i) {
        if (m.triangles()[i] == static_cast<int32_t>(i)) ++distinct;
    }
    EXPECT_GT(distinct, 1150u);
    EXPECT_LT(distinct, 1250u);
    for (size_t i = 0; i < m.vertexCount(); ++i) {
        const glm::vec3 v = m.vertices()[i];
        const float r = glm::length(v);
        ASSERT_GE(r, 0.998f) << "vertex " << i;
        ASSERT_LE(r, 1.0f + 1e-5f) << "vertex " << i;
        ASSERT_NEAR(glm::length(m.normals()[i] - v / r), 0.0f, 1e-5f) << "vertex " << i;
    }
    expectClosed(m, "untouched");
    expectMapMatchesMesh(*generator);
    // Outward winding: the triangles face away from the centre.
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        if (collapsed(m.triangles(), t * 3)) continue;
        const glm::vec3 a = m.vertices()[static_cast<size_t>(m.triangles()[t * 3])];
        const glm::vec3 b = m.vertices()[static_cast<size_t>(m.triangles()[t * 3 + 1])];
        const glm::vec3 c = m.vertices()[static_cast<size_t>(m.triangles()[t * 3 + 2])];
        ASSERT_GT(glm::dot(glm::cross(b - a, c - a), a + b + c), 0.0f) << "triangle " << t;
    }
}

TEST_F(MarchingCubesPlanet, ReleasingOverThePlanetCarvesAndTheNextTapReachesTheCellBehind) {
    const glm::ivec3 first = cellUnderCentre();
    tapCentre();
    EXPECT_EQ(generator->carvedCells(), 1);
    for (const Point* p : generator->grid.at(first.x, first.y, first.z)->points) {
        EXPECT_EQ(p->level, Generator::kCarvedLevel);
    }
    const glm::ivec3 second = cellUnderCentre();
    // The camera looks along +z, so the surface behind the hole lies at a larger z index.
    EXPECT_EQ(second.x, first.x);
    EXPECT_EQ(second.y, first.y);
    EXPECT_GT(second.z, first.z);
    tapCentre();
    EXPECT_EQ(generator->carvedCells(), 2);
    expectClosed(*generator->mesh(), "after two carves");
    expectMapMatchesMesh(*generator);
    // Vertices inside the hollow get the mesh's own smooth normals, unit length.
    for (size_t i = 0; i < generator->mesh()->vertexCount(); ++i) {
        if (generator->mesh()->triangles()[i] != static_cast<int32_t>(i)) continue;
        ASSERT_NEAR(glm::length(generator->mesh()->normals()[i]), 1.0f, 1e-3f) << "vertex " << i;
    }
}

// The grid walk must find what a mesh collider over the same mesh finds, on the untouched
// sphere and around holes, from rays at many angles.
TEST_F(MarchingCubesPlanet, CastingThroughTheGridAgreesWithTheMeshCollider) {
    std::vector<Ray> rays;
    for (float x = -1.3f; x <= 1.3f; x += 0.1f) {
        for (float y = -1.3f; y <= 1.3f; y += 0.13f) {
            for (const glm::vec3 from :
                 {glm::vec3(0, 0, -4), glm::vec3(3, 1, -2), glm::vec3(-2, -3, 1)}) {
                rays.emplace_back(from, glm::vec3(x, y, 0.2f) - from);
            }
        }
    }
    // Straight along lattice lines, through cell edges and the lattice points that lie exactly
    // on the surface (the planet sits 0.0625 off the origin in x and y).
    for (int i = 4; i <= 16; i += 2) {
        for (int j = 4; j <= 16; j += 3) {
            const float li = static_cast<float>(i) * Generator::step * Generator::kScale - 1.25f;
            const float lj = static_cast<float>(j) * Generator::step * Generator::kScale - 1.25f;
            rays.emplace_back(glm::vec3(li - 0.0625f, lj - 0.0625f, -4.0f), glm::vec3(0, 0, 1));
            rays.emplace_back(glm::vec3(-4.0f, lj - 0.0625f, li), glm::vec3(1, 0, 0));
        }
    }
    auto compare = [&](const char* what) {
        int hits = 0;
        for (const Ray& ray : rays) {
            const auto physics = Physics::raycast(ray);
            const auto own = generator->castRay(ray);
            ASSERT_EQ(physics.has_value(), own.has_value())
                << what << " from " << ray.origin.x << "," << ray.origin.y << "," << ray.origin.z;
            if (!own) continue;
            ++hits;
            // A ray through a shared edge or vertex may name either triangle there.
            EXPECT_NEAR(own->distance, physics->distance, 1e-4f)
                << what << " from " << ray.origin.x << "," << ray.origin.y << "," << ray.origin.z;
        }
        EXPECT_GT(hits, 300) << what;
    };
    compare("untouched");
    tapCentre();
    tapCentre();
    ts.step();  // the collider takes the new mesh
    compare("two holes deep");
}

TEST_F(MarchingCubesPlanet, UnknownTriangleNumbersCarveNothing) {
    const auto version = generator->mesh()->version();
    EXPECT_FALSE(generator->carveTriangle(-1));
    EXPECT_FALSE(generator->carveTriangle(1 << 20));
    EXPECT_EQ(generator->carvedCells(), 0);
    EXPECT_EQ(generator->mesh()->version(), version);
}

TEST_F(MarchingCubesPlanet, APressOnNothingChangesNothing) {
    const auto version = generator->mesh()->version();
    input.press({5.0f, 5.0f});
    ts.step();
    input.release({5.0f, 5.0f});
    ts.step();
    EXPECT_EQ(generator->carvedCells(), 0);
    EXPECT_EQ(generator->mesh()->version(), version);
}

TEST_F(MarchingCubesPlanet, ResetBringsBackTheSphereAndLeavesLaterMapEntriesInPlace) {
    const size_t triangles = generator->mesh()->triangleCount();
    const glm::ivec3 first = cellUnderCentre();
    tapCentre();
    tapCentre();
    const size_t carvedTriangles = generator->mesh()->triangleCount();
    ASSERT_GT(carvedTriangles, triangles) << "the walls of the hole add triangles";
    const glm::vec3 leftOver = generator->triangleIndexToCubeIndex[carvedTriangles - 1];
    generator->reset();
    EXPECT_EQ(generator->carvedCells(), 0);
    EXPECT_EQ(generator->mesh()->triangleCount(), triangles);
    EXPECT_EQ(cellUnderCentre(), first);
    // Entries past the new triangle count are the old mesh's, never consulted.
    ASSERT_GE(generator->triangleIndexToCubeIndex.size(), carvedTriangles);
    EXPECT_EQ(generator->triangleIndexToCubeIndex[carvedTriangles - 1], leftOver);
    expectMapMatchesMesh(*generator);
}

TEST(MarchingCubesMeshing, SharesOnlyExactlyEqualPositions) {
    const glm::vec3 a{0.25f, 0.5f, -0.75f};
    const glm::vec3 nudged{std::nextafter(a.x, 1.0f), a.y, a.z};
    struct Case {
        const char* name;
        std::vector<glm::vec3> vertices;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"repeat takes the first", {a, {1, 0, 0}, a, {0, 1, 0}, a, {1, 0, 0}}, {0, 1, 0, 3, 0, 1}},
        {"one ulp apart stays apart", {a, nudged, a}, {0, 1, 0}},
        {"minus zero equals zero", {{0.0f, 1, 1}, {-0.0f, 1, 1}, {0, 0, 0}}, {0, 0, 2}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Generator::shareVertices(c.vertices), c.expected) << c.name;
}

TEST(MarchingCubesMeshing, InterpolationFindsTheCrossingShiftedByHalf) {
    struct Case {
        Point p1, p2;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f, 0.3f}, {0.05f, 0.0f, 0.0f, 0.5f}, {0.025f - 0.5f, -0.5f, -0.5f}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.55f, 0.5f, 0.3f}, {0.0f, 0.025f, 0.0f}},
        {{0.2f, 0.2f, 0.2f, 0.4f}, {0.2f, 0.2f, 0.25f, 1.0f}, {-0.3f, -0.3f, -0.3f}},
        // Equal levels cannot cross; the first end is the answer rather than a division by 0.
        {{0.1f, 0.1f, 0.1f, 0.4f}, {0.15f, 0.1f, 0.1f, 0.4f}, {-0.4f, -0.4f, -0.4f}},
    };
    for (const Case& c : cases) {
        const glm::vec3 v = Generator::interpolateVerts(Generator::kIsoLevel, c.p1, c.p2);
        EXPECT_NEAR(glm::length(v - c.expected), 0.0f, 1e-6f);
    }
}

TEST(MarchingCubesMeshing, NormalsAreRadialOnlyBeyondTheThreshold) {
    Mesh m;
    m.setVertices({{0, 2, 0}, {0.96f, 0, 0}, {0, 0, 0.5f}, {0, 0, 0}});
    m.setNormals({{1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}});
    const auto n = Generator::calculateNormals(m);
    EXPECT_EQ(n[0], glm::vec3(0, 1, 0));
    EXPECT_EQ(n[1], glm::vec3(1, 0, 0));
    EXPECT_EQ(n[2], glm::vec3(0, 1, 0)) << "kept";
    EXPECT_EQ(n[3], glm::vec3(0, 0, 1)) << "the centre has no direction; kept";
    Mesh bare;
    bare.setVertices({{0, 0, 0.5f}});
    EXPECT_EQ(Generator::calculateNormals(bare)[0], glm::vec3(0.0f)) << "no normal to keep";
}

TEST(MarchingCubesMeshing, TextureCoordinatesFollowLongitudeAndLatitude) {
    Mesh m;
    m.setVertices({{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {0, 1.5f, 0}, {0, -3, 0}});
    Generator::generateUV(m);
    const glm::vec2 expected[] = {{0, 0.5f}, {0.25f, 0.5f}, {0, 1}, {0, 0}, {0, 1}, {0, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(m.uv()[i].x, expected[i].x, 1e-6f) << "vertex " << i;
        EXPECT_NEAR(m.uv()[i].y, expected[i].y, 1e-6f) << "vertex " << i;
        EXPECT_FALSE(std::isnan(m.uv()[i].y)) << "vertex " << i;
    }
}

}  // namespace
}  // namespace orbiclast
