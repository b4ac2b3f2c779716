// The held beams and the repair beam through the real components of a headless game scene.

#include <glm/geometric.hpp>

#include "deformation/DamageMarkers.h"
#include "platform/LineRenderer.h"
#include "state/Planet.h"
#include "tools/EffectsController.h"
#include "tools/IceLaser.h"
#include "tools/Laser.h"
#include "tools/Repair.h"
#include "tools/ToolScene.h"
#include "tools/WaterLaser.h"

namespace orbiclast {
namespace {

using ToolType = EffectsController::ToolType;

struct BeamCase {
    const char* name;
    ToolType tool;
    std::string_view marker;  // the beam's marker template name
    float spacing;
};

const BeamCase kMarkingBeams[] = {
    {"laser", ToolType::LASER, DamageMarkers::kLaserMarker, 0.1f},
    {"ice", ToolType::ICE_LASER, DamageMarkers::kIceMarker, 0.001f},
    {"water", ToolType::WATER_LASER, DamageMarkers::kWaterMarker, 0.0001f},
};

class BeamsTest : public test::ToolScene {
protected:
    BeamsTest() {
        for (std::string_view name :
             {DamageMarkers::kLaserMarker, DamageMarkers::kIceMarker, DamageMarkers::kWaterMarker,
              DamageMarkers::kRocketMarker, DamageMarkers::kShipMarker}) {
            kinds.push_back(makeTemplate(std::string(name), [](GameObject&) {}));
        }
        controller->toolTemplate(ToolType::LASER) = beam<Laser>("Laser", kinds[0]);
        controller->toolTemplate(ToolType::ICE_LASER) = beam<IceLaser>("IceLaser", kinds[1]);
        controller->toolTemplate(ToolType::WATER_LASER) = beam<WaterLaser>("WaterLaser", kinds[2]);
        controller->toolTemplate(ToolType::REPAIR) = beam<Repair>("Repair", nullptr);
        controller->damageMarkerTemplate = kinds[3];
        plane = DamageMarkers::of(*markers);
        aim = screenOf(surface({0.3f, 0.25f, -1.0f}));
    }

    // A beam object as the game builds it: line renderer, the component, an end effect child.
    template <class B>
    static TemplateRef beam(const std::string& name, TemplateRef marker) {
        return makeTemplate(name, [marker](GameObject& root) {
            root.addComponent<LineRenderer>()->setPositionCount(2);
            GameObject* end = root.scene().createObject("endVFX", &root.transform());
            auto* b = root.addComponent<B>();
            b->endVFX = end;
            if constexpr (!std::is_same_v<B, Repair>) b->markerTemplate = marker;
        });
    }

    const TemplateRef& kindTemplate(std::string_view name) const {
        for (const auto& t : kinds) {
            if (t->name == name) return t;
        }
        return kinds[0];
    }

    // The marker-plane point a press at `screen` maps to, from the hit the beam will see.
    glm::vec3 planePoint(glm::vec2 screen) {
        Ray ray;
        RaycastHit hit;
        EXPECT_TRUE(expectedHit(screen, ray, hit));
        return glm::vec3(EffectsController::mapToTexture(hit.textureCoord, "high"), 0.0f);
    }

    // Presses with `tool` at `screen` and holds for `frames` frames after the one that made
    // the beam.
    void hold(ToolType tool, glm::vec2 screen, int frames) {
        controller->selectedTool = tool;
        input.press(screen);
        ts.step();  // the controller makes the beam
        ts.step(frames);
    }
    void release(glm::vec2 screen) {
        input.release(screen);
        ts.step();
    }

    std::vector<GameObject*> live(std::string_view name) {
        std::vector<GameObject*> out;
        for (Transform* c : markers->transform().children()) {
            GameObject& o = c->gameObject();
            if (!o.isDestroyed() && o.name().find(name) != std::string::npos) out.push_back(&o);
        }
        return out;
    }
    Beam* theBeam() { return scene().findObjectOfType<Beam>(); }

