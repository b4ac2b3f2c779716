#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/InterstitialAds.h"
#include "camera/SCameraControl.h"
#include "deformation/MakeHole.h"
#include "game/GameSceneFixture.h"
#include "planet/SPlanetRenderer.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Material.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Shader.h"
#include "platform/Time.h"
#include "scenes/DamageCamera.h"
#include "scenes/StateDump.h"
#include "session/SInitializer.h"
#include "tools/Bomb.h"
#include "tools/EffectsController.h"
#include "tools/Missile.h"

namespace orbiclast {
namespace {

class Initializer : public test::GameSceneFixture {
protected:
    SInitializer& init() { return *t.scene().findObjectOfType<SInitializer>(); }
    GameObject& planet() { return *t.scene().find("SPlanet"); }
    int index() const { return GameInstance::getInstance().selectedPlanet->index; }
    std::vector<std::string> names() const { return analytics->names(); }
};

TEST_F(Initializer, StartUpSendsItsEventsAndReloadsEarthOnTheHighMesh) {
    EXPECT_EQ(names(), (std::vector<std::string>{"Game Start", "Application Version",
                                                 "Planet Loaded 2", "Planet Reload 2"}));
    EXPECT_EQ(analytics->events()[1].params.at("Application Version").substr(0, 1), "v");
    EXPECT_EQ(init().amountOfReloads, 1);
    EXPECT_TRUE(GameInstance::getInstance().isEarth());
    // The working copy of the high-quality mesh is displayed; the parent turned by -90.
    EXPECT_EQ(planet().getComponent<MakeHole>()->workingVertices().size(),
              assets().highQualityMesh->vertexCount());
    EXPECT_NEAR(planet().transform().parent()->localEulerAngles().y, 270.0f, 1e-3f);
}

TEST_F(Initializer, EveryFifthReloadShowsAnInterstitialFirst) {
    analytics->clear();
    for (int i = 0; i < 3; ++i) init().reload();
    EXPECT_EQ(init().amountOfReloads, 4);
    EXPECT_EQ(analytics->count("Interstitial Ad Not Loaded"), 0u);
    init().reload();
    EXPECT_EQ(init().amountOfReloads, 0);
    const auto n = names();
    const auto ad = std::find(n.begin(), n.end(), "Interstitial Ad Not Loaded");
    ASSERT_NE(ad, n.end());
    // The interstitial comes before that reload's planet event.
    EXPECT_EQ(*(ad + 1), "Planet Loaded 2");
    EXPECT_EQ(t.scene().findObjectOfType<InterstitialAds>()->amountOfMissedVideos, 1);
}

TEST_F(Initializer, NextAndPreviousWrapWithinTheFirstEightPlanets) {
    struct Case {
        int from;
        bool next;
        int to;
    };
    const Case cases[] = {{6, true, 7},  {7, true, 0},  {8, true, 0},  {12, true, 0},
                          {3, true, 4},  {1, false, 0}, {0, false, 7}, {9, false, 8},
                          {8, false, 7}, {5, false, 4}};
    for (const auto& c : cases) {
        init().reloadPlanet(c.from);
        if (c.next) {
            init().loadNextPlanet();
        } else {
            init().loadPreviousPlanet();
        }
        EXPECT_EQ(index(), c.to) << c.from << (c.next ? " next" : " previous");
    }
}

TEST_F(Initializer, QualityChangesOnlyWhenItDiffers) {
    analytics->clear();
    const glm::vec3 before = planet().transform().parent()->localEulerAngles();
    init().setQuality("high");
    EXPECT_TRUE(names().empty());
    init().setQuality("low");
    EXPECT_EQ(names(), (std::vector<std::string>{"Planet Loaded 2", "Planet Reload 2"}));
    EXPECT_EQ(GameInstance::getInstance().quality, "low");
    EXPECT_EQ(planet().getComponent<MeshFilter>()->sharedMesh()->vertexCount(),
              assets().lowQualityMesh->vertexCount());
    init().setQuality("high");
    EXPECT_NEAR(planet().transform().parent()->localEulerAngles().y, before.y, 1e-3f);
}

TEST_F(Initializer, PendingReloadLoadsOnlyTheLastIdOnTheNextFrame) {
    analytics->clear();
    init().reloadPlanetAsync(4);
    init().reloadPlanetAsync(6);
    EXPECT_EQ(index(), 2);
    t.step();
    EXPECT_EQ(index(), 6);
    EXPECT_EQ(init().planetIdToUnlockAsync, -1);
    t.step();
    EXPECT_EQ(analytics->count("Planet Loaded 6"), 1u);
    EXPECT_EQ(analytics->count("Planet Loaded 4"), 0u);
}

TEST_F(Initializer, AReloadWipesMarkersDamageAndTheSkullFlag) {
    GameObject* markers = t.scene().findWithTag("DamagePrefabParent");
    for (int i = 0; i < 3; ++i) t.scene().createObject("dmg_prefab(Clone)", &markers->transform());
    auto* hole = planet().getComponent<MakeHole>();
    RaycastHit hit;
    hit.triangleIndex = static_cast<int>(hole->workingMesh()->triangleCount() / 2);
    // Strike towards the centre, through the hit triangle's first corner.
    const int corner = hole->workingMesh()->triangles()[static_cast<size_t>(hit.triangleIndex) * 3];
    const glm::vec3 inward = -(planet().transform().parent()->rotation() *
                               hole->workingVertices()[static_cast<size_t>(corner)]);
    hole->reMesh(inward, hit, 0.04f);  // a missile's strike
    const auto dented = hole->workingVertices();
    GameInstance::getInstance().isSkull = true;
    init().reloadPlanet(3);
    t.step();
    EXPECT_EQ(markers->transform().childCount(), 0);
    EXPECT_EQ(hole->workingVertices(), hole->originals());
    EXPECT_NE(dented, hole->originals());
    EXPECT_FALSE(GameInstance::getInstance().isSkull);
}

TEST_F(Initializer, SceneModeTogglesTheSphereAndPlacesTheCamera) {
    GameObject* sphere = t.scene().find("BackgroundSphere", true);
    Camera* camera = Camera::main(t.scene());
    ASSERT_FALSE(sphere->activeSelf());
    init().changeSceneMode();
    EXPECT_TRUE(sphere->activeSelf());
    EXPECT_EQ(camera->transform().localPosition(), glm::vec3(0.27f, -1.5f, -6.5f));
    EXPECT_FLOAT_EQ(t.scene().findObjectOfType<SCameraControl>()->minSize, -9.0f);
    init().changeSceneMode();
    EXPECT_FALSE(sphere->activeSelf());
    EXPECT_EQ(camera->transform().localPosition(), glm::vec3(0.27f, 0.0f, -4.5f));
    EXPECT_FLOAT_EQ(t.scene().findObjectOfType<SCameraControl>()->maxSize, -2.0f);
}

TEST_F(Initializer, PlanetRendererShowsTheRingOnlyForSaturnAndKeepsHiddenClouds) {
    auto* renderer = planet().getComponent<SPlanetRenderer>();
    Material* material = planet().getComponent<MeshRenderer>()->material();
    GameObject& ring = planet().transform().getChild(0)->gameObject();
    GameObject& clouds = planet().transform().getChild(1)->gameObject();
    EXPECT_EQ(material->getInt("is_earth"), 1);
    EXPECT_FALSE(ring.activeSelf());
    init().reloadPlanet(5);
    material = planet().getComponent<MeshRenderer>()->material();
    EXPECT_EQ(material->getInt("is_earth"), 0);
    EXPECT_TRUE(ring.activeSelf());
    EXPECT_EQ(material->getTexture("Planet_texture"), assets().planetTextures[5]);
    EXPECT_FLOAT_EQ(material->getFloat("ContinentShape"), 0.0f);
    EXPECT_EQ(material->getVector("Tiling"), glm::vec4(1, 1, 0, 0));
    init().reloadPlanet(6);
    EXPECT_FALSE(ring.activeSelf());
    renderer->hideClouds();
    init().reloadPlanet(2);
    EXPECT_FALSE(clouds.activeSelf());
    renderer->showClouds();
    EXPECT_TRUE(clouds.activeSelf());
}

}  // namespace
}  // namespace orbiclast

