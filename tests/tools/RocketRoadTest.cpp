// A rocket tap from the press to the crater, through the real components of the game scene.

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "support/ScriptedInput.h"
#include "tools/ToolScene.h"

namespace orbiclast {
namespace {

class RocketRoadTest : public test::ToolScene {
protected:
    GameObject* placeMarker(const std::string& templateName, const glm::vec3& at) {
        GameObject* m = scene().instantiate(*makeTemplate(templateName, [](GameObject&) {}));
        m->transform().setPosition(at);
        m->transform().setParent(&markers->transform(), true);
        return m;
    }
};

TEST_F(RocketRoadTest, TapOnThePlanetCratersTheTappedPatchAndMarksTheMarkerPlane) {
    controller->selectTool("ROCKET");
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"Weapon Choosen ROCKET"}));
    EXPECT_EQ(plays(9), 1u);  // the selection click

    const glm::vec3 aim = surface({0.35f, 0.3f, -1.0f});
    const glm::vec2 screen = screenOf(aim);
    Ray ray;
    RaycastHit expected;
    ASSERT_TRUE(expectedHit(screen, ray, expected));
    const glm::vec2 m = EffectsController::mapToTexture(expected.textureCoord, "high");

    // Markers around the point the new one will take: within 0.3 (gone unless laser), just
    // outside in the plane, and near in the plane but off it in z (the distance counts z).
    const Ref<GameObject> near = placeMarker("dmg_prefab", {m.x + 0.2f, m.y, 0.0f});
    const Ref<GameObject> laser = placeMarker("dmg_prefab_laser", {m.x, m.y + 0.1f, 0.0f});
    const Ref<GameObject> outside = placeMarker("dmg_prefab", {m.x - 0.31f, m.y, 0.0f});
    const Ref<GameObject> offPlane = placeMarker("dmg_prefab", {m.x, m.y + 0.2f, 0.25f});
    const std::vector<glm::vec3> before = hole->workingVertices();

    input.press(screen);
    ts.step();
    input.release(screen);

    // One missile, at the spawn place under planetParent, moved under its grandparent.
    const std::vector<Missile*> missiles = scene().findObjectsOfType<Missile>();
    ASSERT_EQ(missiles.size(), 1u);
    const Ref<Missile> missile(missiles[0]);
    GameObject& body = missile->gameObject();
    EXPECT_EQ(body.name(), "missile(Clone)");
    EXPECT_EQ(body.transform().parent(), &world->transform());
    const glm::vec3 start = spawnParent->transform().transformPoint({0.0f, -0.3f, -1.0f});
    EXPECT_LT(glm::distance(body.transform().position(), start), 1e-4f);
    EXPECT_EQ(missile->hitInfo.triangleIndex, expected.triangleIndex);
    EXPECT_LT(glm::distance(missile->hitInfo.point, expected.point), 1e-5f);
    EXPECT_LT(glm::distance(missile->ray.direction, ray.direction), 1e-6f);
    EXPECT_GT(glm::dot(body.transform().forward(), glm::normalize(expected.point - start)),
              0.9999f);
    EXPECT_TRUE(missile->move);

    // One world unit per second: after 0.5 s it is half a unit along.
    ts.simulate(0.5f);
    ASSERT_TRUE(missile);
    EXPECT_NEAR(glm::distance(body.transform().position(), start), 0.5f, 0.021f);

    const float flight = glm::distance(start, expected.point);
    float elapsed = 0.5f;
    glm::vec3 last = body.transform().position();
    while (missile && elapsed < flight + 1.0f) {
        last = body.transform().position();
        ts.step();
        elapsed += ts.dt();
    }
    ASSERT_FALSE(missile) << "the missile never reached the planet";
    // It ends on touching the planet (radius 2; its own trigger has radius 0.05), at the
    // latest when it reaches the hit point.
    EXPECT_LT(glm::length(last), 2.0f + 0.05f + 0.03f);
    EXPECT_LE(elapsed, flight + 0.03f);
    EXPECT_EQ(count<Missile>(), 0u);

    // The crater: the patch of the hit triangle moved along the tap's ray, nothing far away.
    glm::vec3 corners[3];
    int32_t idx[3];
    ASSERT_TRUE(collider->triangle(expected.triangleIndex, corners, idx));
    const std::vector<glm::vec3>& after = hole->workingVertices();
    for (int32_t i : idx) {
        const glm::vec3 moved = after[static_cast<size_t>(i)] - before[static_cast<size_t>(i)];
        ASSERT_GT(glm::length(moved), 0.01f) << "corner " << i;
        EXPECT_GT(glm::dot(glm::normalize(moved), ray.direction), 0.999f);
    }
    const glm::vec3 hitInMesh = expected.point / 2.0f;
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        ++changed;
        EXPECT_LT(glm::distance(before[i], hitInMesh), 0.5f) << "vertex " << i;
    }
    EXPECT_GE(changed, 3u);
    EXPECT_EQ(chargedHits(), 1);

    // The new marker, on the marker plane at mapToTexture of the hit, on layer "deformation".
    std::vector<GameObject*> fresh;
    for (Transform* c : markers->transform().children()) {
        GameObject& o = c->gameObject();
        if (o.name() == "dmg_prefab(Clone)" && &o != near.get() && &o != outside.get() &&
            &o != offPlane.get()) {
            fresh.push_back(&o);
        }
    }
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_LT(glm::distance(fresh[0]->transform().position(), glm::vec3(m, 0.0f)), 1e-5f);
    EXPECT_EQ(fresh[0]->layer(), Layers::nameToLayer("deformation"));
    EXPECT_FALSE(near);
    EXPECT_TRUE(laser);
    EXPECT_TRUE(outside);
    EXPECT_TRUE(offPlane);

    // The smoke: under planetParent, 10 % further out than the hit, scaled by 0.05.
    const Transform* smoke = spawnParent->transform().find("smoke(Clone)");
    ASSERT_NE(smoke, nullptr);
    EXPECT_LT(glm::distance(smoke->position(), 1.1f * expected.point), 1e-4f);
    EXPECT_LT(glm::distance(smoke->localScale(), glm::vec3(0.05f)), 1e-6f);
    EXPECT_EQ(plays(12), 1u);  // its Explosion, as it started
    EXPECT_EQ(analytics->names().size(), 1u);
}

TEST_F(RocketRoadTest, TheCraterDirectionIsTheTapRayWhereverTheMissileTouches) {
    // A missile fired at a steep angle across the face still craters along the tap's ray.
    controller->selectTool("rocket");
    const glm::vec2 screen = screenOf(surface({-0.8f, -0.5f, -1.0f}));
    Ray ray;
    RaycastHit expected;
    ASSERT_TRUE(expectedHit(screen, ray, expected));
    const std::vector<glm::vec3> before = hole->workingVertices();
    input.press(screen);
    ts.simulate(5.0f);
    ASSERT_EQ(count<Missile>(), 0u);
    glm::vec3 corners[3];
    int32_t idx[3];
    ASSERT_TRUE(collider->triangle(expected.triangleIndex, corners, idx));
    const glm::vec3 moved =
        hole->workingVertices()[static_cast<size_t>(idx[0])] - before[static_cast<size_t>(idx[0])];
    ASSERT_GT(glm::length(moved), 0.01f);
    EXPECT_GT(glm::dot(glm::normalize(moved), ray.direction), 0.999f);
}

}  // namespace
}  // namespace orbiclast
