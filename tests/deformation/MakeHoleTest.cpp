#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <set>
#include <string>
#include <vector>

#include "deformation/MakeHoleExperiment.h"
#include "deformation/PlanetFixture.h"
#include "platform/Time.h"

namespace orbiclast {
namespace {

using test::PlanetFixture;

class MakeHoleTest : public PlanetFixture {
protected:
    // Vertex indices whose working position differs from the base mesh.
    std::set<size_t> movedVertices() const {
        std::set<size_t> out;
        for (size_t i = 0; i < base->vertexCount(); ++i) {
            if (hole->workingVertices()[i] != base->vertices()[i]) out.insert(i);
        }
        return out;
    }
};

TEST_F(MakeHoleTest, StartShowsAFreshRedCopyGivesItToTheColliderAndRefreshesIt) {
    EXPECT_EQ(camera->transparencySortMode, TransparencySortMode::Orthographic);
    ASSERT_TRUE(mesh());
    EXPECT_NE(mesh(), base);
    EXPECT_EQ(filter->sharedMesh(), mesh());
    EXPECT_EQ(collider->sharedMesh(), mesh());
    EXPECT_EQ(mesh()->vertices(), base->vertices());
    EXPECT_EQ(mesh()->triangles(), base->triangles());
    EXPECT_EQ(mesh()->uv(), base->uv());
    EXPECT_TRUE(mesh()->isDynamic());
    EXPECT_EQ(hole->originals(), base->vertices());
    ASSERT_EQ(mesh()->colors().size(), base->vertexCount());
    for (const auto& c : mesh()->colors()) EXPECT_EQ(c, CraterDeformation::kRed);
    EXPECT_TRUE(hole->isInvoking("updatePhysics"));
}

TEST_F(MakeHoleTest, QualityHighPushesFourTimesAsFarAndOtherStringsCountAsLow) {
    struct Case {
        const char* quality;
        float factor;
    };
    const RaycastHit hit = hitFrom({0, 0, -5});
    const float dt = Time::deltaTime();
    for (const Case& c :
         {Case{"high", 4.0f}, Case{"low", 1.0f}, Case{"High", 1.0f}, Case{"", 1.0f}}) {
        SCOPED_TRACE(c.quality);
        GameInstance::getInstance().quality = c.quality;
        hole->resetMesh();
        hole->reMesh({0, 0, 1}, hit, 0.001f);
        const auto moved = movedVertices();
        ASSERT_FALSE(moved.empty());
        for (size_t i : moved) {
            const glm::vec3 d = hole->workingVertices()[i] - base->vertices()[i];
            EXPECT_NEAR(glm::length(d), 0.001f * c.factor * dt * 90.0f, 1e-6f);
        }
    }
}

TEST_F(MakeHoleTest, EveryPatchVertexMovesByTheSameOffsetAlongTheDirectionInTheParentFrame) {
    parent->transform().setEulerAngles({0, 90, 0});
    const RaycastHit hit = hitFrom({-5, 0.3f, 0});
    const glm::vec3 direction(2, -0.5f, 1);  // any length
    hole->reMesh(direction, hit, 0.04f);

    const glm::vec3 local =
        glm::normalize(glm::inverse(parent->transform().rotation()) * direction);
    const auto moved = movedVertices();
    ASSERT_GE(moved.size(), 4u);
    const glm::vec3 first =
        hole->workingVertices()[*moved.begin()] - base->vertices()[*moved.begin()];
    EXPECT_NEAR(glm::length(glm::cross(glm::normalize(first), local)), 0.0f, 1e-4f);
    EXPECT_GT(glm::dot(first, local), 0.0f);
    for (size_t i : moved) {
        const glm::vec3 d = hole->workingVertices()[i] - base->vertices()[i];
        EXPECT_NEAR(glm::length(d - first), 0.0f, 1e-6f);
    }
    // The patch is the first corner of the hit triangle and its neighbours.
    const int32_t corner = mesh()->triangles()[static_cast<size_t>(hit.triangleIndex) * 3];
    EXPECT_TRUE(moved.count(static_cast<size_t>(corner)));
}

TEST_F(MakeHoleTest, HitsOnDifferentPointsOfOneTriangleMoveTheSamePatch) {
    RaycastHit a = hitFrom({0, 0, -5});
    RaycastHit b = a;
    b.point += glm::vec3(0.01f, -0.01f, 0);
    b.textureCoord += glm::vec2(0.001f);
    hole->reMesh({0, 0, 1}, a, 0.04f);
    const auto afterA = hole->workingVertices();
    hole->resetMesh();
    hole->reMesh({0, 0, 1}, b, 0.04f);
    EXPECT_EQ(hole->workingVertices(), afterA);
}

TEST_F(MakeHoleTest, OutOfRangeTrianglesChangeNothing) {
    const uint64_t version = mesh()->version();
    const int takes = collider->stats().takes;
    const int count = static_cast<int>(mesh()->triangleCount());
    for (int t : {-1, count, count + 100}) {
        hole->reMesh({0, 0, 1}, onTriangle(t), 0.04f);
        hole->fixMesh(onTriangle(t));
    }
    EXPECT_EQ(mesh()->version(), version);
    EXPECT_EQ(collider->stats().takes, takes);
    EXPECT_EQ(hole->workingVertices(), base->vertices());
}

TEST_F(MakeHoleTest, TheColliderKeepsTheOldShapeUntilTheNextRefresh) {
    const Ray ray({0, 0.2f, -5}, {0, -0.04f, 1});
    const RaycastHit before = *Physics::raycast(ray);
    for (int i = 0; i < 5; ++i) hole->reMesh(ray.direction, before, 0.04f);
    ASSERT_FALSE(movedVertices().empty());
    EXPECT_EQ(Physics::raycast(ray)->distance, before.distance);  // the shown mesh changed only

    ts.simulate(0.5f);
    EXPECT_GT(Physics::raycast(ray)->distance, before.distance + 0.1f);
    EXPECT_EQ(collider->stats().rebuilds, 1);  // built once, for the working copy
}

TEST_F(MakeHoleTest, TheColliderTakesTheWorkingMeshEveryHalfSecondFromHalfASecondOn) {
    // The fixture's first frame started the component.
    const float started = Time::time();
    int takes = collider->stats().takes;
    std::vector<float> ticks;
    while (Time::time() - started < 2.1f) {
        ts.step();
        if (collider->stats().takes != takes) ticks.push_back(Time::time() - started);
        takes = collider->stats().takes;
    }
    ASSERT_EQ(ticks.size(), 4u);
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i], 0.5f * static_cast<float>(i + 1), ts.dt() / 2 + 1e-4f)
            << "tick " << i;
    }
    EXPECT_EQ(collider->sharedMesh(), mesh());
}