namespace orbiclast {
namespace {

class BombArrival : public test::GameSceneFixture {
protected:
    // Presses the planet at a window point (origin top left) with `tool` selected.
    void tap(const char* tool, glm::vec3 world) {
        t.scene().findObjectOfType<EffectsController>()->selectTool(tool);
        const glm::vec3 p = Camera::main(t.scene())->worldToScreenPoint(world);
        frameWith([&](InputState& s) { s.mouseButtonDown(0, p.x, 720 - p.y); });
        frameWith([&](InputState& s) { s.mouseButtonUp(0, p.x, 720 - p.y); });
    }
    nlohmann::json projectiles() {
        return nlohmann::json::parse(dumpGameState(t.scene()))["projectiles"];
    }
    size_t live(const char* kind) {
        return kind == std::string("bombs") ? t.scene().findObjectsOfType<Bomb>(true).size()
                                            : t.scene().findObjectsOfType<Missile>(true).size();
    }
};

TEST_F(BombArrival, AFlashAndAThudAndNoCrater) {
    auto* tools = t.scene().findObjectOfType<EffectsController>();
    ASSERT_NE(tools, nullptr);
    tools->selectTool("BOMB");
    const glm::vec3 centre = Camera::main(t.scene())->worldToScreenPoint({0, 0, -2});
    frameWith([&](InputState& s) { s.mouseButtonDown(0, centre.x, 720 - centre.y); });
    frameWith([&](InputState& s) { s.mouseButtonUp(0, centre.x, 720 - centre.y); });
    GameObject* arrival = nullptr;
    for (int i = 0; i < 180 && !arrival; ++i) {
        t.step();
        arrival = t.scene().find("bomb_arrival(Clone)");
    }
    ASSERT_NE(arrival, nullptr) << "the bomb never arrived";
    EXPECT_NE(arrival->getComponent<ParticleSystem>(), nullptr);
    ASSERT_NE(arrival->getComponent<AudioSource>(), nullptr);
    EXPECT_TRUE(arrival->getComponent<AudioSource>()->isPlaying());
    auto* hole = t.scene().find("SPlanet")->getComponent<MakeHole>();
    EXPECT_EQ(hole->workingVertices(), hole->originals());
    EXPECT_EQ(t.scene().findWithTag("DamagePrefabParent")->transform().childCount(), 0);
}

TEST_F(BombArrival, ASpentBombGoesWithItsArrivalEffect) {
    tap("BOMB", {0, 0, -2});
    const Ref<Bomb> bomb(t.scene().findObjectOfType<Bomb>());
    ASSERT_TRUE(bomb);
    Ref<GameObject> arrival;
    for (int i = 0; i < 180 && !arrival; ++i) {
        t.step();
        arrival = t.scene().find("bomb_arrival(Clone)");
    }
    ASSERT_TRUE(arrival) << "the bomb never arrived";
    EXPECT_TRUE(bomb) << "the spent bomb shows while the flash and smoke play";
    EXPECT_EQ(projectiles()["bombs"], 1);
    t.simulate(1.5f);
    EXPECT_TRUE(arrival && bomb);
    t.simulate(0.2f);  // the game's arrival lasts 1.6 s
    EXPECT_FALSE(arrival);
    EXPECT_FALSE(bomb);
    t.step();
    EXPECT_EQ(live("bombs"), 0u);
    EXPECT_EQ(projectiles()["bombs"], 0);
}

TEST_F(BombArrival, AReloadRemovesEveryProjectileInFlightOrSpent) {
    tap("BOMB", {0.3f, 0.2f, -2});
    for (int i = 0; i < 180 && !t.scene().find("bomb_arrival(Clone)"); ++i) t.step();
    ASSERT_NE(t.scene().find("bomb_arrival(Clone)"), nullptr);
    tap("BOMB", {-0.3f, 0.1f, -2});
    tap("ROCKET", {0, 0, -2});
    tap("ROCKET", {0.2f, -0.3f, -2});
    ASSERT_EQ(live("bombs"), 2u);
    ASSERT_EQ(live("missiles"), 2u);
    const nlohmann::json before = projectiles();
    EXPECT_EQ(before["bombs"], 2);
    EXPECT_EQ(before["missiles"], 2);

    t.scene().findObjectOfType<SInitializer>()->reloadPlanet(3);
    t.step();
    EXPECT_EQ(live("bombs"), 0u);
    EXPECT_EQ(live("missiles"), 0u);
    const nlohmann::json after = projectiles();
    EXPECT_EQ(after["bombs"], 0);
    EXPECT_EQ(after["missiles"], 0);
    // Nothing aimed at the old planet lands on the new one.
    t.simulate(6.0f);
    auto* hole = t.scene().find("SPlanet")->getComponent<MakeHole>();
    EXPECT_TRUE(hole->workingVertices() == hole->originals());
    EXPECT_EQ(projectiles()["missileImpacts"], before["missileImpacts"]);
}

TEST_F(BombArrival, AMissileRemovedByAReloadInTheFrameItWouldLandMakesNoCrater) {
    // A reload from a button runs in the input stage, before that frame's physics: time a
    // first rocket, then reload one frame before a second, identical one lands.
    auto impacts = [&] { return projectiles()["missileImpacts"].get<int>(); };
    auto* hole = t.scene().find("SPlanet")->getComponent<MakeHole>();
    // Frames of 1/60 s against fixed steps of 0.02 s repeat their pattern every 6 frames.
    auto alignTo = [&](int64_t frame) {
        while (Time::frameCount() % 6 != frame % 6) t.step();
    };
    const int64_t firstTap = Time::frameCount();
    tap("ROCKET", {0.1f, 0.1f, -2});
    int flight = 0;
    while (impacts() == 0 && flight < 600) {
        t.step();
        ++flight;
    }
    ASSERT_EQ(impacts(), 1) << "the rocket never landed";
    ASSERT_FALSE(hole->workingVertices() == hole->originals());
    t.scene().findObjectOfType<SInitializer>()->reloadPlanet(2);
    t.simulate(3.0f);  // the blast's camera shake ends
    alignTo(firstTap);
    tap("ROCKET", {0.1f, 0.1f, -2});
    t.step(flight - 1);
    ASSERT_EQ(live("missiles"), 1u);
    t.scene().findObjectOfType<SInitializer>()->reloadPlanet(3);
    t.step(3);
    EXPECT_EQ(impacts(), 1);
    EXPECT_TRUE(hole->workingVertices() == hole->originals());
}

}  // namespace
}  // namespace orbiclast

