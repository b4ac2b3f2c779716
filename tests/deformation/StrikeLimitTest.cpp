#include <gtest/gtest.h>

#include "deformation/MakeHole.h"
#include "platform/MeshFilter.h"
#include "platform/Time.h"
#include "state/GameInstance.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

// One triangle whose first corner is the vertex under test; strikes travel along +z at
// quality "low", so the candidate of a corner at (x, y, -step) is exactly (x, y, 0).
class StrikeLimitTest : public ::testing::Test {
protected:
    StrikeLimitTest() {
        GameInstance::getInstance().quality = "low";
        ts.step();
        step = (kScale * Time::deltaTime()) * 90.0f;
    }

    static MeshRef triangle(const glm::vec3& first) {
        auto m = std::make_shared<Mesh>();
        m->setVertices({first, {0, 0.5f, 0}, {0, -0.5f, 0.1f}});
        m->setTriangles({0, 1, 2});
        return m;
    }
    MakeHole* makeHole(MeshRef base) {
        GameObject* o = ts.scene().createObject("SPlanet");
        auto* h = o->addComponent<MakeHole>();
        h->baseMesh = std::move(base);
        ts.step();
        return h;
    }
    void strike(MakeHole* h) {
        RaycastHit hit;
        hit.triangleIndex = 0;
        h->reMesh({0, 0, 1}, hit, kScale);
    }

    static constexpr float kScale = 0.01f;
    test::TestScene ts;
    float step = 0.0f;
};

TEST_F(StrikeLimitTest, MovesUpToRadius102AndPaintsGreenBeyond) {
    struct Case {
        float x;
        bool moves;
    };
    for (const Case& c : {Case{1.02f, true}, Case{1.0201f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.x);
        MakeHole* h = makeHole(triangle({c.x, 0, -step}));
        strike(h);
        EXPECT_EQ(h->workingVertices()[0] == glm::vec3(c.x, 0, 0), c.moves);
        EXPECT_EQ(h->workingColors()[0],
                  c.moves ? CraterDeformation::kRed : CraterDeformation::kGreen);
        EXPECT_EQ(h->workingMesh()->colors()[0], h->workingColors()[0]);
        if (!c.moves) {
            EXPECT_EQ(h->workingVertices()[0], glm::vec3(c.x, 0, -step));
        }
    }
}

TEST_F(StrikeLimitTest, MovesUpTo202FromTheOriginalAndPaintsGreenBeyond) {
    struct Case {
        float travel;
        bool moves;
    };
    for (const Case& c : {Case{2.02f, true}, Case{2.0201f, false}}) {
        SCOPED_TRACE(c.travel);
        // Original at x = 1 - travel; the current corner (handed in) strikes onto (1, 0, 0).
        MakeHole* h = makeHole(triangle({1.0f - c.travel, 0, 0}));
        MeshRef current = triangle({1.0f, 0, -step});
        h->changeMesh(current, false);
        strike(h);
        EXPECT_EQ(h->workingVertices()[0] == glm::vec3(1, 0, 0), c.moves);
        EXPECT_EQ(h->workingColors()[0] == CraterDeformation::kGreen, !c.moves);
        // A repair goes back to the base mesh's original, not to the handed-in position.
        RaycastHit hit;
        hit.triangleIndex = 0;
        h->fixMesh(hit);
        EXPECT_EQ(h->workingVertices()[0], glm::vec3(1.0f - c.travel, 0, 0));
        EXPECT_EQ(h->workingColors()[0] == CraterDeformation::kGreen, !c.moves);
    }
}

TEST_F(StrikeLimitTest, VerticesBeyondTheBaseMeshUseTheirHandOverPositionAsOriginal) {
    MakeHole* h = makeHole(triangle({0.5f, 0, 0}));
    auto bigger = std::make_shared<Mesh>();
    bigger->setVertices({{0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0.1f}, {0.2f, 0.2f, 0.3f}});
    bigger->setTriangles({3, 1, 2});
    h->changeMesh(bigger, true);
    ASSERT_EQ(h->workingColors().size(), 4u);
    RaycastHit hit;
    hit.triangleIndex = 0;
    for (int i = 0; i < 3; ++i) h->reMesh({0, 0, 1}, hit, kScale);
    EXPECT_NEAR(h->workingVertices()[3].z, 0.3f + 3 * step, 1e-6f);
    h->fixMesh(hit);
    EXPECT_EQ(h->workingVertices()[3], glm::vec3(0.2f, 0.2f, 0.3f));
}

TEST_F(StrikeLimitTest, AVertexNoTriangleUsesNeverMoves) {
    auto m = triangle({0.5f, 0, 0});
    // Vertex 3 sits exactly on the struck corner but belongs to no triangle.
    m->setVertices({{0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0.1f}, {0.5f, 0, 0}});
    MakeHole* h = makeHole(m);
    strike(h);
    EXPECT_NE(h->workingVertices()[0], glm::vec3(0.5f, 0, 0));
    EXPECT_EQ(h->workingVertices()[3], glm::vec3(0.5f, 0, 0));
}

}  // namespace
}  // namespace orbiclast
