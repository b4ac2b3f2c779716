#include <gtest/gtest.h>

#include <map>
#include <random>

#include "deformation/PlanetFixture.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"

namespace orbiclast {
namespace {

using test::PlanetFixture;

constexpr int kFreshLayer = 10;

class SurfaceTest : public PlanetFixture {};

TEST_F(SurfaceTest, LocallyUpdatedNormalsEqualAFullRecompute) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> tri(0, static_cast<int>(base->triangleCount()) - 1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 300; ++i) {
        const RaycastHit hit = onTriangle(tri(rng));
        if (i % 10 == 9) {
            hole->fixMesh(hit);
        } else {
            hole->reMesh({u(rng), u(rng), u(rng)}, hit, 0.04f);
        }
    }
    Mesh full(*mesh());
    full.recalculateNormals();
    EXPECT_EQ(mesh()->normals(), full.normals());
}

TEST_F(SurfaceTest, StrikesOnTheSeamAndThePolesKeepTheSurfaceClosed) {
    // Twins: every group of used vertices sharing a base position (each pole row has one
    // vertex no triangle uses, which never moves).
    std::vector<bool> used(base->vertexCount(), false);
    for (int32_t v : base->triangles()) used[static_cast<size_t>(v)] = true;
    std::map<std::tuple<float, float, float>, std::vector<size_t>> twins;
    for (size_t i = 0; i < base->vertexCount(); ++i) {
        const glm::vec3 p = base->vertices()[i];
        if (used[i]) twins[{p.x, p.y, p.z}].push_back(i);
    }
    // Triangles touching the seam column (u = 0 or 1) and the poles.
    const auto& tris = base->triangles();
    const auto& uv = base->uv();
    std::vector<int> targets;
    for (size_t t = 0; t < base->triangleCount(); ++t) {
        const glm::vec2 c = uv[static_cast<size_t>(tris[t * 3])];
        if (c.x == 0.0f || c.x == 1.0f || c.y == 0.0f || c.y == 1.0f) {
            targets.push_back(static_cast<int>(t));
        }
    }
    ASSERT_GT(targets.size(), 10u);
    for (int round = 0; round < 3; ++round) {
        for (int t : targets) hole->reMesh({0.2f, -0.3f, 1}, onTriangle(t), 0.001f);
    }
    size_t movedTwins = 0;
    for (const auto& [position, group] : twins) {
        for (size_t i : group) {
            ASSERT_EQ(hole->workingVertices()[i], hole->workingVertices()[group[0]]);
        }
        if (group.size() > 1 && hole->workingVertices()[group[0]] != base->vertices()[group[0]]) {
            ++movedTwins;
        }
    }
    EXPECT_GT(movedTwins, 10u);

    // Rays across the seam meet the surface everywhere once the collider has it.
    ts.simulate(0.5f);
    for (int k = -40; k <= 40; ++k) {
        const float y = static_cast<float>(k) * 0.045f;
        // The seam is the meridian at x > 0, z = 0; aim just across it.
        const Ray ray({5, y, 0.001f * static_cast<float>(k % 3 - 1)}, {-1, 0, 0});
        ASSERT_TRUE(Physics::raycast(ray)) << "gap at y = " << y;
    }
}

TEST_F(SurfaceTest, ColliderAfter300StrikesOnOneSpotAgreesWithAFreshOne) {
    const Ray aim({0, 0.3f, -5}, {0, -0.06f, 1});
    const RaycastHit hit = *Physics::raycast(aim);
    // A held beam: one strike per frame, the collider refitted at its 0.5 s ticks.
    for (int i = 0; i < 300; ++i) {
        hole->reMesh(aim.direction, hit, 0.0005f);
        ts.step();
    }
    ts.simulate(0.5f);
    EXPECT_EQ(collider->stats().rebuilds, 1);  // built once, for the working copy
    EXPECT_GT(collider->stats().refits, 10);

    GameObject* twin = scene().createObject("fresh", &parent->transform());
    twin->setLayer(kFreshLayer);
    twin->transform().setLocalScale(glm::vec3(2.0f));
    twin->addComponent<MeshCollider>()->setSharedMesh(std::make_shared<Mesh>(*mesh()));

    std::mt19937 rng(23);
    std::uniform_real_distribution<float> jitter(-0.35f, 0.35f);
    PhysicsWorld& world = PhysicsWorld::of(scene());
    const uint32_t planetOnly = Layers::mask(Layers::kDefault);
    int deeper = 0;
    for (int i = 0; i < 2000; ++i) {
        const glm::vec3 target = hit.point + glm::vec3(jitter(rng), jitter(rng), jitter(rng));
        const Ray ray(aim.origin, target - aim.origin);
        const auto a = world.raycast(ray, PhysicsWorld::kUnlimited, planetOnly);
        const auto b = world.raycast(ray, PhysicsWorld::kUnlimited, Layers::mask(kFreshLayer));
        ASSERT_EQ(a.has_value(), b.has_value()) << "ray " << i;
        if (!a) continue;
        ASSERT_NEAR(a->distance, b->distance, 1e-5f) << "ray " << i;
        if (a->distance > hit.distance + 0.2f) ++deeper;
    }
    EXPECT_GT(deeper, 20);  // the rays do go into the dent
}

TEST_F(SurfaceTest, TheMaterialKnowsTheUndeformedRadiusOnlyWhileTheMeshIsACopyOfASphere) {
    auto* renderer = planet->addComponent<MeshRenderer>();
    renderer->setSharedMaterial(std::make_shared<Material>("Planet"));
    auto shown = [&] {
        return renderer->material()->getFloat(CraterDeformation::kSurfaceRadiusProperty);
    };
    auto squashed = [](const Mesh& from, glm::vec3 scale) {
        auto m = std::make_shared<Mesh>(from);
        std::vector<glm::vec3> v = m->vertices();
        for (glm::vec3& p : v) p *= scale;
        m->setVertices(std::move(v));
        return m;
    };
    hole->resetQuality();
    EXPECT_NEAR(shown(), 1.0f, 1e-5f);
    // Strikes and repairs keep measuring against the same sphere.
    hole->reMesh({0, 0, 1}, hitFrom({0, 0, -5}), 0.04f);
    hole->fixMesh(hitFrom({0, 3, -5}));
    EXPECT_NEAR(shown(), 1.0f, 1e-5f);
    // A shape handed in (the skull and its morph) has no undeformed sphere; a reset brings it
    // back.
    hole->changeMesh(squashed(*base, glm::vec3(0.6f)), false);
    EXPECT_EQ(shown(), 0.0f);
    hole->resetMesh();
    EXPECT_NEAR(shown(), 1.0f, 1e-5f);

    struct Case {
        const char* name;
        glm::vec3 scale;
        float radius;
    };
    for (const Case& c : {Case{"smaller sphere", glm::vec3(0.5f), 0.5f},
                          Case{"flattened", glm::vec3(1.0f, 0.9f, 1.0f), 0.0f},
                          Case{"barely out of round", glm::vec3(1.0f, 1.0f, 1.0005f), 1.0f}}) {
        hole->baseMesh = squashed(*base, c.scale);
        hole->resetQuality();
        EXPECT_NEAR(shown(), c.radius, 1e-4f) << c.name;
        EXPECT_NEAR(hole->surfaceRadius(), c.radius, 1e-4f) << c.name;
    }
}

}  // namespace
}  // namespace orbiclast