    std::vector<TemplateRef> kinds;  // laser, ice, water, rocket, ship
    DamageMarkers* plane = nullptr;
    glm::vec2 aim;
};

TEST_F(BeamsTest, TheFirstHittingFrameOfEveryBeamPlacesItsMarkerAtTheMappedPoint) {
    for (const BeamCase& c : kMarkingBeams) {
        SCOPED_TRACE(c.name);
        const glm::vec3 p = planePoint(aim);
        hold(c.tool, aim, 1);
        const auto placed = live(c.marker);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_LT(glm::distance(placed[0]->transform().position(), p), 1e-5f);
        EXPECT_EQ(placed[0]->layer(), EffectsController::kDeformationLayer);
        release(aim);
        scene().destroy(placed[0]);
        ts.step();
    }
}

TEST_F(BeamsTest, TheNextMarkerWaitsForTheBeamsSpacing) {
    for (const BeamCase& c : kMarkingBeams) {
        SCOPED_TRACE(c.name);
        const glm::vec3 p = planePoint(aim);
        hold(c.tool, aim, 1);
        ASSERT_EQ(live(c.marker).size(), 1u);
        ts.step(3);  // held still: nothing further
        EXPECT_EQ(live(c.marker).size(), 1u);
        auto setLast = [&](glm::vec3 v) {
            if (auto* l = scene().findObjectOfType<Laser>()) l->lastPosition = v;
            if (auto* m = scene().findObjectOfType<MarkingBeam>()) m->lastPosition = v;
        };
        setLast(p + glm::vec3(c.spacing * 0.9f, 0.0f, 0.0f));
        ts.step();
        EXPECT_EQ(live(c.marker).size(), 1u) << "closer than the spacing";
        setLast(p + glm::vec3(0.0f, c.spacing * 1.1f, 0.0f));
        ts.step();
        EXPECT_EQ(live(c.marker).size(), 2u) << "at the spacing";
        release(aim);
        for (GameObject* o : live(c.marker)) scene().destroy(o);
        ts.step();
    }
}

TEST_F(BeamsTest, ANewMarkerClearsOtherKindsWithinPointThreeCountingZ) {
    for (const BeamCase& c : kMarkingBeams) {
        SCOPED_TRACE(c.name);
        const glm::vec3 p = planePoint(aim);
        const std::string_view other = c.marker == DamageMarkers::kLaserMarker
                                           ? DamageMarkers::kIceMarker
                                           : DamageMarkers::kLaserMarker;
        struct Placed {
            const char* what;
            std::string_view kind;
            glm::vec3 offset;
            bool stays;
        };
        const Placed cases[] = {
            {"other kind inside", other, {0.29f, 0.0f, 0.0f}, false},
            {"rocket mark inside", DamageMarkers::kRocketMarker, {0.0f, -0.2f, 0.0f}, false},
            {"other kind outside", other, {-0.31f, 0.0f, 0.0f}, true},
            {"own kind inside", c.marker, {0.05f, 0.05f, 0.0f}, true},
            {"other kind off the plane, inside", other, {0.0f, 0.1f, 0.25f}, false},
            {"other kind off the plane, outside", other, {0.0f, 0.2f, 0.25f}, true},
        };
        std::vector<Ref<GameObject>> made;
        for (const Placed& pl : cases)
            made.emplace_back(plane->create(*kindTemplate(pl.kind), p + pl.offset));
        hold(c.tool, aim, 1);
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].get() != nullptr, cases[i].stays) << cases[i].what;
        }
        release(aim);
        for (Transform* t : markers->transform().children()) scene().destroy(&t->gameObject());
        ts.step();
    }
}

TEST_F(BeamsTest, ARocketImpactSparesTheLaserTrack) {
    const glm::vec3 p = planePoint(aim);
    hold(ToolType::LASER, aim, 1);
    release(aim);
    const Ref<GameObject> burn = live(DamageMarkers::kLaserMarker).at(0);
    const Ref<GameObject> ice =
        plane->create(*kindTemplate(DamageMarkers::kIceMarker), p + glm::vec3(0.1f, 0, 0));
    controller->selectedTool = ToolType::ROCKET;
    click(aim);
    ts.simulate(5.0f);
    EXPECT_EQ(live(DamageMarkers::kRocketMarker).size(), 1u);
    EXPECT_NE(burn.get(), nullptr);
    EXPECT_EQ(ice.get(), nullptr);
}

