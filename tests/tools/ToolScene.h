#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "assets/ToolList.h"
#include "audio/SoundEffects.h"
#include "countries/CountryFinder.h"
#include "deformation/MakeHole.h"
#include "platform/Audio.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/PhysicsWorld.h"
#include "platform/RecordingAnalytics.h"
#include "platform/Rigidbody.h"
#include "platform/Services.h"
#include "platform/SimulatedAudioBackend.h"
#include "platform/SphereCollider.h"
#include "scenes/SoundObjects.h"
#include "state/GameInstance.h"
#include "support/ScriptedInput.h"
#include "support/TestScene.h"
#include "support/UvSphere.h"
#include "tools/Bomb.h"
#include "tools/DissapearingObject.h"
#include "tools/EffectsController.h"
#include "tools/Explosion.h"
#include "tools/Missile.h"

namespace orbiclast::test {

// Clip i of the test sound table lasts 0.1 + i / 100 s, so a sound tells its index.
inline std::shared_ptr<const AudioClip> toolTone(int index) {
    const auto frames = static_cast<size_t>((0.1 + index / 100.0) * 1000);
    return std::make_shared<AudioClip>("clip" + std::to_string(index), 1000, 1,
                                       std::vector<float>(frames, 0.1f));
}

// The game scene as far as the tools see it, with templates of their own making:
//   World
//     CameraPivot            (origin)  -> Main Camera at (0.27, 0, -4.5) looking at the origin
//     PlanetParent           (origin)  -> SPlanet: scale 2, tag "hole_maker", UV sphere,
//                                         MeshFilter, MeshCollider, MakeHole, CountryFinder,
//                                         EffectsController
//     DamagePrefabParent     (origin, layer "deformation")
//     Holder -> SpawnParent  (the controller's planetParent: turned and placed below the view)
// plus the sound objects on a simulated backend and a recording analytics sink.
class ToolScene : public ::testing::Test {
protected:
    ToolScene() {
        Services::setAnalytics(analytics);
        auto backend = std::make_unique<SimulatedAudioBackend>();
        sim = backend.get();
        Audio::setBackend(std::move(backend));
        SoundSet sounds;
        for (int i = 0; i < SoundEffects::kClipCount; ++i) sounds.effects.push_back(toolTone(i));
        sounds.laserHum = toolTone(40);
        addSoundObjects(scene(), sounds);

        world = scene().createObject("World");
        GameObject* pivot = scene().createObject("CameraPivot", &world->transform());
        GameObject* cam = scene().createObject("Main Camera", &pivot->transform());
        cam->setTag(Camera::kMainCameraTag);
        cam->transform().setLocalPosition({0.27f, 0.0f, -4.5f});
        cam->transform().lookAt(glm::vec3(0.0f));
        camera = cam->addComponent<Camera>();
        camera->orthographicSize = 1.5f;

        GameObject* planetHolder = scene().createObject("PlanetParent", &world->transform());
        planet = scene().createObject("SPlanet", &planetHolder->transform());
        planet->setTag("hole_maker");
        planet->transform().setLocalScale(glm::vec3(2.0f));
        base = makeUvSphere(24, 48);
        planet->addComponent<MeshFilter>(base);
        collider = planet->addComponent<MeshCollider>(base);
        hole = planet->addComponent<MakeHole>();
        hole->baseMesh = base;
        countries = planet->addComponent<CountryFinder>();
        controller = planet->addComponent<EffectsController>();

        markers = scene().createObject("DamagePrefabParent", &world->transform());
        markers->setTag("DamagePrefabParent");
        markers->setLayer(EffectsController::kDeformationLayer);

        GameObject* holder = scene().createObject("Holder", &world->transform());
        spawnParent = scene().createObject("SpawnParent", &holder->transform());
        spawnParent->transform().setPosition({0.2f, -1.2f, -2.2f});
        spawnParent->transform().setEulerAngles({0.0f, 20.0f, 0.0f});

        wireTemplates();
        ts.step();  // starts everything

        // One country over the whole globe, so every strike on Earth is charged to it.
        auto globe = std::make_shared<Country>();
        globe->name = "Globe";
        globe->population = 1000000;
        globe->polygons.emplace_back(std::vector<glm::vec2>{
            {-180.0f, -90.0f}, {180.0f, -90.0f}, {180.0f, 90.0f}, {-180.0f, 90.0f}});
        GameInstance::getInstance().countries = {globe};
    }

    // A second crater deformation on the planet's mesh, under the planet's parent, with no
    // collider and no tag: no ray meets it and no tool finds it, so a test can make on it the
    // strike it expects a tool to have made. Started.
    MakeHole* twinHole() {
        GameObject* twin = scene().createObject("Twin", planet->transform().parent());
        twin->transform().setLocalScale(glm::vec3(2.0f));
        twin->addComponent<MeshFilter>(base);
        auto* twinHole = twin->addComponent<MakeHole>();
        twinHole->baseMesh = base;
        ts.step();
        return twinHole;
    }
    // The largest distance between the vertices of `a` and `b` (same mesh).
    static float largestGap(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
        EXPECT_EQ(a.size(), b.size());
        float gap = 0.0f;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            gap = std::max(gap, glm::distance(a[i], b[i]));
        }
        return gap;
    }

