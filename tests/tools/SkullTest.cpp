// The skull through its real component in a headless game scene (planet of radius 2 at the
// origin, 0.02 s frames), and the skull mesh it brings.

#include <algorithm>
#include <glm/geometric.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "assets/AttackerMeshes.h"
#include "deformation/DamageMarkers.h"
#include "planet/SPlanetRenderer.h"
#include "platform/LineRenderer.h"
#include "platform/MeshFilter.h"
#include "platform/ParticleSystem.h"
#include "scenes/StateDump.h"
#include "tools/Skull.h"
#include "tools/ToolScene.h"

namespace orbiclast {
namespace {

using ToolType = EffectsController::ToolType;

// A small mesh of known corners for the mesh steps: one triangle and a vertex at the origin.
MeshRef probeMesh() {
    auto mesh = std::make_shared<Mesh>("probe");
    mesh->setVertices({{0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0, 0, 0}});
    mesh->setTriangles({0, 1, 2});
    return mesh;
}

class SkullTest : public test::ToolScene {
protected:
    SkullTest() { useMesh(AttackerMeshes::skull()); }

    void useMesh(MeshRef mesh) {
        controller->toolTemplate(ToolType::SKULL) = makeTemplate("Skull", [mesh](GameObject& root) {
            root.addComponent<MeshFilter>(mesh);
            root.addComponent<LineRenderer>()->setPositionCount(2);
            GameObject* end = root.scene().createObject("endVFX", &root.transform());
            end->addComponent<ParticleSystem>()->main.playOnAwake = false;
            root.addComponent<Skull>()->endVFX = end;
        });
    }
    // A skull made from the template at `at` (its local position, under the world root).
    Skull* skull(const glm::vec3& at, const glm::vec3& destination, bool flying = true) {
        GameObject* o = scene().instantiate(*controller->toolTemplate(ToolType::SKULL));
        o->transform().setPosition(at);
        auto* s = o->getComponent<Skull>();
        s->movingDestination = destination;
        s->isMovingTowardsPlanet = flying;
        return s;
    }
    // The planet's renderer with its ring (child 0) and cloud layer (child 1), clouds shown.
    GameObject* addClouds() {
        scene().createObject("Ring", &planet->transform());
        GameObject* clouds = scene().createObject("Clouds", &planet->transform());
        planet->addComponent<SPlanetRenderer>();
        ts.step();
        return clouds;
    }
    size_t liveMarkers() {
        size_t n = 0;
        for (Transform* c : markers->transform().children()) n += !c->gameObject().isDestroyed();
        return n;
    }
};

TEST_F(SkullTest, TheTurnHasNinetyDegreesOfYawExceptOnLowQuality) {
    useMesh(probeMesh());
    struct Case {
        const char* quality;
        glm::vec3 forward;  // where the probe's +z corner ends, for a skull placed along +z
    };
    const Case cases[] = {{"low", {0, 0, 2}}, {"high", {2, 0, 0}}, {"medium", {2, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        GameInstance::getInstance().quality = c.quality;
        Skull* s = skull({0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 100.0f});
        ts.step();
        const auto& turned = s->sphereMesh()->vertices();
        EXPECT_LT(glm::distance(turned[0], glm::normalize(c.forward)), 1e-5f);
        EXPECT_LT(glm::distance(s->finalMesh()->vertices()[0], 0.8f * c.forward), 1e-5f);
        EXPECT_LT(glm::distance(turned[1], glm::vec3(0, 1, 0)), 1e-5f) << "up stays up";
        scene().destroy(&s->gameObject());
        ts.step();
    }
}

TEST_F(SkullTest, TheSphereHasRadiusOneAndTheSkullIsEightTenthsOfTheTurnedSource) {
    GameInstance::getInstance().quality = "low";
    const MeshRef source = AttackerMeshes::skull();
    Skull* s = skull({0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 100.0f});  // faces +z: no turn at all
    ts.step();
    const auto& sphere = s->sphereMesh()->vertices();
    const auto& final = s->finalMesh()->vertices();
    ASSERT_EQ(sphere.size(), source->vertexCount());
    ASSERT_EQ(final.size(), source->vertexCount());
    for (size_t i = 0; i < sphere.size(); i += 37) {
        EXPECT_NEAR(glm::length(sphere[i]), 1.0f, 1e-5f);
        EXPECT_LT(glm::distance(final[i], 0.8f * source->vertices()[i]), 1e-5f);
        EXPECT_LT(glm::distance(sphere[i], glm::normalize(source->vertices()[i])), 1e-5f);
    }
    EXPECT_EQ(s->sphereMesh()->triangles(), source->triangles());
    EXPECT_EQ(s->finalMesh()->triangles(), source->triangles());
    for (const auto& c : s->sphereMesh()->colors()) ASSERT_EQ(c, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(source->vertices(), AttackerMeshes::skull()->vertices()) << "the asset is untouched";
    // The origin stays the origin.
    useMesh(probeMesh());
    Skull* probe = skull({0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 100.0f});
    ts.step();
    EXPECT_EQ(probe->sphereMesh()->vertices()[3], glm::vec3(0.0f));
}

TEST_F(SkullTest, ASkullThatNeverComesWithinPointTwoKeepsFlyingAndNeverShoots) {
    Skull* s = skull({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -60.0f});  // flies away from the planet
    DamageMarkers::of(*markers)->create(*makeTemplate("dmg_rocket", [](GameObject&) {}),
                                        {0.1f, 0.1f, 0.0f});
    const MeshRef before = hole->workingMesh();
    ts.simulate(3.0f);
    EXPECT_TRUE(s->isMovingTowardsPlanet);
    EXPECT_STREQ(s->state(), "flying");
    EXPECT_EQ(liveMarkers(), 1u);
    EXPECT_EQ(hole->workingMesh(), before);
    EXPECT_EQ(s->line()->getPosition(1), s->line()->getPosition(0));
}

// Its face (the mesh's +z) is what the player sees as it comes, wherever it flies to; it once
// faced the planet and showed the back of its head.
TEST_F(SkullTest, FacesTheCameraAllTheWayIn) {
    const glm::vec3 eye = camera->transform().position();
    for (const glm::vec3 destination :
         {glm::vec3(0.0f, 0.0f, -3.0f), glm::vec3(2.4f, 1.0f, -1.5f)}) {
        SCOPED_TRACE(destination.x);
        Skull* s = skull(eye + glm::vec3(0.0f, 0.0f, 0.05f), destination);
        for (int frame = 0; frame < 400 && s->isMovingTowardsPlanet; ++frame) {
            ts.step();
            const glm::vec3 p = s->transform().position();
            const glm::vec3 face = s->transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
            ASSERT_GT(glm::dot(face, glm::normalize(eye - p)), 0.999f) << "frame " << frame;
        }
        EXPECT_FALSE(s->isMovingTowardsPlanet) << "it never arrived";
        scene().destroy(&s->gameObject());
        ts.step();
    }
}

TEST_F(SkullTest, ArrivalComesWithinPointTwoAfterAStepOfFortyPercentASecond) {
    // One 0.02 s frame closes 0.4 x 0.02 = 0.8 % of the gap.
    struct Case {
        const char* name;
        float gapBefore;
        bool arrives;
    };
    const Case cases[] = {
        {"ends just within 0.2", 0.2015f, true},
        {"ends just outside 0.2", 0.203f, false},
    };
    const glm::vec3 destination(0.0f, 0.5f, -3.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skull* s = skull(destination + glm::vec3(0.0f, 0.0f, -c.gapBefore), destination);
        ts.step();
        EXPECT_NEAR(glm::distance(s->transform().position(), destination), c.gapBefore * 0.992f,
                    1e-6f);
        EXPECT_EQ(!s->isMovingTowardsPlanet, c.arrives);
        scene().destroy(&s->gameObject());
        ts.step();
    }
}

// At 0.02 s a frame: 50 frames of beam with the clouds hidden, then 750 of morph, the first
// moving the sphere 0.02 / 1000 of the way to the skull, the last handing the skull over.
TEST_F(SkullTest, FiftyFramesOfBeamThenSevenHundredFiftyOfMorph) {
    GameObject* clouds = addClouds();
    ASSERT_TRUE(clouds->activeSelf());
    Skull* s = skull({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, -3.0f}, false);
    GameObject* object = &s->gameObject();
    // Kept alive past the end-of-frame destruction, so the checks below may read them.
    const auto keepObject = object->shared_from_this();
    const auto keepComponent = s->shared_from_this();
    const MeshRef planetMesh = hole->workingMesh();
    int beamFrames = 0;
    std::vector<glm::vec3> sphereBefore;
    while (beamFrames < 500) {
        ts.step();
        if (hole->workingMesh() != planetMesh) break;
        ++beamFrames;
        ASSERT_FALSE(clouds->activeSelf()) << "frame " << beamFrames;
        sphereBefore = s->sphereMesh()->vertices();
    }
    EXPECT_EQ(beamFrames, 50);
    ASSERT_EQ(hole->workingMesh(), s->sphereMesh());

    // The first morph step: weight 0.02 / 1000.
    const auto& skullShape = s->finalMesh()->vertices();
    const auto& sphere = s->sphereMesh()->vertices();
    ASSERT_EQ(sphere.size(), sphereBefore.size());
    float worst = 0.0f;
    for (size_t i = 0; i < sphere.size(); ++i) {
        const glm::vec3 expected = sphereBefore[i] + (skullShape[i] - sphereBefore[i]) * 2e-5f;
        worst = std::max(worst, glm::distance(sphere[i], expected));
    }
    EXPECT_LT(worst, 1e-6f);

    int morphFrames = 1;
    while (!object->isDestroyed() && morphFrames < 5000) {
        ts.step();
        ++morphFrames;
        EXPECT_FALSE(clouds->activeSelf());
    }
    EXPECT_EQ(morphFrames, 750);
    EXPECT_EQ(hole->workingMesh(), s->finalMesh());
    EXPECT_TRUE(GameInstance::getInstance().isSkull);
}

// Every morph frame moves each vertex w = move of its gap (move growing by 0.02 / 1000 a
// frame), and the planet shows the sphere with the normals a recompute of those positions gives.
TEST_F(SkullTest, EachMorphFrameStepsEveryVertexAndShowsItsRecomputedNormals) {
    Skull* s = skull({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, -3.0f}, false);
    s->initialLaserDuration = 0.0f;
    s->laserDuration = 1e6f;
    ts.step();  // starts, and makes the first step
    ASSERT_EQ(hole->workingMesh(), s->sphereMesh());
    const std::vector<glm::vec3> skullShape = s->finalMesh()->vertices();
    std::vector<glm::vec3> expected = s->sphereMesh()->vertices();
    float move = s->move;
    for (int frame = 1; frame <= 3000; ++frame) {
        ts.step();
        move += 0.02f / 1000.0f;
        const float w = std::min(move, 1.0f);
        for (size_t i = 0; i < expected.size(); ++i) {
            expected[i] += (skullShape[i] - expected[i]) * w;
        }
        if (frame % 500 != 1) continue;
        SCOPED_TRACE(frame);
        const Mesh& shown = *hole->workingMesh();
        ASSERT_EQ(shown.vertices(), expected);
        EXPECT_EQ(hole->workingVertices(), expected);
        Mesh recomputed(shown);
        recomputed.recalculateNormals();
        ASSERT_EQ(shown.normals().size(), expected.size());
        float worst = 0.0f;
        for (size_t i = 0; i < expected.size(); ++i) {
            worst = std::max(worst, glm::distance(shown.normals()[i], recomputed.normals()[i]));
        }
        // The stepped positions stray from an exact blend by float rounding, which on the
        // skull's smallest faces turns a normal by a few 1e-4 at most.
        EXPECT_LT(worst, 1e-3f);
    }
}

TEST_F(SkullTest, ATapTurnsThePlanetIntoTheSkullThroughTheSphere) {
    const glm::vec2 aim = screenOf(surface({0.3f, 0.2f, -1.0f}));
    Ray ray;
    RaycastHit hit;
    ASSERT_TRUE(expectedHit(aim, ray, hit));
    controller->selectedTool = ToolType::SKULL;
    click(aim);
    Skull* s = scene().findObjectOfType<Skull>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->movingDestination, glm::vec3(1.5f * hit.point.x, hit.point.y, 1.5f * hit.point.z));
    GameObject* object = &s->gameObject();
    // Kept alive past the end-of-frame destruction, so the checks below may read them.
    const auto keepObject = object->shared_from_this();
    const auto keepComponent = s->shared_from_this();
    const MeshRef planetMesh = collider->sharedMesh();
    DamageMarkers* plane = DamageMarkers::of(*markers);
    const TemplateRef mark = makeTemplate("dmg_rocket", [](GameObject&) {});

    int frames = 0;
    while (s->isMovingTowardsPlanet && frames++ < 2000) ts.step();
    ASSERT_FALSE(s->isMovingTowardsPlanet);
    EXPECT_LT(glm::distance(s->transform().position(), s->movingDestination), 0.2f);
    EXPECT_TRUE(s->endVFX->getComponent<ParticleSystem>()->isPlaying());

    // Beam phase: markers are wiped in every hitting frame; the planet keeps its mesh.
    plane->create(*mark, {0.2f, 0.2f, 0.0f});
    ts.step();
    EXPECT_STREQ(s->state(), "beam");
    EXPECT_EQ(liveMarkers(), 0u);
    EXPECT_GT(glm::length(s->line()->getPosition(1) - s->line()->getPosition(0)), 0.1f);
    plane->create(*mark, {-0.2f, 0.2f, 0.0f});
    ts.step();
    EXPECT_EQ(liveMarkers(), 0u);
    EXPECT_EQ(collider->sharedMesh(), planetMesh);
    while (s->initialLaserDuration > 0.0f) ts.step();

    // Morph: the planet shows the sphere mesh; no morph frame hands the collider a mesh itself.
    EXPECT_STREQ(s->state(), "morph");
    const auto dumped = nlohmann::json::parse(dumpGameState(scene()))["attackers"];
    ASSERT_EQ(dumped.size(), 1u);
    EXPECT_EQ(dumped[0]["kind"], "skull");
    EXPECT_EQ(dumped[0]["state"], "morph");
    EXPECT_LE(dumped[0]["beamLeft"].get<float>(), 0.0f);
    EXPECT_EQ(hole->workingMesh(), s->sphereMesh());
    EXPECT_EQ(collider->sharedMesh(), planetMesh) << "the collider waits for its own tick";
    EXPECT_FALSE(GameInstance::getInstance().isSkull);
    while (!object->isDestroyed() && frames++ < 3000) {
        const MeshRef skullMesh = s->finalMesh();
        ts.step();
        if (!object->isDestroyed()) {
            EXPECT_NE(collider->sharedMesh(), skullMesh);
            continue;
        }
        // The final frame: the red skull is the planet's shown and collision mesh.
        EXPECT_EQ(hole->workingMesh(), skullMesh);
        EXPECT_EQ(collider->sharedMesh(), skullMesh);
        for (const auto& c : skullMesh->colors()) ASSERT_EQ(c, glm::vec4(1, 0, 0, 1));
    }
    ASSERT_TRUE(object->isDestroyed());
    EXPECT_TRUE(GameInstance::getInstance().isSkull);
    EXPECT_FALSE(SoundEffects::Instance()->audioSource->isPlaying());

    // From now on the planet is the skull: strikes crater it, repairs put its vertices back
    // on the base mesh's vertices of the same index, or, for indices the base mesh does not
    // have, where the skull had them.
    const glm::vec2 centre = screenOf(glm::vec3(0.0f, 0.1f, -1.0f));
    ASSERT_TRUE(expectedHit(centre, ray, hit));
    const std::vector<glm::vec3> before = hole->workingVertices();
    hole->reMesh(ray.direction, hit, 0.04f);
    std::vector<size_t> moved;
    for (size_t i = 0; i < before.size(); ++i) {
        if (hole->workingVertices()[i] != before[i]) moved.push_back(i);
    }
    ASSERT_FALSE(moved.empty());
    hole->fixMesh(hit);
    for (size_t i : moved) {
        const glm::vec3 home = i < hole->originals().size() ? hole->originals()[i] : before[i];
        EXPECT_EQ(hole->workingVertices()[i], home) << i;
    }
}

TEST(SkullMesh, IsClosedSmallCentredAndHasItsFeatures) {
    const MeshRef mesh = AttackerMeshes::skull();
    const auto& v = mesh->vertices();
    EXPECT_GT(v.size(), 3000u);
    EXPECT_LE(v.size(), 20000u);
    EXPECT_EQ(mesh->uv().size(), v.size());
    EXPECT_EQ(mesh->tangents().size(), v.size());
    EXPECT_EQ(mesh->normals().size(), v.size());
    // Closed: every edge is shared by exactly two triangles, once each way round.
    std::map<std::pair<int32_t, int32_t>, int> edges;
    const auto& t = mesh->triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        for (int k = 0; k < 3; ++k) ++edges[{t[i + k], t[i + (k + 1) % 3]}];
    }
    for (const auto& [edge, n] : edges) {
        ASSERT_EQ(n, 1);
        ASSERT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
    glm::vec3 lo(1e9f), hi(-1e9f);
    float outward = 0.0f;
    for (size_t i = 0; i < v.size(); ++i) {
        lo = glm::min(lo, v[i]);
        hi = glm::max(hi, v[i]);
        ASSERT_LE(glm::length(v[i]), 1.0f);
        outward += glm::dot(mesh->normals()[i], v[i]) > 0.0f ? 1.0f : -1.0f;
    }
    EXPECT_LT(glm::length(0.5f * (lo + hi)), 0.15f);
    EXPECT_GT(outward, 0.8f * static_cast<float>(v.size())) << "normals point outwards";
    struct Probe {
        const char* feature;
        glm::vec3 at;
        bool solid;
    };
    const Probe probes[] = {
        {"cranium", {0.0f, 0.4f, 0.0f}, true},
        {"left eye socket", {-0.24f, -0.02f, 0.7f}, false},
        {"right eye socket", {0.24f, -0.02f, 0.7f}, false},
        {"brow", {0.0f, 0.15f, 0.68f}, true},
        {"nose cavity", {0.0f, -0.25f, 0.72f}, false},
        {"cheekbone", {0.5f, -0.12f, 0.45f}, true},
        {"jaw", {0.0f, -0.66f, 0.45f}, true},
        {"mouth line", {0.0f, -0.5f, 0.7f}, false},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(AttackerMeshes::skullDistance(p.at) < 0.0f, p.solid) << p.feature;
    }
}

}  // namespace
}  // namespace orbiclast