TEST_F(BeamsTest, HeldStillTheLaserKeepsDeepeningTheCraterButMarksOnce) {
    MakeHole* twin = twinHole();
    const std::vector<glm::vec3> before = hole->workingVertices();
    hold(ToolType::LASER, aim, 1);
    auto displaced = [&] {
        float d = 0.0f;
        for (size_t i = 0; i < before.size(); ++i) {
            d = std::max(d, glm::distance(before[i], hole->workingVertices()[i]));
        }
        return d;
    };
    const float first = displaced();
    EXPECT_GT(first, 0.0f);
    ts.step(5);
    EXPECT_GT(displaced(), first) << "held still it keeps deepening";
    EXPECT_EQ(live(DamageMarkers::kLaserMarker).size(), 1u);

    // Each hitting frame is one crater step of dmgScale 0.0005 along the pointer ray.
    twin->restoreWorking(hole->workingVertices(), hole->workingColors());
    Ray ray;
    RaycastHit hit;
    ASSERT_TRUE(expectedHit(aim, ray, hit));
    ts.step();
    twin->reMesh(ray.direction, hit, 0.0005f);
    EXPECT_LT(largestGap(hole->workingVertices(), twin->workingVertices()), 1e-6f);
}

TEST_F(BeamsTest, OnEarthTheLaserCountsEveryHittingFrameTheOthersOnlyFramesThatMark) {
    auto earth = std::make_shared<Planet>();
    earth->index = GameInstance::kEarthIndex;
    GameInstance::getInstance().selectedPlanet = earth;
    const struct {
        const char* name;
        ToolType tool;
        std::string_view marker;
        int afterFiveFrames;  // held still for five hitting frames
    } cases[] = {
        {"laser", ToolType::LASER, DamageMarkers::kLaserMarker, 5},
        {"ice", ToolType::ICE_LASER, DamageMarkers::kIceMarker, 1},
        {"water", ToolType::WATER_LASER, DamageMarkers::kWaterMarker, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = chargedHits();
        hold(c.tool, aim, 1);
        EXPECT_EQ(chargedHits() - before, 1);
        ts.step(4);
        EXPECT_EQ(chargedHits() - before, c.afterFiveFrames);
        EXPECT_EQ(live(c.marker).size(), 1u);
        release(aim);
        for (GameObject* o : live(c.marker)) scene().destroy(o);
        ts.step();
    }
}

TEST_F(BeamsTest, AtAMultiplierTheLaserDrawsAndHumsButLeavesThePlanetAlone) {
    const glm::vec3 surfacePoint = surface({0.3f, 0.25f, -1.0f});
    const glm::vec3 eye = camera->transform().position();
    GameObject* target = scene().createObject("multiplier satellite");
    target->transform().setPosition(glm::mix(eye, surfacePoint, 0.5f));
    target->addComponent<SphereCollider>(0.15f);
    ts.step();
    Ray ray;
    RaycastHit hit;
    ASSERT_TRUE(expectedHit(aim, ray, hit));
    ASSERT_EQ(hit.gameObject(), target);
    const std::vector<glm::vec3> before = hole->workingVertices();

    hold(ToolType::LASER, aim, 2);
    const LineRenderer* line = theBeam()->line();
    ASSERT_NE(line, nullptr);
    EXPECT_LT(glm::distance(line->getPosition(1), hit.point), 1e-4f);
    EXPECT_TRUE(SoundEffects::Instance()->laser->isPlaying());
    EXPECT_EQ(hole->workingVertices(), before);
    EXPECT_EQ(markers->transform().childCount(), 0);
    release(aim);

    // The ice laser reacts to the planet only: its line stays as it started.
    hold(ToolType::ICE_LASER, aim, 2);
    line = theBeam()->line();
    EXPECT_EQ(line->getPosition(1), glm::vec3(0.0f));
    EXPECT_EQ(markers->transform().childCount(), 0);
}

TEST_F(BeamsTest, ReleaseEndsTheBeamAndItsSoundAlsoOffThePlanet) {
    struct Case {
        const char* name;
        ToolType tool;
        bool laserSource;  // the laser stops its hum; the others the main effect source
    };
    const Case cases[] = {
        {"laser", ToolType::LASER, true},
        {"ice", ToolType::ICE_LASER, false},
        {"water", ToolType::WATER_LASER, false},
        {"repair", ToolType::REPAIR, false},
    };
    const glm::vec2 sky{5.0f, 5.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto playing = [&] {
            SoundEffects* s = SoundEffects::Instance();
            return c.laserSource ? s->laser->isPlaying() : s->audioSource->isPlaying();
        };
        hold(c.tool, aim, 2);
        ASSERT_NE(theBeam(), nullptr);
        ASSERT_TRUE(playing());
        input.move(sky);
        ts.step();
        ASSERT_TRUE(playing()) << "a miss leaves the sound on";
        release(sky);
        EXPECT_EQ(theBeam(), nullptr);
        EXPECT_FALSE(playing());
    }
}

TEST_F(BeamsTest, RepairRestoresTheFirstCornersPatchInItsFirstFrame) {
    hold(ToolType::LASER, aim, 12);
    release(aim);
    Ray ray;
    RaycastHit hit;
    ASSERT_TRUE(expectedHit(aim, ray, hit));
    const auto& triangles = hole->workingMesh()->triangles();
    const int32_t corner = triangles[static_cast<size_t>(hit.triangleIndex) * 3];
    std::vector<int32_t> patch{corner};
    for (size_t t = 0; t < triangles.size(); t += 3) {
        if (triangles[t] == corner || triangles[t + 1] == corner || triangles[t + 2] == corner) {
            patch.insert(patch.end(), {triangles[t], triangles[t + 1], triangles[t + 2]});
        }
    }
    const auto& originals = hole->originals();
    ASSERT_NE(hole->workingVertices()[static_cast<size_t>(corner)],
              originals[static_cast<size_t>(corner)]);

    hold(ToolType::REPAIR, aim, 1);
    for (int32_t v : patch) {
        const auto i = static_cast<size_t>(v);
        EXPECT_EQ(hole->workingVertices()[i], originals[i]) << "vertex " << v;
    }
}

TEST_F(BeamsTest, RepairErasesEveryKindWithinPointOneButNotAtPointTwo) {
    const glm::vec3 p = planePoint(aim);
    std::vector<Ref<GameObject>> near;
    std::vector<Ref<GameObject>> far;
    std::vector<Ref<GameObject>> justOutside;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind->name);
        near.emplace_back(plane->create(*kind, p + glm::vec3(0.06f, -0.06f, 0.0f)));
        far.emplace_back(plane->create(*kind, p + glm::vec3(-0.2f, 0.0f, 0.0f)));
        justOutside.emplace_back(plane->create(*kind, p + glm::vec3(0.0f, 0.12f, 0.0f)));
    }
    hold(ToolType::REPAIR, aim, 1);
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(near[i].get(), nullptr) << kinds[i]->name;
        EXPECT_NE(far[i].get(), nullptr) << kinds[i]->name;
        EXPECT_NE(justOutside[i].get(), nullptr) << kinds[i]->name << " at 0.12";
    }
    // Held still, it keeps erasing what comes near.
    const Ref<GameObject> later = plane->create(*kinds[4], p + glm::vec3(0.0f, 0.09f, 0.0f));
    ts.step();
    EXPECT_EQ(later.get(), nullptr);
}