namespace orbiclast {
namespace {

class LowQualityStart : public test::GameSceneFixture {
protected:
    LowQualityStart() { startQuality = "low"; }
    static glm::vec4 markerMap() { return *Shader::globals().findVector("_MarkerMap"); }
};

TEST_F(LowQualityStart, KeepsTheSceneMeshReloadsNothingAndPlacesMarkersTheLowWay) {
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"Game Start", "Application Version"}));
    auto* hole = t.scene().find("SPlanet")->getComponent<MakeHole>();
    EXPECT_EQ(hole->workingVertices().size(), assets().lowQualityMesh->vertexCount());
    // The planet shader reads markers back with the same mapping the tools place them by.
    EXPECT_EQ(markerMap(), DamageCamera::markerMap("low"));
    t.scene().findObjectOfType<SInitializer>()->setQuality("high");
    EXPECT_EQ(markerMap(), DamageCamera::markerMap("high"));
    // The mapping inverts the tools' placement: plane point (x, y) -> uv = ((x, y) - b) / a.
    const glm::vec4 m = DamageCamera::markerMap("low");
    const glm::vec2 uv(0.3f, 0.7f);
    const glm::vec2 placed = EffectsController::mapToTexture(uv, "low");
    EXPECT_NEAR(placed.x, uv.x * m.x + m.z, 1e-5f);
    EXPECT_NEAR(placed.y, uv.y * m.y + m.w, 1e-5f);
}

}  // namespace
}  // namespace orbiclast
