#include <gtest/gtest.h>

#include <random>

#include "platform/MeshCollider.h"
#include "platform/PhysicsWorld.h"
#include "support/TestScene.h"
#include "support/UvSphere.h"

namespace orbiclast {
namespace {

constexpr int kRefitLayer = 9;
constexpr int kFreshLayer = 10;

// A collider that is refitted over and over beside one built fresh from the same data, on
// separate layers of one world so the same rays can be cast at each.
class MeshColliderTest : public ::testing::Test {
protected:
    MeshColliderTest() : mesh(test::makeUvSphere(24, 48)) {
        GameObject* o = ts.scene().createObject("refitted");
        o->setLayer(kRefitLayer);
        o->transform().setLocalScale(glm::vec3(2.0f));
        refitted = o->addComponent<MeshCollider>();
        refitted->setExpectedBounds(Bounds{glm::vec3(-1.02f), glm::vec3(1.02f)});
        refitted->setSharedMesh(mesh);
    }

    // Casts `count` rays at the sphere from all around and compares both colliders.
    void expectSameAsFresh(int count, uint32_t seed) {
        GameObject* o = ts.scene().createObject("fresh");
        o->setLayer(kFreshLayer);
        o->transform().setLocalScale(glm::vec3(2.0f));
        o->addComponent<MeshCollider>()->setSharedMesh(std::make_shared<Mesh>(*mesh));
        PhysicsWorld& world = PhysicsWorld::of(ts.scene());
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        int hits = 0;
        for (int i = 0; i < count; ++i) {
            const glm::vec3 from = glm::normalize(glm::vec3(u(rng), u(rng), u(rng))) * 5.0f;
            const glm::vec3 at = glm::vec3(u(rng), u(rng), u(rng)) * 1.5f;
            const Ray ray(from, at - from);
            const auto a = world.raycast(ray, PhysicsWorld::kUnlimited, Layers::mask(kRefitLayer));
            const auto b = world.raycast(ray, PhysicsWorld::kUnlimited, Layers::mask(kFreshLayer));
            ASSERT_EQ(a.has_value(), b.has_value()) << "ray " << i;
            if (!a) continue;
            ++hits;
            ASSERT_NEAR(a->distance, b->distance, 1e-5f) << "ray " << i;
        }
        EXPECT_GT(hits, count / 4);
        ts.scene().destroy(o);
        ts.step();
    }

    void push(uint32_t vertex, const glm::vec3& offset) {
        mesh->editVertices()[vertex] += offset;
        mesh->markDirty(Mesh::kPositions, vertex, vertex + 1);
    }

    test::TestScene ts;
    MeshRef mesh;
    MeshCollider* refitted = nullptr;
};

TEST_F(MeshColliderTest, RebuildsOnlyWhenTheTriangleListChanges) {
    EXPECT_EQ(refitted->stats().rebuilds, 1);
    refitted->setSharedMesh(mesh);  // nothing changed
    EXPECT_EQ(refitted->stats().refits, 0);
    push(400, {0, 0.1f, 0});
    refitted->setSharedMesh(mesh);
    EXPECT_EQ(refitted->stats().refits, 1);

    // An equal list, set anew or in another mesh (a fresh copy after a reset), is no change.
    mesh->setTriangles(mesh->triangles());
    refitted->setSharedMesh(mesh);
    auto copy = std::make_shared<Mesh>(*mesh);
    copy->editVertices()[401] *= 0.5f;
    refitted->setSharedMesh(copy);
    EXPECT_EQ(refitted->stats().rebuilds, 1);
    EXPECT_EQ(refitted->stats().refits, 2);
    mesh = copy;
    expectSameAsFresh(300, 5);

    // Another list rebuilds.
    std::vector<int32_t> tris = mesh->triangles();
    std::swap(tris[0], tris[1]);
    mesh->setTriangles(tris);
    refitted->setSharedMesh(mesh);
    EXPECT_EQ(refitted->stats().rebuilds, 2);

    // Far outside the quantized box: one rebuild, and the shape is right again.
    push(402, {0, 40, 0});
    refitted->setSharedMesh(mesh);
    EXPECT_EQ(refitted->stats().rebuilds, 3);
    expectSameAsFresh(500, 7);

    // Most of the mesh moved at once: a new tree rather than a refit.
    for (uint32_t v = 0; v < mesh->vertexCount(); ++v) push(v, {0.01f, 0, 0});
    refitted->setSharedMesh(mesh);
    EXPECT_EQ(refitted->stats().rebuilds, 4);
    expectSameAsFresh(300, 9);
}

TEST_F(MeshColliderTest, RefitAgreesWithAFreshBuildAfterDeepRandomDents) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<uint32_t> pick(0, static_cast<uint32_t>(mesh->vertexCount() - 1));
    for (int round = 0; round < 20; ++round) {
        // Many small edits between takes, more than the mesh remembers.
        for (int k = 0; k < 100; ++k) {
            const uint32_t v = pick(rng);
            push(v, -mesh->vertices()[v] * 0.3f);
        }
        refitted->setSharedMesh(mesh);
    }
    EXPECT_EQ(refitted->stats().rebuilds, 1);
    expectSameAsFresh(2000, 11);
}

}  // namespace
}  // namespace orbiclast
