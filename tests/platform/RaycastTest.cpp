#include <gtest/gtest.h>

#include <cmath>

#include "platform/BoxCollider.h"
#include "platform/MeshCollider.h"
#include "platform/Physics.h"
#include "platform/SphereCollider.h"
#include "support/TestScene.h"
#include "support/UvSphere.h"

namespace orbiclast {
namespace {

// A 2 x 2 quad in the plane z = 0 facing -z, uv = (x + 1) / 2, (y + 1) / 2.
// Triangle 0 is the half below the diagonal y = x, triangle 1 the half above it.
MeshRef makeQuad() {
    auto mesh = std::make_shared<Mesh>("quad");
    mesh->setVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    mesh->setTriangles({0, 2, 1, 0, 3, 2});
    mesh->setUv({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    return mesh;
}

class RaycastTest : public ::testing::Test {
protected:
    RaycastTest() {
        quad = scene().createObject("Quad");
        // World quad: x, y in [-2, 2] at z = 2.
        quad->transform().setPosition({0, 0, 2});
        quad->transform().setLocalScale(glm::vec3(2.0f));
        collider = quad->addComponent<MeshCollider>();
        collider->setSharedMesh(makeQuad());
    }
    Scene& scene() { return ts.scene(); }

    test::TestScene ts;
    GameObject* quad = nullptr;
    MeshCollider* collider = nullptr;
};

struct RayCase {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    bool hits;
    int triangle;
    glm::vec2 uv;
    float distance;
};

TEST_F(RaycastTest, ReportsTriangleTextureCoordinateAndDistance) {
    const RayCase cases[] = {
        {"straight at the lower half", {0.5f, -1, -3}, {0, 0, 1}, true, 0, {0.625f, 0.25f}, 5},
        {"straight at the upper half", {-1, 1, -3}, {0, 0, 1}, true, 1, {0.25f, 0.75f}, 5},
        {"oblique", {0, 0, 0}, {1, 0.5f, 2}, true, 0, {0.75f, 0.625f}, std::sqrt(5.25f)},
        {"past the edge", {3, 0, -3}, {0, 0, 1}, false, -1, {}, 0},
        {"from behind", {0.5f, -1, 5}, {0, 0, -1}, false, -1, {}, 0},
        {"pointing away", {0.5f, -1, -3}, {0, 0, -1}, false, -1, {}, 0},
        {"zero direction", {0.5f, -1, -3}, {0, 0, 0}, false, -1, {}, 0},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = Physics::raycast(Ray(c.origin, c.direction));
        ASSERT_EQ(hit.has_value(), c.hits);
        if (!c.hits) continue;
        EXPECT_EQ(hit->triangleIndex, c.triangle);
        EXPECT_NEAR(hit->textureCoord.x, c.uv.x, 1e-5f);
        EXPECT_NEAR(hit->textureCoord.y, c.uv.y, 1e-5f);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit->point.z, 2.0f, 1e-5f);
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-5f);
        EXPECT_EQ(hit->gameObject(), quad);
        EXPECT_EQ(hit->collider.get(), collider);
    }
}

TEST_F(RaycastTest, FollowsMovesAtOnceButMeshEditsOnlyWhenRetaken) {
    const Ray ray({0.5f, -1, -3}, {0, 0, 1});
    quad->transform().setPosition({0, 0, 4});
    EXPECT_NEAR(Physics::raycast(ray)->distance, 7.0f, 1e-4f);

    // An edit of the mesh is not seen until the collider takes the mesh again.
    MeshRef mesh = collider->sharedMesh();
    for (auto& v : mesh->editVertices()) v.z = -1.0f;
    mesh->markDirty(Mesh::kPositions, 0, 4);
    EXPECT_NEAR(Physics::raycast(ray)->distance, 7.0f, 1e-4f);
    collider->setSharedMesh(mesh);
    EXPECT_NEAR(Physics::raycast(ray)->distance, 5.0f, 1e-4f);
    EXPECT_EQ(collider->stats().takes, 2);
}

TEST_F(RaycastTest, SkipsInactiveDisabledAndMaskedColliders) {
    const Ray ray({0.5f, -1, -3}, {0, 0, 1});
    quad->setActive(false);
    EXPECT_FALSE(Physics::raycast(ray));
    quad->setActive(true);
    collider->setEnabled(false);
    EXPECT_FALSE(Physics::raycast(ray));
    collider->setEnabled(true);
    quad->setLayer(Layers::kUi);
    EXPECT_FALSE(Physics::raycast(ray));
    EXPECT_TRUE(Physics::raycast(ray, PhysicsWorld::kUnlimited, Layers::mask(Layers::kUi)));
    quad->setLayer(Layers::kDefault);
    EXPECT_FALSE(Physics::raycast(ray, 4.9f));
    EXPECT_TRUE(Physics::raycast(ray, 5.1f));
}

TEST_F(RaycastTest, ClosestOfSeveralCollidersWins) {
    GameObject* ball = scene().createObject("Ball");
    ball->transform().setPosition({0.5f, -1, 0});
    auto* sphere = ball->addComponent<SphereCollider>(0.5f);
    GameObject* box = scene().createObject("Box");
    box->transform().setPosition({0.5f, -1, -1.5f});
    box->addComponent<BoxCollider>(glm::vec3(0.2f));
    scene().flushLifecycle();

    const Ray ray({0.5f, -1, -3}, {0, 0, 1});
    auto hit = Physics::raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), box);
    EXPECT_EQ(hit->triangleIndex, -1);
    EXPECT_NEAR(hit->distance, 1.4f, 1e-3f);

    box->setActive(false);
    hit = Physics::raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.get(), sphere);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    sphere->radius = 1.0f;  // fields are taken by the next query
    EXPECT_NEAR(Physics::raycast(ray)->distance, 2.0f, 1e-3f);
}

TEST(RaycastSphere, ScaledPlanetHitsItsOwnTriangleAndUv) {
    test::TestScene ts;
    GameObject* planet = ts.scene().createObject("SPlanet");
    planet->transform().setLocalScale(glm::vec3(2.0f));
    MeshRef mesh = test::makeUvSphere(16, 32);
    planet->addComponent<MeshCollider>()->setSharedMesh(mesh);

    for (const glm::vec3& dir :
         {glm::vec3(0, 0, 1), glm::vec3(1, -0.3f, 0.2f), glm::vec3(-0.2f, 1, 0.1f)}) {
        const Ray ray(-glm::normalize(dir) * 5.0f, dir);
        const auto hit = Physics::raycast(ray);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(glm::length(hit->point), 2.0f, 0.05f);
        ASSERT_GE(hit->triangleIndex, 0);
        ASSERT_LT(hit->triangleIndex, static_cast<int>(mesh->triangleCount()));
        // The texture coordinate lies inside the uv box of the hit triangle's corners.
        const auto& t = mesh->triangles();
        glm::vec2 lo(1e9f);
        glm::vec2 hi(-1e9f);
        for (int k = 0; k < 3; ++k) {
            const glm::vec2 c = mesh->uv()[static_cast<size_t>(t[hit->triangleIndex * 3 + k])];
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }
        EXPECT_GE(hit->textureCoord.x, lo.x - 1e-5f);
        EXPECT_LE(hit->textureCoord.x, hi.x + 1e-5f);
        EXPECT_GE(hit->textureCoord.y, lo.y - 1e-5f);
        EXPECT_LE(hit->textureCoord.y, hi.y + 1e-5f);
        EXPECT_GT(glm::dot(hit->normal, -ray.direction), 0.0f);
    }
}

}  // namespace
}  // namespace orbiclast
