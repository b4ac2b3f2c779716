// The alien ship through its real component in a headless game scene (planet of radius 2 at
// the origin, 0.02 s frames).

#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "deformation/DamageMarkers.h"
#include "platform/LineRenderer.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/Services.h"
#include "scenes/StateDump.h"
#include "state/ComfortSettings.h"
#include "state/Planet.h"
#include "tools/AllienShip.h"
#include "tools/Explosion.h"
#include "tools/Laser.h"
#include "tools/ToolScene.h"

namespace orbiclast {
namespace {

using ToolType = EffectsController::ToolType;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class AllienShipTest : public test::ToolScene {
protected:
    AllienShipTest() {
        shipMarker = makeTemplate(std::string(DamageMarkers::kShipMarker), [](GameObject&) {});
        rocketMarker = makeTemplate(std::string(DamageMarkers::kRocketMarker), [](GameObject&) {});
        controller->toolTemplate(ToolType::ALLIEN_SHIP) =
            makeTemplate("AllienShip", [this](GameObject& root) {
                root.addComponent<LineRenderer>()->setPositionCount(2);
                GameObject* end = root.scene().createObject("endVFX", &root.transform());
                end->addComponent<ParticleSystem>()->main.playOnAwake = false;
                auto* ship = root.addComponent<AllienShip>();
                ship->endVFX = end;
                ship->markerTemplate = shipMarker;
            });
        controller->selectedTool = ToolType::ALLIEN_SHIP;
        plane = DamageMarkers::of(*markers);
    }

    // A ship made as the controller makes it, then put at `at` with `destination`.
    AllienShip* ship(const glm::vec3& at, const glm::vec3& destination, bool flying) {
        GameObject* o = scene().instantiate(*controller->toolTemplate(ToolType::ALLIEN_SHIP));
        o->transform().setPosition(at);
        auto* s = o->getComponent<AllienShip>();
        s->movingDestination = destination;
        s->isMovingTowardsPlanet = flying;
        return s;
    }
    AllienShip* live() { return scene().findObjectOfType<AllienShip>(); }
    size_t liveMarkers(std::string_view name) {
        size_t n = 0;
        for (Transform* c : markers->transform().children()) {
            const GameObject& o = c->gameObject();
            if (!o.isDestroyed() && o.name().find(name) != std::string::npos) ++n;
        }
        return n;
    }
    bool humming() { return SoundEffects::Instance()->laser->isPlaying(); }

    TemplateRef shipMarker;
    TemplateRef rocketMarker;
    DamageMarkers* plane = nullptr;
};

TEST_F(AllienShipTest, ATapSendsTheShipFromTheCameraOutsideTheTappedPointWithoutFiring) {
    const glm::vec2 aim = screenOf(surface({0.4f, 0.3f, -1.0f}));
    Ray ray;
    RaycastHit hit;
    ASSERT_TRUE(expectedHit(aim, ray, hit));
    const glm::vec3 cameraAt = camera->transform().position();
    click(aim);
    AllienShip* s = live();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->movingDestination, glm::vec3(1.5f * hit.point.x, hit.point.y, 1.5f * hit.point.z));
    const float flight = glm::distance(cameraAt, s->movingDestination) / 0.5f;  // units/s
    // Flying: no beam (the line is the point it started at), no hum, no marker.
    ts.simulate(flight * 0.8f);
    ASSERT_TRUE(s->isMovingTowardsPlanet);
    EXPECT_EQ(s->hittingFrames(), 0);
    EXPECT_EQ(s->line()->getPosition(0), s->line()->getPosition(1));
    EXPECT_FALSE(humming());
    EXPECT_EQ(plane->size(), 0u);
    // It faces the axis at its own height.
    const glm::vec3 p = s->transform().position();
    const glm::vec3 toAxis = glm::normalize(glm::vec3(-p.x, 0.0f, -p.z));
    EXPECT_GT(glm::dot(s->transform().forward(), toAxis), 0.999f);
    ts.simulate(flight * 0.3f);
    EXPECT_FALSE(s->isMovingTowardsPlanet);
    EXPECT_TRUE(s->endVFX->getComponent<ParticleSystem>()->isPlaying());
}

// The glow where the beam meets the planet is dimmed like a blast's with "Reduced flashes" on.
TEST_F(AllienShipTest, ReducedFlashesDimTheGlowWhereTheBeamMeetsThePlanet) {
    const glm::vec4 glow(0.85f, 1.0f, 0.8f, 1.0f);
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced flashes" : "full flashes");
        ComfortSettings comfort = ComfortSettings::read(Services::settings());
        comfort.reducedFlashes = reduced;
        comfort.write(Services::settings());
        AllienShip* s = ship({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -3.0f}, true);
        auto* end = s->endVFX->getComponent<ParticleSystem>();
        end->setSharedMaterial(std::make_shared<Material>("Particles/Additive"));
        end->main.startColor = glow;
        ts.step();
        EXPECT_FLOAT_EQ(end->main.startColor.w,
                        reduced ? glow.w * Explosion::kReducedFlash : glow.w);
        scene().destroy(&s->gameObject());
        ts.step();
    }
    ComfortSettings comfort = ComfortSettings::read(Services::settings());
    comfort.reducedFlashes = false;
    comfort.write(Services::settings());
}