TEST_F(MakeHoleTest, RepairRestoresPositionsAtOnceAndKeepsGreen) {
    const RaycastHit hit = hitFrom({0, 0, -5});
    // Missile strikes until the patch reaches its limits and turns green.
    for (int i = 0; i < 60; ++i) hole->reMesh({0, 0, 1}, hit, 0.04f);
    std::set<size_t> green;
    for (size_t i = 0; i < hole->workingColors().size(); ++i) {
        if (hole->workingColors()[i] == CraterDeformation::kGreen) green.insert(i);
    }
    ASSERT_FALSE(green.empty());
    for (size_t i : green) {
        const glm::vec3 v = hole->workingVertices()[i];
        EXPECT_TRUE(glm::length(v) > 1.02f - 0.25f || glm::distance(v, base->vertices()[i]) > 1.5f);
    }

    const int takes = collider->stats().takes;
    hole->fixMesh(hit);
    EXPECT_EQ(collider->stats().takes, takes + 1);  // at once, not at the next tick
    for (size_t i : green) {
        EXPECT_EQ(hole->workingVertices()[i], base->vertices()[i]);
        EXPECT_EQ(hole->workingColors()[i], CraterDeformation::kGreen);
    }
    EXPECT_NEAR(Physics::raycast(Ray({0, 0, -5}, {0, 0, 1}))->distance, 3.0f, 0.01f);

    // A repair of an untouched patch changes no position but still hands over the mesh.
    hole->fixMesh(hitFrom({5, 0, 0}));
    EXPECT_EQ(collider->stats().takes, takes + 2);

    hole->resetMesh();
    for (const auto& c : hole->workingColors()) EXPECT_EQ(c, CraterDeformation::kRed);
}

