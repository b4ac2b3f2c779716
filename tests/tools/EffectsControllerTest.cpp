#include <cmath>
#include <glm/geometric.hpp>

#include "tools/ToolScene.h"

namespace orbiclast {
namespace {

using ToolType = EffectsController::ToolType;

class EffectsControllerTest : public test::ToolScene {
protected:
    // A box in front of the planet, between it and the camera, named `name`.
    glm::vec2 boxNamed(const std::string& name) {
        GameObject* box = scene().createObject(name, &world->transform());
        box->transform().setPosition(boxCentre);
        box->addComponent<BoxCollider>(glm::vec3(0.3f));
        scene().flushLifecycle();
        return screenOf(boxCentre);
    }
    glm::vec2 planetPoint() const { return screenOf(surface({0.2f, 0.1f, -1.0f})); }

    const glm::vec3 boxCentre{-1.0f, 0.6f, -3.0f};
};

TEST_F(EffectsControllerTest, SelectToolTakesNamesInAnyCaseAndNumbersAndElseWater) {
    EffectsController fresh;
    EXPECT_EQ(fresh.selectedTool, ToolType::LASER);

    struct Case {
        const char* text;
        ToolType tool;
        const char* event;
    };
    const Case cases[] = {
        {"rocket", ToolType::ROCKET, "Weapon Choosen ROCKET"},
        {"2", ToolType::ROCKET, "Weapon Choosen ROCKET"},
        {"Ice_Laser", ToolType::ICE_LASER, "Weapon Choosen ICE_LASER"},
        {"WATER_LASER", ToolType::WATER_LASER, "Weapon Choosen WATER_LASER"},
        {"009", ToolType::WATER_LASER, "Weapon Choosen WATER_LASER"},
        {"allien_ship", ToolType::ALLIEN_SHIP, "Weapon Choosen ALLIEN_SHIP"},
        {"oxygen", ToolType::OXYGEN, "Weapon Choosen OXYGEN"},
        {"nuke", ToolType::WATER, "Weapon Choosen WATER"},
        {"10", ToolType::WATER, "Weapon Choosen WATER"},
        {"-1", ToolType::WATER, "Weapon Choosen WATER"},
        {" rocket", ToolType::WATER, "Weapon Choosen WATER"},
        {"", ToolType::WATER, "Weapon Choosen WATER"},
    };
    const uint64_t startsBefore = sim->startedCount(mainSource());
    for (const Case& c : cases) {
        controller->selectTool("LASER");
        analytics->clear();
        controller->selectTool(c.text);
        EXPECT_EQ(controller->selectedTool, c.tool) << '"' << c.text << '"';
        EXPECT_EQ(analytics->names(), std::vector<std::string>{c.event}) << '"' << c.text << '"';
    }
    // Every selection clicks.
    EXPECT_EQ(sim->startedCount(mainSource()) - startsBefore, 2 * std::size(cases));
}

TEST_F(EffectsControllerTest, WaterAndOxygenTapsCreateNothingPlayNothingSendNothing) {
    for (const char* tool : {"WATER", "OXYGEN"}) {
        controller->selectTool(tool);
        ts.step(10);  // let the selection click end
        analytics->clear();
        const size_t objects = scene().objectCount();
        const uint64_t starts = sim->startedCount(mainSource());
        click(planetPoint());
        input.touchBegin(1, planetPoint());
        ts.step();
        input.touchEnd(1, planetPoint());
        ts.step();
        EXPECT_EQ(scene().objectCount(), objects) << tool;
        EXPECT_EQ(sim->startedCount(mainSource()), starts) << tool;
        EXPECT_TRUE(analytics->events().empty()) << tool;
    }
}

TEST_F(EffectsControllerTest, EveryClickOnThePlanetLaunchesOneMissile) {
    controller->selectTool("ROCKET");
    click(planetPoint());
    EXPECT_EQ(count<Missile>(), 1u);
    click(screenOf(surface({-0.3f, 0.4f, -1.0f})));
    EXPECT_EQ(count<Missile>(), 2u);
    ts.step(5);  // holding nothing launches nothing
    EXPECT_EQ(count<Missile>(), 2u);
}

TEST_F(EffectsControllerTest, ClicksNeedAPlanetOrMultiplierTouchesTakeAnyHit) {
    struct Case {
        const char* name;
        bool click;
    };
    const Case cases[] = {
        {"Satellite", false},
        {"multiplier_satellite", true},
        {"MiniPlanet", true},
        {"planet", false},  // the name test is case-sensitive
    };
    controller->selectTool("ROCKET");
    for (const Case& c : cases) {
        const glm::vec2 at = boxNamed(c.name);
        Ray ray;
        RaycastHit hit;
        ASSERT_TRUE(expectedHit(at, ray, hit));
        ASSERT_EQ(hit.gameObject()->name(), c.name);

        const size_t before = count<Missile>();
        click(at);
        EXPECT_EQ(count<Missile>() - before, c.click ? 1u : 0u) << c.name << " by click";

        input.touchBegin(7, at);
        ts.step();
        input.touchEnd(7, at);
        ts.step();
        EXPECT_EQ(count<Missile>() - before, c.click ? 2u : 1u) << c.name << " by touch";
        scene().destroy(scene().find(c.name));
        ts.step();
    }
    // Presses on empty space do nothing either way.
    const size_t before = count<Missile>();
    click({5.0f, 5.0f});
    input.touchBegin(3, {5.0f, 5.0f});
    ts.step();
    EXPECT_EQ(count<Missile>(), before);
}

TEST_F(EffectsControllerTest, OneTapOnATouchScreenAppliesTheToolOnce) {
    controller->selectTool("ROCKET");
    // A touch drives "Fire1" too: both checks see the frame it begins.
    input.touchBegin(1, planetPoint());
    ts.step();
    EXPECT_TRUE(Input::touchCount() == 1 && Input::getButtonDown("Fire1"));
    EXPECT_EQ(count<Missile>(), 1u);
    input.touchEnd(1, planetPoint());
    ts.step(3);
    EXPECT_EQ(count<Missile>(), 1u);

    // A tap that begins and ends within one frame is listed as ended: "Fire1" serves it.
    input.touchBegin(2, planetPoint());
    input.touchEnd(2, planetPoint());
    ts.step();
    EXPECT_EQ(count<Missile>(), 2u);

    // A second finger landing while the first is held is no new press.
    input.touchBegin(3, planetPoint());
    ts.step();
    input.touchBegin(4, screenOf(surface({-0.3f, 0.2f, -1.0f})));
    ts.step();
    EXPECT_EQ(count<Missile>(), 3u);
}

TEST_F(EffectsControllerTest, BeamsStartAtTheSpawnPlaceUnderPlanetParent) {
    struct Case {
        const char* tool;
        const char* name;
    };
    const Case cases[] = {{"LASER", "laser(Clone)"},
                          {"ICE_LASER", "ice_laser(Clone)"},
                          {"REPAIR", "repair(Clone)"},
                          {"WATER_LASER", "water_laser(Clone)"}};
    for (const Case& c : cases) {
        controller->selectTool(c.tool);
        click(planetPoint());
        const Transform* beam = spawnParent->transform().find(c.name);
        ASSERT_NE(beam, nullptr) << c.tool;
        EXPECT_LT(glm::distance(beam->localPosition(), glm::vec3(0.0f, -0.3f, -1.0f)), 1e-6f);
        EXPECT_GT(std::abs(glm::dot(beam->rotation(), spawnParent->transform().rotation())),
                  0.999999f);
        EXPECT_EQ(objectsNamed(c.name), 1u) << c.tool;
    }
}

TEST_F(EffectsControllerTest, BombStartsBelowTheViewUnderTheGrandparentAndFacesAway) {
    controller->selectTool("BOMB");
    const glm::vec2 at = planetPoint();
    Ray ray;
    RaycastHit expected;
    ASSERT_TRUE(expectedHit(at, ray, expected));
    input.press(at);
    ts.step();
    const std::vector<Bomb*> bombs = scene().findObjectsOfType<Bomb>();
    ASSERT_EQ(bombs.size(), 1u);
    const Transform& t = bombs[0]->transform();
    EXPECT_EQ(t.parent(), &world->transform());
    // (-2, -s, -1) taken as local values under planetParent, s the orthographic size.
    const glm::vec3 start = spawnParent->transform().transformPoint({-2.0f, -1.5f, -1.0f});
    EXPECT_LT(glm::distance(t.position(), start), 1e-4f);
    EXPECT_EQ(bombs[0]->hitInfo.triangleIndex, expected.triangleIndex);
    EXPECT_LT(glm::distance(bombs[0]->ray.direction, ray.direction), 1e-6f);
    const glm::vec3 towards = glm::normalize(expected.point - start);
    EXPECT_LT(glm::distance(bombs[0]->direction, towards), 1e-5f);
    EXPECT_LT(glm::dot(t.forward(), towards), -0.9999f);
}

TEST_F(EffectsControllerTest, AttackersStartAtTheCameraFacingTheAxisAtTheirHeight) {
    EXPECT_EQ(EffectsController::attackerDestination({1.0f, 2.0f, -3.0f}),
              glm::vec3(1.5f, 2.0f, -4.5f));
    camera->transform().parent()->setEulerAngles({20.0f, 30.0f, 0.0f});  // an orbited view
    for (const char* tool : {"ALLIEN_SHIP", "SKULL"}) {
        controller->selectTool(tool);
        click({640.0f, 360.0f});  // the view's centre: the planet
    }
    for (const char* name : {"allien_ship(Clone)", "skull(Clone)"}) {
        const Transform* t = world->transform().find(name);
        ASSERT_NE(t, nullptr) << name;
        const glm::vec3 p = t->position();
        EXPECT_LT(glm::distance(p, camera->transform().position()), 1e-4f) << name;
        const glm::vec3 toAxis = glm::normalize(glm::vec3(-p.x, 0.0f, -p.z));
        EXPECT_GT(glm::dot(t->forward(), toAxis), 0.9999f) << name;
    }
}

TEST_F(EffectsControllerTest, MapToTextureCoversTheMarkerPlanePerQuality) {
    struct Case {
        glm::vec2 uv;
        const char* quality;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, "low", {-2.23f, -2.25f}},
        {{1.0f, 1.0f}, "low", {2.33f, 2.15f}},
        {{0.5f, 0.5f}, "high", {0.0f, 0.0f}},
        {{0.015f, 0.985f}, "high", {-2.28f, 2.2f}},
        {{0.985f, 0.015f}, "high", {2.28f, -2.2f}},
        {{0.5f, 0.5f}, "High", {0.05f, -0.05f}},  // only "high" exactly is high
        {{0.5f, 0.5f}, "", {0.05f, -0.05f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 m = EffectsController::mapToTexture(c.uv, c.quality);
        EXPECT_NEAR(m.x, c.expected.x, 2e-6f) << c.quality << " " << c.uv.x;
        EXPECT_NEAR(m.y, c.expected.y, 2e-6f) << c.quality << " " << c.uv.y;
    }
    // The single-precision factors of the high mapping.
    const glm::vec2 unit = EffectsController::mapToTexture({1.015f, 1.015f}, "high") -
                           EffectsController::mapToTexture({0.015f, 0.015f}, "high");
    EXPECT_NEAR(unit.x, 4.7010307f, 1e-5f);
    EXPECT_NEAR(unit.y, 4.5360823f, 1e-5f);
}

TEST_F(EffectsControllerTest, ImpactsComeOnlyFromMissilesAndUseTheLowMappingOnLow) {
    GameInstance::getInstance().quality = "low";
    const size_t markersBefore = markers->transform().childCount();
    RaycastHit hit;
    hit.triangleIndex = 5;
    hit.textureCoord = {0.25f, 0.75f};
    hit.point = surface({0.0f, 0.0f, -1.0f});

    GameObject* bomb = scene().createObject("Bomb(Clone)");
    bomb->addComponent<Missile>()->hitInfo = hit;
    controller->hitHappened(*bomb);
    EXPECT_EQ(markers->transform().childCount(), markersBefore);
    EXPECT_EQ(chargedHits(), 0);

    // A missile that already ended itself on another contact of the same step still carries
    // its launch data, and the planet's contact makes the impact.
    GameObject* missile = scene().createObject("missile(Clone)");
    Missile* m = missile->addComponent<Missile>();
    m->hitInfo = hit;
    m->ray = Ray({0, 0, -5}, {0, 0, 1});
    scene().flushLifecycle();
    scene().destroy(missile);
    controller->hitHappened(*missile);
    ASSERT_EQ(markers->transform().childCount(), markersBefore + 1);
    const Transform* marker = markers->transform().getChild(static_cast<int>(markersBefore));
    EXPECT_LT(glm::distance(marker->position(), glm::vec3(0.25f * 4.56f - 2.28f + 0.05f,
                                                          0.75f * 4.4f - 2.2f - 0.05f, 0.0f)),
              1e-6f);
    EXPECT_EQ(chargedHits(), 1);

    // A missile-named object without a Missile is a scene fault: logged, no impact.
    GameObject* fake = scene().createObject("missile decoy");
    controller->hitHappened(*fake);
    EXPECT_EQ(chargedHits(), 1);
}

TEST_F(EffectsControllerTest, AMissileImpactClearsMarkersCloserThanThreeTenthsSaveLaserScorch) {
    RaycastHit hit;
    hit.triangleIndex = 5;
    hit.textureCoord = {0.4f, 0.6f};
    hit.point = surface({0.0f, 0.0f, -1.0f});
    const glm::vec3 m(EffectsController::mapToTexture(hit.textureCoord, "high"), 0.0f);

    struct Case {
        const char* name;
        glm::vec3 offset;  // from the new marker's point; the distance counts z
        bool kept;
    };
    const Case cases[] = {
        {"dmg_prefab(Clone)", {0.29f, 0, 0}, false},
        {"dmg_prefab(Clone)", {0.31f, 0, 0}, true},
        {"dmg_prefab(Clone)", {0, -0.29f, 0}, false},
        {"dmg_prefab(Clone)", {0, -0.31f, 0}, true},
        {"dmg_prefab(Clone)", {0, 0, 0.29f}, false},
        {"dmg_prefab(Clone)", {0, 0, 0.31f}, true},
        {"dmg_prefab(Clone)", {0.2f, 0.2f, 0}, false},   // 0.283 away on a diagonal
        {"dmg_prefab(Clone)", {0.22f, 0.22f, 0}, true},  // 0.311 away
        {"dmg_prefab_laser(Clone)", {0.1f, 0, 0}, true},
        {"dmg_prefab_laser(Clone)", {0, 0, 0}, true},
    };
    std::vector<Ref<GameObject>> placed;
    for (const Case& c : cases) {
        GameObject* marker = scene().createObject(c.name, &markers->transform());
        marker->transform().setPosition(m + c.offset);
        placed.emplace_back(marker);
    }

    GameObject* missile = scene().createObject("missile(Clone)");
    Missile* launched = missile->addComponent<Missile>();
    launched->hitInfo = hit;
    launched->ray = Ray({0, 0, -5}, {0, 0, 1});
    scene().flushLifecycle();
    controller->hitHappened(*missile);
    ts.step();

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(static_cast<bool>(placed[i]), c.kept)
            << c.name << " at distance " << glm::length(c.offset);
    }
    // Six kept and the impact's own marker.
    EXPECT_EQ(markers->transform().childCount(), 7);
}

}  // namespace
}  // namespace orbiclast