TEST_F(AllienShipTest, ArrivalIsTestedAfterTheStepAlsoPastTheDestination) {
    // One frame moves 0.5 x 0.02 = 0.01 towards the destination.
    struct Case {
        const char* name;
        float gapBefore;
        bool arrives;
    };
    const Case cases[] = {
        {"ends just within 0.1", 0.105f, true},
        {"ends just outside 0.1", 0.115f, false},
        {"overshoots the destination", 0.004f, true},
        {"already there: no direction to fly", 0.0f, true},
    };
    const glm::vec3 destination(3.0f, 0.5f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllienShip* s = ship(destination + glm::vec3(0.0f, 0.0f, -c.gapBefore), destination, true);
        ts.step();
        EXPECT_EQ(!s->isMovingTowardsPlanet, c.arrives);
        if (c.gapBefore > 0.01f) {
            EXPECT_NEAR(glm::distance(s->transform().position(), destination), c.gapBefore - 0.01f,
                        1e-5f);
        }
        EXPECT_TRUE(finite(s->transform().position()));
        EXPECT_EQ(s->hittingFrames(), 0) << "the arrival frame does not fire";
        scene().destroy(&s->gameObject());
        ts.step();
    }
}

TEST_F(AllienShipTest, TheShipCirclesOnceOnTheEquatorAndGoesInTheFirstFramePastAFullTurn) {
    const glm::vec3 start(0.0f, 0.0f, -3.0f);  // 1.5 x a tap at (0, 0, -2)
    AllienShip* s = ship(start, start, false);
    GameObject* object = &s->gameObject();
    // Kept alive past the end-of-frame destruction, so the checks below may read them.
    const auto keepObject = object->shared_from_this();
    const auto keepComponent = s->shared_from_this();
    ts.step();  // starts, first turn step
    float before = s->angle;
    int hitsBefore = s->hittingFrames();
    float maxRadiusError = 0.0f;
    float maxHeight = 0.0f;
    int frames = 1;
    while (!object->isDestroyed() && frames < 5000) {
        before = s->angle;
        hitsBefore = s->hittingFrames();
        ts.step();
        ++frames;
        if (object->isDestroyed()) break;
        const glm::vec3 p = s->transform().position();
        maxRadiusError = std::max(maxRadiusError, std::abs(std::hypot(p.x, p.z) - 3.0f));
        maxHeight = std::max(maxHeight, std::abs(p.y));
    }
    ASSERT_TRUE(object->isDestroyed());
    EXPECT_LE(before, 360.0f);
    EXPECT_GT(s->angle, 360.0f);
    EXPECT_EQ(s->hittingFrames(), hitsBefore + 1) << "the last frame still fires";
    EXPECT_NEAR(frames, 1800, 2);  // 360 degrees at 10 degrees/s, 0.02 s frames
    EXPECT_LT(maxRadiusError, 1e-3f);
    EXPECT_LT(maxHeight, 1e-4f);
    EXPECT_FALSE(humming());
    // The beam swept the equator: a ring of ship markers, spaced at least 0.1 apart.
    EXPECT_GT(liveMarkers(DamageMarkers::kShipMarker), 20u);
}