TEST_F(MakeHoleTest, ResetAfterChangeMeshBringsBackAFreshCopyOfTheBase) {
    MeshRef skull = test::makeUvSphere(8, 16, 0.8f);
    hole->changeMesh(skull, true);
    EXPECT_EQ(mesh(), skull);
    EXPECT_EQ(filter->sharedMesh(), skull);
    EXPECT_EQ(collider->sharedMesh(), skull);
    // The handed-in mesh had no colours: it gets red ones.
    ASSERT_EQ(skull->colors().size(), skull->vertexCount());
    EXPECT_EQ(skull->colors()[3], CraterDeformation::kRed);

    hole->resetMesh();
    EXPECT_NE(mesh(), skull);
    EXPECT_EQ(mesh()->vertices(), base->vertices());
    EXPECT_EQ(collider->sharedMesh(), mesh());
    EXPECT_EQ(hole->originals(), base->vertices());
}

// A caller may edit the mesh it handed in and hand it in again, as the skull does each
// frame: strikes and readers then see the mesh as it was last handed in, and normals it
// vouches for are kept.
TEST_F(MakeHoleTest, AMeshHandedInAgainAfterAnEditIsTheOneStruck) {
    MeshRef skull = test::makeUvSphere(8, 16, 0.8f);
    hole->changeMesh(skull, false);
    EXPECT_EQ(hole->workingVertices(), skull->vertices());
    for (glm::vec3& p : skull->editVertices()) p *= 0.5f;
    skull->markDirty(Mesh::kPositions, 0, static_cast<uint32_t>(skull->vertexCount()));
    std::vector<glm::vec3> vouched(skull->vertexCount(), glm::vec3(0, 1, 0));
    skull->setNormals(vouched);
    hole->changeMesh(skull, false, {.normalsRight = true});
    EXPECT_EQ(skull->normals(), vouched);
    EXPECT_EQ(hole->workingVertices(), skull->vertices());

    const std::vector<glm::vec3> before = skull->vertices();
    hole->reMesh({0, 0, 1}, onTriangle(0), 0.004f);
    size_t moved = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(skull->vertices()[i], hole->workingVertices()[i]);
        if (skull->vertices()[i] == before[i]) continue;
        ++moved;
        // One small step from the halved position, not from the first hand-over's.
        EXPECT_LT(glm::distance(skull->vertices()[i], before[i]), 0.1f) << i;
    }
    EXPECT_GT(moved, 0u);

    hole->changeMesh(skull, false);
    Mesh recomputed(*skull);
    recomputed.recalculateNormals();
    EXPECT_EQ(skull->normals(), recomputed.normals()) << "unvouched normals are recomputed";
}

TEST_F(MakeHoleTest, ChangeMeshWithoutPhysicsWaitsForTheTickAndStaleHitsDoNothing) {
    MeshRef small = test::makeUvSphere(4, 8);
    hole->changeMesh(small, false);
    EXPECT_NE(collider->sharedMesh(), small);
    // The collider still holds the big mesh: its triangle numbers can exceed the small one's.
    const uint64_t version = small->version();
    hole->reMesh({0, 0, 1}, onTriangle(static_cast<int>(small->triangleCount()) + 5), 0.04f);
    EXPECT_EQ(small->version(), version);
    ts.simulate(0.5f);
    EXPECT_EQ(collider->sharedMesh(), small);
}

TEST_F(MakeHoleTest, ResetQualityRenewsTheOriginals) {
    hole->reMesh({0, 0, 1}, hitFrom({0, 0, -5}), 0.04f);
    MeshRef low = test::makeUvSphere(10, 20);
    hole->baseMesh = low;
    hole->resetQuality();
    EXPECT_EQ(hole->originals(), low->vertices());
    EXPECT_EQ(mesh()->vertices(), low->vertices());
    EXPECT_EQ(collider->sharedMesh(), mesh());
    EXPECT_EQ(camera->transparencySortMode, TransparencySortMode::Orthographic);
    hole->reMesh({0, 0, 1}, hitFrom({0, 0, -5}), 0.04f);  // strikes the new mesh
    EXPECT_NE(mesh()->vertices(), low->vertices());
}

