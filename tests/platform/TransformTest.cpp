/*
 * Pins down the conventions scene code relies on: which way Euler angles turn, how lookAt and
 * rotateAround pose an object, and how poses pass between local and world space. The first group
 * compares small poses with hand-worked numbers or with an equivalent composition. The tree tests
 * then check parent and child links, first on a small fixed tree, then by applying the same random
 * edits to a Transform and to a plain vector. A test that needs objects builds its own Scene, so
 * no objects pass between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <glm/geometric.hpp>
#include <vector>

#include "platform/Scene.h"

namespace orbiclast {
namespace {

// Compares per axis with an absolute tolerance, so a failure names the axis. Angles in degrees are
// compared at 1e-2 instead, since a small rounding error in a quaternion grows when it is turned
// into degrees.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol) << "x";
    EXPECT_NEAR(actual.y, expected.y, tol) << "y";
    EXPECT_NEAR(actual.z, expected.z, tol) << "z";
}

TEST(TransformConventions, PositiveYawTurnsForwardTowardsRightClockwiseFromAbove) {
    expectNear(Transform::fromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    // Positive pitch turns forward downwards, positive roll turns right towards up.
    expectNear(Transform::fromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
    expectNear(Transform::fromEuler({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
}

TEST(TransformConventions, EulerAppliesZThenXThenY) {
    const glm::vec3 e(30, 40, 50);
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
    // Different angles on the three axes and a vector off the axes make a swapped order show.
    const glm::quat expected = Transform::fromEuler({0, 40, 0}) * Transform::fromEuler({30, 0, 0}) *
                               Transform::fromEuler({0, 0, 50});
    const glm::vec3 v(0.3f, -0.7f, 0.2f);
    expectNear(Transform::fromEuler(e) * v, expected * v);
}

TEST(TransformConventions, EulerRoundTripsIntoZeroTo360) {
    struct Case {
        glm::vec3 in;
        glm::vec3 out;
    };
    // Negative angles come back with 360 added, so -100 returns as 260. The pitches stay short of
    // 90 degrees, where yaw and roll can no longer be told apart and the round trip has no single
    // answer.
    const Case cases[] = {{{30, 40, 50}, {30, 40, 50}},
                          {{-30, 0, 0}, {330, 0, 0}},
                          {{10, -100, 200}, {10, 260, 200}},
                          {{0, 0, 0}, {0, 0, 0}},
                          {{80, 350, 5}, {80, 350, 5}}};
    for (const auto& c : cases) {
        expectNear(Transform::toEuler(Transform::fromEuler(c.in)), c.out, 1e-2f);
    }
}

TEST(TransformConventions, LookAtPointsLocalZAtTargetWithUpHint) {
    Scene scene;
    Transform& t = scene.createObject("eye")->transform();
    t.lookAt({1, 0, 0});
    expectNear(t.forward(), {1, 0, 0});
    expectNear(t.eulerAngles(), {0, 90, 0}, 1e-2f);

    t.lookAt({0, 1, 1});  // looking up is a negative pitch
    // The direction (0, 1, 1) rises 45 degrees, a pitch of -45, which reads back as 315.
    expectNear(t.eulerAngles(), {315, 0, 0}, 1e-2f);

    t.lookAt({0, 0, 5}, {1, 0, 0});
    expectNear(t.forward(), {0, 0, 1});
    expectNear(t.up(), {1, 0, 0});

    t.setPosition({0, 0, -4.5f});
    // The argument is a point in the world, not a direction: seen from z = -4.5 the origin lies
    // along +z. Up returns to +y, so the hint of the call before is not kept.
    t.lookAt({0, 0, 0});
    expectNear(t.forward(), {0, 0, 1});
    expectNear(t.up(), {0, 1, 0});
}

TEST(TransformConventions, RotateAroundMovesAndTurns) {
    Scene scene;
    Transform& t = scene.createObject("moon")->transform();
    t.setPosition({1, 0, 0});
    t.rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    expectNear(t.position(), {0, 0, -1});
    expectNear(t.eulerAngles(), {0, 90, 0}, 1e-2f);

    t.setPosition({3, 1, 0});
    // glm's constructor takes w first, so this is the identity and clears the earlier turn.
    t.setRotation(glm::quat(1, 0, 0, 0));
    // The offset from the pivot point is (1, 0, 0); a quarter turn about z makes it (0, 1, 0), and
    // adding the pivot back gives (2, 2, 0).
    t.rotateAround({2, 1, 0}, {0, 0, 1}, 90);
    expectNear(t.position(), {2, 2, 0});
}

TEST(TransformConventions, ReparentKeepsWorldPoseOrLocalValues) {
    Scene scene;
    Transform& parent = scene.createObject("parent")->transform();
    parent.setLocalPosition({1, 2, 3});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});

    Transform& keepWorld = scene.createObject("a")->transform();
    keepWorld.setPosition({1, 2, 5});
    keepWorld.setEulerAngles({0, 45, 0});
    // Passing true solves for local values that leave the world pose alone: the yaw becomes 45 -
    // 90 = -45, read as 315, and the scale 1 / 2 = 0.5.
    ASSERT_TRUE(keepWorld.setParent(&parent, true));
    expectNear(keepWorld.position(), {1, 2, 5});
    expectNear(keepWorld.eulerAngles(), {0, 45, 0}, 1e-2f);
    // World +z of 2 from the parent, which faces +x: local -x of 1 at scale 2.
    expectNear(keepWorld.localPosition(), {-1, 0, 0});
    expectNear(keepWorld.localEulerAngles(), {0, 315, 0}, 1e-2f);
    expectNear(keepWorld.localScale(), {0.5f, 0.5f, 0.5f});

    Transform& keepLocal = scene.createObject("b")->transform();
    keepLocal.setLocalPosition({0, 0, 1});
    // Passing false keeps the local values and lets the world pose move: (0, 0, 1) scales to (0,
    // 0, 2), the parent's yaw turns it to (2, 0, 0), and adding (1, 2, 3) gives (3, 2, 3).
    ASSERT_TRUE(keepLocal.setParent(&parent, false));
    expectNear(keepLocal.localPosition(), {0, 0, 1});
    expectNear(keepLocal.position(), {3, 2, 3});

    // Back to the root keeping world pose.
    keepLocal.setParent(nullptr, true);
    expectNear(keepLocal.position(), {3, 2, 3});
    // The scale inherited from the parent has to move into the local scale, or the object would
    // shrink on leaving.
    expectNear(keepLocal.localScale(), {2, 2, 2});

    // No cycles.
    EXPECT_FALSE(parent.setParent(&keepWorld));
    EXPECT_EQ(parent.parent(), nullptr);
}

TEST(TransformConventions, WorldLocalConversionsRoundTrip) {
    Scene scene;
    Transform& parent = scene.createObject("p")->transform();
    parent.setLocalPosition({0.27f, 0, -4.5f});
    parent.setLocalEulerAngles({20, 30, 10});
    Transform& child = scene.createObject("c", &parent)->transform();
    child.setLocalPosition({0.5f, -1, 2});
    child.setLocalScale({3, 1, 2});
    const glm::vec3 p(0.1f, 0.2f, 0.3f);
    expectNear(child.inverseTransformPoint(child.transformPoint(p)), p);
    expectNear(child.inverseTransformDirection(child.transformDirection(p)), p);
    // A vector takes the scale with it: the child's x scale of 3 lengthens its right axis, and the
    // parent is unscaled.
    expectNear(child.transformVector({1, 0, 0}), child.right() * 3.0f);
    expectNear(child.position(), parent.transformPoint({0.5f, -1, 2}));
}

TEST(TransformTree, ChildrenKeepOrderAndFindByPath) {
    Scene scene;
    GameObject* root = scene.createObject("root");
    GameObject* a = scene.createObject("a", &root->transform());
    GameObject* b = scene.createObject("b", &root->transform());
    scene.createObject("leaf", &b->transform());
    ASSERT_EQ(root->transform().childCount(), 2);
    EXPECT_EQ(root->transform().getChild(0), &a->transform());
    EXPECT_EQ(root->transform().getChild(1), &b->transform());
    EXPECT_EQ(root->transform().getChild(2), nullptr);
    EXPECT_EQ(b->transform().siblingIndex(), 1);
    ASSERT_NE(root->transform().find("b/leaf"), nullptr);
    EXPECT_EQ(root->transform().find("b/none"), nullptr);
}

// Random attaches, detaches, re-attaches, reorders and destructions on a parent of a few
// hundred children, with reads skipped for stretches so removals pile up unread: the child
// list, its count and every sibling index match a plain list given the same edits.
TEST(TransformTree, ChildListMatchesAPlainListUnderRandomEdits) {
    Scene scene;
    Transform& parent = scene.createObject("parent")->transform();
    Transform& elsewhere = scene.createObject("elsewhere")->transform();
    std::vector<Transform*> model;
    std::vector<Transform*> away;  // alive, under `elsewhere`
    uint32_t seed = 7;
    const auto next = [&seed](uint32_t n) {
        // The product wraps modulo 2^32, which unsigned arithmetic defines. The shift below drops
        // the low bits, which repeat with short periods in such a generator. n must not be 0.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const auto check = [&] {
        ASSERT_EQ(parent.childCount(), static_cast<int>(model.size()));
        ASSERT_EQ(parent.children(), model);
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(model[i]->siblingIndex(), static_cast<int>(i));
            ASSERT_EQ(parent.getChild(static_cast<int>(i)), model[i]);
        }
    };
    for (int round = 0; round < 3000; ++round) {
        // With no children the round must add one, as next(0) would divide by zero.
        const uint32_t op = model.empty() ? 0 : next(10);
        if (op < 4) {
            model.push_back(&scene.createObject("c", &parent)->transform());
        } else if (op < 6) {
            const size_t i = next(static_cast<uint32_t>(model.size()));
            model[i]->setParent(&elsewhere);
            away.push_back(model[i]);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (op == 6) {
            // Gone for good: the object is freed, its stale place must never be read.
            const size_t i = next(static_cast<uint32_t>(model.size()));
            // The model drops its pointer before endOfFrameDestroy runs, so it holds no freed
            // child when the count is compared.
            scene.destroy(&model[i]->gameObject());
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
            scene.endOfFrameDestroy();
        } else if (op == 7 && !away.empty()) {
            away.back()->setParent(&parent);
            model.push_back(away.back());
            away.pop_back();
        } else if (op == 8) {
            const size_t from = next(static_cast<uint32_t>(model.size()));
            // Ranges from -1 to the child count, overshooting both ends. With 5 children, -1 lands
            // at 0 and 5 lands at 4, because the clamp below uses the list after the moved child
            // was taken out.
            const int to = static_cast<int>(next(static_cast<uint32_t>(model.size()) + 2)) - 1;
            Transform* moved = model[from];
            moved->setSiblingIndex(to);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(from));
            const auto at = static_cast<size_t>(std::clamp(to, 0, static_cast<int>(model.size())));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), moved);
        }
        ASSERT_EQ(parent.childCount(), static_cast<int>(model.size()));
        if (round % 37 == 0) check();
    }
    // The last full check in the loop falls on round 2997, so this one covers the two rounds after
    // it.
    check();
}

}  // namespace
}  // namespace orbiclast