TEST_F(AllienShipTest, EachHittingFrameBurnsOneCraterStepOfDmgScalePointZeroZeroOne) {
    MakeHole* twin = twinHole();
    const glm::vec3 start(0.0f, 0.3f, -3.0f);
    AllienShip* s = ship(start, start, false);
    ts.step();
    ASSERT_EQ(s->hittingFrames(), 1);
    twin->restoreWorking(hole->workingVertices(), hole->workingColors());
    ts.step();
    ASSERT_EQ(s->hittingFrames(), 2);
    // The beam of this frame left from where the ship now is.
    const glm::vec3 p = s->transform().position();
    const Ray ray(p, AllienShip::beamDirection(p));
    const auto hit = PhysicsWorld::of(scene()).raycast(ray);
    ASSERT_TRUE(hit);
    twin->reMesh(ray.direction, *hit, 0.001f);
    EXPECT_LT(largestGap(hole->workingVertices(), twin->workingVertices()), 1e-6f);
    EXPECT_GT(largestGap(hole->workingVertices(), hole->originals()), 0.0f);
}

TEST_F(AllienShipTest, EarthCountsACountryHitOnlyInFramesThatPlaceAMarker) {
    auto earth = std::make_shared<Planet>();
    earth->index = GameInstance::kEarthIndex;
    GameInstance::getInstance().selectedPlanet = earth;
    AllienShip* s = ship({0.0f, 0.6f, -3.0f}, {0.0f, 0.6f, -3.0f}, false);
    ts.step(300);  // 60 degrees
    const size_t placed = liveMarkers(DamageMarkers::kShipMarker);
    EXPECT_GT(s->hittingFrames(), 250);
    EXPECT_GT(placed, 3u);
    EXPECT_EQ(static_cast<size_t>(chargedHits()), placed);
}

TEST_F(AllienShipTest, ANewShipMarkerClearsOtherKindsWithinPointOneOnly) {
    const glm::vec3 start(0.0f, 0.3f, -3.0f);
    AllienShip* s = ship(start, start, false);
    // Where the first beam lands in the marker plane.
    const Ray ray(start, AllienShip::beamDirection(start));
    const auto hit = PhysicsWorld::of(scene()).raycast(ray);
    ASSERT_TRUE(hit);
    const glm::vec3 p(EffectsController::mapToTexture(hit->textureCoord, "high"), 0.0f);
    GameObject* nearRocket = plane->create(*rocketMarker, p + glm::vec3(0.05f, 0.0f, 0.0f));
    GameObject* farRocket = plane->create(*rocketMarker, p + glm::vec3(0.0f, 0.15f, 0.0f));
    GameObject* nearShip = plane->create(*shipMarker, p + glm::vec3(0.0f, 0.0f, 0.05f));
    // Kept alive past the end-of-frame destruction, so the checks below may read them.
    [[maybe_unused]] const auto keep = {nearRocket->shared_from_this(),
                                        farRocket->shared_from_this(),
                                        nearShip->shared_from_this()};
    (void)s;
    ts.step();
    EXPECT_TRUE(nearRocket->isDestroyed());
    EXPECT_FALSE(farRocket->isDestroyed()) << "0.15 away: kept (a laser would clear it)";
    EXPECT_FALSE(nearShip->isDestroyed());
    EXPECT_EQ(liveMarkers(DamageMarkers::kShipMarker), 2u);
}