TEST_F(MakeHoleTest, AStrikeMarksOnlyTheChangedVertexRangeDirty) {
    // The first strike on a fresh copy recomputes every normal, as the copy's normals are the
    // designed ones; later strikes touch only their neighbourhood.
    hole->reMesh({0, 0, 1}, hitFrom({5, 0, 0}), 0.04f);
    hole->resetMesh();
    hole->reMesh({0, 0, 1}, hitFrom({5, 0, 0}), 0.0f);
    mesh()->takeDirty();
    hole->reMesh({0, 0, 1}, hitFrom({0, 0, -5}), 0.04f);
    const Mesh::Dirty d = mesh()->takeDirty();
    EXPECT_FALSE(d.topology);
    EXPECT_TRUE(d.attributes & Mesh::kPositions);
    EXPECT_TRUE(d.attributes & Mesh::kNormals);
    const auto moved = movedVertices();
    EXPECT_LE(d.begin, *moved.begin());
    EXPECT_GE(d.end, *moved.rbegin() + 1);
    // Rows of 49 vertices: the patch's three, and one more each side for the normals.
    EXPECT_LE(d.end - d.begin, 5u * 49u);
}

TEST_F(MakeHoleTest, ImpactDepthInTheFixedStepDoesNotDependOnTheFrameRate) {
    // A striker that hits once from its first fixed step, as a missile contact does.
    class Striker : public Component {
    public:
        Striker(MakeHole* h, RaycastHit hit) : hole_(h), hit_(hit) {}
        void fixedUpdate() override {
            if (done_) return;
            hole_->reMesh({0, 0, 1}, hit_, 0.04f);
            done_ = true;
        }

    private:
        MakeHole* hole_;
        RaycastHit hit_;
        bool done_ = false;
    };
    const RaycastHit hit = hitFrom({0, 0, -5});
    std::vector<glm::vec3> results[2];
    const float frameTimes[2] = {1.0f / 30.0f, 0.1f};
    for (int k = 0; k < 2; ++k) {
        test::TestScene other(frameTimes[k]);
        GameObject* p = other.scene().createObject("SPlanet");
        auto* h = p->addComponent<MakeHole>();
        h->baseMesh = base;
        p->addComponent<Striker>(h, hit);
        other.step(2);
        results[k] = h->workingVertices();
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_NE(results[0], base->vertices());
}

TEST(MakeHoleExperimentTest, BehavesExactlyLikeMakeHoleUnderItsOwnName) {
    test::TestScene ts;
    MeshRef base = test::makeUvSphere(12, 24);
    GameObject* a = ts.scene().createObject("a");
    auto* hole = a->addComponent<MakeHole>();
    hole->baseMesh = base;
    GameObject* b = ts.scene().createObject("b");
    b->addComponent<MeshFilter>();
    b->addComponent<MeshCollider>();
    auto* experiment = b->addComponent<MakeHoleExperiment>();
    experiment->baseMesh = base;
    ts.step();

    EXPECT_EQ(b->getComponent<MakeHole>(), nullptr);
    EXPECT_TRUE(experiment->isInvoking("updatePhysics"));
    EXPECT_EQ(b->getComponent<MeshFilter>()->sharedMesh(), experiment->workingMesh());
    EXPECT_EQ(b->getComponent<MeshCollider>()->sharedMesh(), experiment->workingMesh());
    for (int t = 0; t < 40; ++t) {
        const RaycastHit hit = test::hitOnTriangle(t * 13);
        hole->reMesh({0.3f, 0, 1}, hit, 0.04f);
        experiment->reMesh({0.3f, 0, 1}, hit, 0.04f);
        if (t % 7 == 0) {
            hole->fixMesh(test::hitOnTriangle(t * 5));
            experiment->fixMesh(test::hitOnTriangle(t * 5));
        }
    }
    EXPECT_EQ(hole->workingVertices(), experiment->workingVertices());
    EXPECT_EQ(hole->workingColors(), experiment->workingColors());
    EXPECT_EQ(hole->workingMesh()->normals(), experiment->workingMesh()->normals());
}

}  // namespace
}  // namespace orbiclast