    // Strikes charged to countries so far.
    int chargedHits() const {
        int total = 0;
        for (const auto& c : GameInstance::getInstance().countries) total += c->hit;
        return total;
    }

    ~ToolScene() override { Audio::setBackend(nullptr); }

    // The game's tools, with templates of the test's own making.
    void wireTemplates() {
        controller->tools = toolSlots();
        controller->planetParent = spawnParent;
        controller->damageMarkerParent = markers;
        controller->smokeTemplate = makeTemplate("smoke", [](GameObject& o) {
            o.addComponent<Explosion>();
            o.addComponent<DissapearingObject>()->liveDurationSeconds = 2.0f;
        });
        controller->damageMarkerTemplate = makeTemplate("dmg_prefab", [](GameObject&) {});
        controller->toolTemplate(EffectsController::ToolType::ROCKET) =
            makeTemplate("missile", [](GameObject& o) {
                o.addComponent<SphereCollider>(0.05f)->isTrigger = true;
                o.addComponent<Missile>();
            });
        controller->toolTemplate(EffectsController::ToolType::BOMB) =
            makeTemplate("Bomb", [this](GameObject& o) {
                o.addComponent<SphereCollider>(0.08f)->isTrigger = true;
                o.addComponent<Rigidbody>()->useGravity = false;
                o.addComponent<Bomb>()->arrivalEffect = arrival;
            });
        controller->toolTemplate(EffectsController::ToolType::LASER) =
            makeTemplate("laser", [](GameObject&) {});
        controller->toolTemplate(EffectsController::ToolType::ICE_LASER) =
            makeTemplate("ice_laser", [](GameObject&) {});
        controller->toolTemplate(EffectsController::ToolType::REPAIR) =
            makeTemplate("repair", [](GameObject&) {});
        controller->toolTemplate(EffectsController::ToolType::WATER_LASER) =
            makeTemplate("water_laser", [](GameObject&) {});
        controller->toolTemplate(EffectsController::ToolType::ALLIEN_SHIP) =
            makeTemplate("allien_ship", [](GameObject&) {});
        controller->toolTemplate(EffectsController::ToolType::SKULL) =
            makeTemplate("skull", [](GameObject&) {});
    }

    Scene& scene() { return ts.scene(); }

    // Where a world point shows on the screen (bottom-left pixels).
    glm::vec2 screenOf(const glm::vec3& point) const {
        const glm::vec3 s = camera->worldToScreenPoint(point);
        return {s.x, s.y};
    }
    // A point of the planet's surface facing the camera, in direction `d` from the centre.
    static glm::vec3 surface(const glm::vec3& d) { return glm::normalize(d) * 2.0f; }

    // The ray and hit the controller will see for a press at `screen`.
    bool expectedHit(glm::vec2 screen, Ray& ray, RaycastHit& hit) {
        ray = camera->screenPointToRay(glm::vec3(screen, 0.0f));
        const auto found = PhysicsWorld::of(scene()).raycast(ray);
        if (found) hit = *found;
        return found.has_value();
    }

    // A one-frame click of the mouse at `screen`: down in one frame, up in the next.
    void click(glm::vec2 screen) {
        input.press(screen);
        ts.step();
        input.release(screen);
        ts.step();
    }

    template <class T>
    size_t count() {
        return scene().findObjectsOfType<T>().size();
    }
    size_t objectsNamed(const std::string& part) {
        size_t n = 0;
        for (GameObject* root : scene().roots()) n += countNamed(*root, part);
        return n;
    }
    static size_t countNamed(GameObject& o, const std::string& part) {
        size_t n = !o.isDestroyed() && o.name().find(part) != std::string::npos ? 1 : 0;
        for (Transform* c : o.transform().children()) n += countNamed(c->gameObject(), part);
        return n;
    }

    AudioSourceId mainSource() const { return SoundEffects::Instance()->audioSource->sourceId(); }
    // How often clip `index` was started on the main sound source.
    size_t plays(int index) const {
        size_t n = 0;
        for (const auto& s : sim->sounds(mainSource())) {
            if (s.clip && s.clip->name() == "clip" + std::to_string(index)) ++n;
        }
        return n;
    }

    TestScene ts{0.02f};
    ScriptedInput input{ts.engine()};
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    SimulatedAudioBackend* sim = nullptr;
    TemplateRef arrival = makeTemplate("bomb_flash", [](GameObject&) {});
    GameObject* world = nullptr;
    Camera* camera = nullptr;
    GameObject* planet = nullptr;
    MeshRef base;
    MeshCollider* collider = nullptr;
    MakeHole* hole = nullptr;
    CountryFinder* countries = nullptr;
    EffectsController* controller = nullptr;
    GameObject* markers = nullptr;
    GameObject* spawnParent = nullptr;
};

}  // namespace orbiclast::test