TEST_F(AllienShipTest, TheShipsEndStopsTheHumUnderAHeldLaserWhichStartsItAgain) {
    controller->toolTemplate(ToolType::LASER) = makeTemplate("Laser", [](GameObject& root) {
        root.addComponent<LineRenderer>()->setPositionCount(2);
        root.addComponent<Laser>()->endVFX = root.scene().createObject("endVFX", &root.transform());
    });
    const glm::vec2 aim = screenOf(surface({0.2f, 0.1f, -1.0f}));
    controller->selectedTool = ToolType::LASER;
    input.press(aim);
    ts.step(3);  // the laser is made, starts and hums
    ASSERT_TRUE(humming());
    AllienShip* s = ship({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, -3.0f}, false);
    s->angle = 360.0f - 0.1f;  // a turn all but done: it ends in its first frame
    const auto keepObject = s->gameObject().shared_from_this();
    const auto keepComponent = s->shared_from_this();
    ts.step();
    ASSERT_TRUE(s->gameObject().isDestroyed());
    ts.step();
    // The ship stopped the hum; the laser, still held, started it again after that.
    const auto ops = SoundEffects::Instance()->recentOperations();
    size_t stop = ops.size();
    for (size_t i = 0; i < ops.size(); ++i) {
        if (std::string_view(ops[i].name) == "stopLaser") stop = i;
    }
    ASSERT_LT(stop, ops.size());
    bool restarted = false;
    for (size_t i = stop + 1; i < ops.size(); ++i) {
        restarted |= std::string_view(ops[i].name) == "playLaser" && ops[i].started;
    }
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(humming());
    input.release(aim);
    ts.step();
    EXPECT_FALSE(humming());
}

TEST_F(AllienShipTest, OnTheAxisTheBeamAimsAtTheCentreAndNothingBecomesNaN) {
    struct Case {
        glm::vec3 at;
        glm::vec3 direction;
    };
    const Case cases[] = {
        {{1.0f, 2.0f, -3.0f}, {-1.0f, 0.0f, 3.0f}},  // horizontal, towards the axis
        {{0.0f, 3.0f, 0.0f}, {0.0f, -3.0f, 0.0f}},   // on the axis: at the origin
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},    // at the origin: no beam
    };
    for (const Case& c : cases) EXPECT_EQ(AllienShip::beamDirection(c.at), c.direction);

    // A tap on the pole: the ship sits on the axis above the planet and still burns it.
    const glm::vec3 pole(0.0f, 3.0f, 0.0f);
    AllienShip* s = ship(pole, pole, false);
    ts.step(5);
    EXPECT_TRUE(finite(s->transform().position()));
    EXPECT_EQ(s->hittingFrames(), 5);
    EXPECT_NEAR(s->line()->getPosition(1).y, 2.0f, 0.05f);
    EXPECT_TRUE(finite(s->line()->getPosition(1)));
    EXPECT_EQ(liveMarkers(DamageMarkers::kShipMarker), 1u);
}

TEST_F(AllienShipTest, TheStateDumpFollowsTheShipFromFlightToItsEnd) {
    auto attackers = [&] { return nlohmann::json::parse(dumpGameState(scene()))["attackers"]; };
    EXPECT_TRUE(attackers().empty());
    AllienShip* s = ship({0.0f, 0.0f, -3.2f}, {0.0f, 0.0f, -3.0f}, true);
    ts.step();
    auto a = attackers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]["kind"], "ship");
    EXPECT_EQ(a[0]["state"], "flying");
    EXPECT_EQ(a[0]["destination"], nlohmann::json::array({0.0f, 0.0f, -3.0f}));
    ts.simulate(0.5f);
    a = attackers();
    EXPECT_EQ(a[0]["state"], "circling");
    EXPECT_GT(a[0]["angle"].get<float>(), 0.0f);
    EXPECT_EQ(a[0]["line"].size(), 2u);
    s->angle = 400.0f;
    ts.step();
    EXPECT_TRUE(attackers().empty());
}

}  // namespace
}  // namespace orbiclast
