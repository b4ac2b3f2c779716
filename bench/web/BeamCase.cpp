// The held laser's frame on a 320k-triangle planet (bench_beam's "beam laser 320k/0" case: ray
// cast, crater step, marker placement and line update of the real beam component) as one
// program built twice, natively and to WebAssembly, so bench/web/bench.js can set the browser's
// cost against the desktop's. Prints "beam laser 320k: U us per frame (...)".
//   beam_case [frames]   (timed, after as many untimed frames: WebAssembly engines compile
//                         their optimised code while the first frames run)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/LineRenderer.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/Screen.h"
#include "state/GameInstance.h"
#include "support/UvSphere.h"
#include "tools/EffectsController.h"
#include "tools/Laser.h"

using namespace orbiclast;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kFrameDt = 1.0f / 60.0f;
constexpr int kFramesBeforeReset = 1500;  // the crater put back (untimed), as bench_beam does

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6000;
    GameInstance::getInstance().quality = "high";
    Engine engine;
    InputState input;
    input.setScreenSize(kWidth, kHeight);
    Screen::setSize(kWidth, kHeight);
    Input::setCurrent(&input);
    Scene& scene = engine.scene();

    GameObject* cam = scene.createObject("Main Camera");
    cam->setTag(Camera::kMainCameraTag);
    cam->transform().setPosition({0.27f, 0.0f, -4.5f});
    cam->addComponent<Camera>();
    const MeshRef base = test::makeUvSphere(283, 566);
    GameObject* parent = scene.createObject("PlanetParent");
    GameObject* planet = scene.createObject("SPlanet", &parent->transform());
    planet->setTag("hole_maker");
    planet->transform().setLocalScale(glm::vec3(2.0f));
    planet->addComponent<MeshFilter>(base);
    planet->addComponent<MeshCollider>(base);
    auto* hole = planet->addComponent<MakeHole>();
    hole->baseMesh = base;
    GameObject* markers = scene.createObject("DamagePrefabParent");
    markers->setTag("DamagePrefabParent");
    markers->setLayer(EffectsController::kDeformationLayer);
    DamageMarkers::of(*markers);

    GameObject* beamObject = scene.createObject("Laser");
    beamObject->transform().setPosition({0.27f, -0.45f, -3.5f});
    beamObject->addComponent<LineRenderer>()->setPositionCount(2);
    GameObject* end = scene.createObject("endVFX", &beamObject->transform());
    auto* laser = beamObject->addComponent<Laser>();
    laser->endVFX = end;
    laser->markerTemplate =
        makeTemplate(std::string(DamageMarkers::kLaserMarker), [](GameObject&) {});
    engine.frame(kFrameDt);

    // A finger tracing slow loops over the planet's face, held down throughout.
    std::vector<glm::vec2> path;
    for (int k = 0; k < 4096; ++k) {
        const float a = static_cast<float>(k) * 0.006f;
        path.emplace_back(kWidth * 0.5f + 170.0f * std::sin(a * 3.0f),
                          kHeight * 0.5f + 170.0f * std::sin(a * 2.0f));
    }
    input.beginFrame();
    input.mouseButtonDown(0, path[0].x, path[0].y);

    using Clock = std::chrono::steady_clock;
    double total = 0.0;
    int sinceReset = 0;
    for (int frame = 1; frame <= 2 * frames; ++frame) {
        if (++sinceReset >= kFramesBeforeReset) {
            hole->resetMesh();
            laser->lastPosition = Beam::kNoMarkerYet;
            sinceReset = 0;
        }
        const glm::vec2 p = path[static_cast<size_t>(frame) % path.size()];
        input.beginFrame();
        input.mouseMove(p.x, p.y);
        const auto t0 = Clock::now();
        laser->update();
        if (frame > frames) total += std::chrono::duration<double>(Clock::now() - t0).count();
        scene.flushLifecycle();
    }
    // Markers laid show that the beam hit the planet all along.
    std::printf("beam laser 320k: %.2f us per frame (%d markers laid since the last reset)\n",
                total / frames * 1e6, markers->transform().childCount());
    Input::setCurrent(nullptr);
    return 0;
}