TEST_F(BeamsTest, RepairedVerticesThatTurnedGreenStayGreen) {
    Ray ray;
    RaycastHit hit;
    ASSERT_TRUE(expectedHit(aim, ray, hit));
    for (int i = 0; i < 40; ++i) hole->reMesh(ray.direction, hit, 0.5f);
    std::vector<size_t> green;
    for (size_t i = 0; i < hole->workingColors().size(); ++i) {
        if (hole->workingColors()[i] == CraterDeformation::kGreen) green.push_back(i);
    }
    ASSERT_FALSE(green.empty());
    hold(ToolType::REPAIR, aim, 1);
    for (size_t i : green) {
        EXPECT_EQ(hole->workingColors()[i], CraterDeformation::kGreen) << i;
        EXPECT_EQ(hole->workingVertices()[i], hole->originals()[i]) << i;
    }
}

TEST_F(BeamsTest, OnASkullPlanetOnlyWaterMarkersAreSqueezed) {
    GameInstance::getInstance().isSkull = true;
    const glm::vec3 squeezed(0.325f, 0.65f, 0.0f);
    const struct {
        const char* name;
        ToolType tool;
        std::string_view marker;
        glm::vec3 scale;
    } cases[] = {
        {"water", ToolType::WATER_LASER, DamageMarkers::kWaterMarker, squeezed},
        {"ice", ToolType::ICE_LASER, DamageMarkers::kIceMarker, glm::vec3(1.0f)},
        {"laser", ToolType::LASER, DamageMarkers::kLaserMarker, glm::vec3(1.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hold(c.tool, aim, 1);
        const auto placed = live(c.marker);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0]->transform().localScale(), c.scale);
        release(aim);
    }
}

}  // namespace
}  // namespace orbiclast
