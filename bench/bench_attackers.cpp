// The attackers' frames: a circling alien ship's frame on a 320k-triangle planet (ray cast,
// crater step, marker query and placement, line) and a skull morph frame (interpolate the
// sphere towards the skull, hand it to the planet: normals, upload ranges). Ours is the real
// component's frame; beside it, in the same run, the plain design: for the ship a strike that
// writes the whole vertex and colour arrays and recomputes every normal and a walk over all
// markers, for the skull copies of both vertex arrays read back from the meshes each frame.
// Prints one line per case:
//   ship 320k: ours X us, plain Y us, ratio R
// where R is plain over ours (above 1: ours is faster), as in every benchmark here.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <glm/geometric.hpp>
#include <vector>

#include "assets/AttackerMeshes.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "deformation/VertexAdjacency.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/LineRenderer.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/PhysicsWorld.h"
#include "state/GameInstance.h"
#include "support/UvSphere.h"
#include "tools/AllienShip.h"
#include "tools/EffectsController.h"
#include "tools/Skull.h"

namespace orbiclast {
namespace {

constexpr float kFrameDt = 1.0f / 60.0f;
constexpr int kFrames = 600;

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct World {
    explicit World(MeshRef planetMesh) : base(std::move(planetMesh)) {
        GameInstance::getInstance().quality = "high";
        Scene& scene = engine.scene();
        GameObject* cam = scene.createObject("Main Camera");
        cam->setTag(Camera::kMainCameraTag);
        cam->transform().setPosition({0.27f, 0.0f, -4.5f});
        cam->addComponent<Camera>();
        GameObject* parent = scene.createObject("PlanetParent");
        planet = scene.createObject("SPlanet", &parent->transform());
        planet->setTag("hole_maker");
        planet->transform().setLocalScale(glm::vec3(2.0f));
        planet->addComponent<MeshFilter>(base);
        planet->addComponent<MeshCollider>(base);
        hole = planet->addComponent<MakeHole>();
        hole->baseMesh = base;
        GameObject* markerParent = scene.createObject("DamagePrefabParent");
        markerParent->setTag("DamagePrefabParent");
        markerParent->setLayer(EffectsController::kDeformationLayer);
        plane = DamageMarkers::of(*markerParent);
        plainParent = scene.createObject("PlainMarkers");
        marker = makeTemplate(std::string(DamageMarkers::kShipMarker), [](GameObject&) {});
        engine.frame(kFrameDt);
    }
    Engine engine;
    MeshRef base;
    GameObject* planet = nullptr;
    MakeHole* hole = nullptr;
    DamageMarkers* plane = nullptr;
    GameObject* plainParent = nullptr;
    TemplateRef marker;
};

void shipFrames() {
    World w(test::makeUvSphere(283, 566));
    Scene& scene = w.engine.scene();
    GameObject* o = scene.createObject("AllienShip");
    o->transform().setPosition({0.0f, 0.6f, -3.0f});
    o->addComponent<LineRenderer>()->setPositionCount(2);
    auto* ship = o->addComponent<AllienShip>();
    ship->endVFX = scene.createObject("endVFX", &o->transform());
    ship->markerTemplate = w.marker;
    ship->isMovingTowardsPlanet = false;
    scene.flushLifecycle();

    std::vector<double> ours;
    for (int i = 0; i < kFrames; ++i) {
        const auto t0 = Clock::now();
        ship->update();
        ours.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        scene.flushLifecycle();
    }

    // The plain frame on a copy of the same planet.
    MeshRef mesh = std::make_shared<Mesh>(*w.hole->workingMesh());
    std::vector<glm::vec3> vertices = mesh->vertices();
    std::vector<glm::vec4> colors = mesh->colors();
    std::vector<int32_t> patch;
    glm::vec3 p(0.0f, 0.6f, -3.0f);
    glm::vec3 last(100.0f);
    LineRenderer* line = w.plainParent->addComponent<LineRenderer>();
    line->setPositionCount(2);
    std::vector<double> plain;
    for (int i = 0; i < kFrames; ++i) {
        const auto t0 = Clock::now();
        const float a = glm::radians(-AllienShip::kTurnRate * kFrameDt);
        p = glm::vec3(p.x * std::cos(a) + p.z * std::sin(a), p.y,
                      -p.x * std::sin(a) + p.z * std::cos(a));
        const Ray ray(p, glm::vec3(-p.x, 0.0f, -p.z));
        const auto hit = PhysicsWorld::of(scene).raycast(ray);
        if (hit) {
            line->setPosition(0, p);
            line->setPosition(1, hit->point);
            const auto& t = mesh->triangles();
            VertexAdjacency::scanOneRing(t[static_cast<size_t>(hit->triangleIndex) * 3], t, patch);
            const glm::vec3 step =
                ray.direction * (AllienShip::kDmgScale * 4.0f * kFrameDt * 90.0f);
            for (int32_t v : patch) vertices[static_cast<size_t>(v)] += step;
            mesh->setVertices(vertices);
            mesh->setColors(colors);
            mesh->recalculateNormals();
            const glm::vec3 m(EffectsController::mapToTexture(hit->textureCoord, "high"), 0.0f);
            if (glm::distance(last, m) >= AllienShip::kMarkerSpacing) {
                for (Transform* child : w.plainParent->transform().children()) {
                    GameObject& c = child->gameObject();
                    if (c.name().find(w.marker->name) != std::string::npos) continue;
                    if (glm::distance(child->position(), m) < AllienShip::kRemovalRadius) {
                        scene.destroy(&c);
                    }
                }
                GameObject* made = scene.instantiate(*w.marker, m, glm::quat(1, 0, 0, 0));
                made->transform().setParent(&w.plainParent->transform(), true);
                last = m;
            }
        }
        plain.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        scene.flushLifecycle();
    }
    const double a = median(ours);
    const double b = median(plain);
    std::printf("ship 320k: ours %.1f us, plain %.1f us, ratio %.1f (%d ship hits)\n", a, b, b / a,
                ship->hittingFrames());
}

void morphFrames() {
    World w(test::makeUvSphere(60, 120));
    Scene& scene = w.engine.scene();
    GameObject* o = scene.createObject("Skull");
    o->transform().setPosition({0.0f, 0.2f, -3.0f});
    o->addComponent<MeshFilter>(AttackerMeshes::skull());
    auto* skull = o->addComponent<Skull>();
    skull->isMovingTowardsPlanet = false;
    skull->initialLaserDuration = 0.0f;
    skull->laserDuration = 1e6f;
    scene.flushLifecycle();
    std::vector<double> ours;
    for (int i = 0; i < kFrames; ++i) {
        const auto t0 = Clock::now();
        skull->update();
        ours.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    // Plain: both arrays read back as copies, interpolated, written, normals recomputed.
    MeshRef from = Skull::changeToSphere(*AttackerMeshes::skull());
    MeshRef to = Skull::copyMesh(*AttackerMeshes::skull());
    float move = 0.0f;
    std::vector<double> plain;
    for (int i = 0; i < kFrames; ++i) {
        const auto t0 = Clock::now();
        move += kFrameDt / 1000.0f;
        const float wgt = std::clamp(move, 0.0f, 1.0f);
        std::vector<glm::vec3> a = from->vertices();
        const std::vector<glm::vec3> b = to->vertices();
        for (size_t k = 0; k < b.size(); ++k) a[k] += (b[k] - a[k]) * wgt;
        from->setVertices(std::move(a));
        from->recalculateNormals();
        w.planet->getComponent<MeshFilter>()->setSharedMesh(from);
        plain.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    const double a = median(ours);
    const double b = median(plain);
    std::printf("skull morph (%zu vertices): ours %.1f us, plain %.1f us, ratio %.2f\n",
                AttackerMeshes::skull()->vertexCount(), a, b, b / a);
}

}  // namespace
}  // namespace orbiclast

int main() {
    orbiclast::shipFrames();
    orbiclast::morphFrames();
    return 0;
}
