#include "tools/EffectsController.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <glm/geometric.hpp>
#include <memory>
#include <vector>

#include "audio/SoundEffects.h"
#include "countries/CountryFinder.h"
#include "state/StrikeLog.h"
#include "deformation/MakeHole.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Collision.h"
#include "platform/Input.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/PhysicsWorld.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "state/GameInstance.h"
#include "tools/Bomb.h"
#include "tools/Missile.h"

namespace orbiclast {
namespace {

constexpr glm::vec3 kSpawnPlace{0.0f, -0.3f, -1.0f};
constexpr float kCraterScale = 0.04f;
constexpr float kMarkerClearRadius = 0.3f;
constexpr float kSmokeLift = 1.1f;
constexpr float kSmokeScale = 0.05f;

using ToolType = EffectsController::ToolType;

constexpr std::array<std::string_view, 10> kToolNames{
    "WATER",  "OXYGEN", "ROCKET",      "LASER", "ICE_LASER",
    "REPAIR", "BOMB",   "ALLIEN_SHIP", "SKULL", "WATER_LASER"};

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The missile of a contact. Its component may already be marked destroyed: a missile that
// touched something else earlier in the same physics step ended itself there, yet its launch
// data stay intact until the end of the frame, and this contact still reached the planet.
Missile* missileOf(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (auto* m = dynamic_cast<Missile*>(c.get())) return m;
    }
    return nullptr;
}

}  // namespace

EffectsController::EffectsController() : gameInstance(&GameInstance::getInstance()) {}

void EffectsController::start() {
    soundEffects = SoundEffects::Instance();
    if (GameObject* holeMaker = scene().findWithTag("hole_maker")) {
        makeHole = holeMaker->getComponent<MakeHole>();
        countryFinder = holeMaker->getComponent<CountryFinder>();
    }
}

void EffectsController::update() {
    const int touches = Input::touchCount();
    const bool touchBegan = touches > 0 && Input::getTouch(0).phase == TouchPhase::Began;
    Ray ray;
    RaycastHit hit;
    // The first touch also drives "Fire1": on the frame it begins, the touch check below is
    // the one that serves the press, so a tap is applied once.
    if (!touchBegan && Input::getButtonDown("Fire1") &&
        castFromCamera(Input::mousePosition(), ray, hit)) {
        const GameObject* target = hit.gameObject();
        if (target &&
            (contains(target->name(), "Planet") || contains(target->name(), "multiplier"))) {
            applyTool(ray, hit);
        }
    }
    if (touchBegan) {
        const glm::vec2 p = Input::getTouch(0).position;
        if (castFromCamera(glm::vec3(p, 0.0f), ray, hit)) applyTool(ray, hit);
    }
}

bool EffectsController::castFromCamera(const glm::vec3& screenPoint, Ray& ray, RaycastHit& hit) {
    const Camera* camera = Camera::main(scene());
    if (!camera) {
        warnOnce(warnedNoCamera_, "EffectsController: no main camera; presses are ignored");
        return false;
    }
    ray = camera->screenPointToRay(screenPoint);
    const auto found = PhysicsWorld::of(scene()).raycast(ray);
    if (!found) return false;
    hit = *found;
    return true;
}

void EffectsController::onTriggerEnter(Collider& other) {
    hitHappened(other.gameObject());
}

void EffectsController::onCollisionEnter(const Collision& collision) {
    if (GameObject* other = collision.gameObject()) hitHappened(*other);
}

void EffectsController::applyTool(const Ray& ray, const RaycastHit& hit) {
    StrikeLog::record(toolName(selectedTool), hit);
    switch (selectedTool) {
        case ToolType::ROCKET:
            hitRocket(ray, hit);
            break;
        case ToolType::LASER:
            hitLaser();
            break;
        case ToolType::ICE_LASER:
            hitIceLaser();
            break;
        case ToolType::REPAIR:
            hitRepair();
            break;
        case ToolType::BOMB:
            hitBomb(ray, hit);
            break;
        case ToolType::ALLIEN_SHIP:
            hitAllienShip(hit);
            break;
        case ToolType::SKULL:
            hitSkull(hit);
            break;
        case ToolType::WATER_LASER:
            hitWaterLaser();
            break;
        case ToolType::WATER:
        case ToolType::OXYGEN:
        default:
            break;
    }
}

Transform* EffectsController::planetGrandparent() const {
    const GameObject* parent = planetParent.get();
    if (!parent) return nullptr;
    const Transform* up = parent->transform().parent();
    return up ? up->parent() : nullptr;
}

GameObject* EffectsController::spawnUnderPlanetParent(const TemplateRef& tmpl,
                                                      const glm::vec3& position) {
    if (!tmpl) return nullptr;
    GameObject* parent = planetParent.get();
    if (!parent) {
        warnOnce(warnedNoPlanetParent_,
                 "EffectsController: planetParent is not set; tools "
                 "that spawn under it do nothing");
        return nullptr;
    }
    GameObject* object = scene().instantiate(*tmpl);
    object->transform().setPosition(position);
    object->transform().setParent(&parent->transform(), false);
    return object;
}

GameObject* EffectsController::hitRocket(const Ray& ray, const RaycastHit& hit) {
    GameObject* object = spawnUnderPlanetParent(missileTemplate, kSpawnPlace);
    if (!object) return nullptr;
    object->transform().setParent(planetGrandparent(), true);
    if (Missile* missile = object->getComponent<Missile>()) {
        missile->hitInfo = hit;
        missile->ray = ray;
        missile->setTargetLocation(hit.point);
        missile->startMove();
    }
    return object;
}

GameObject* EffectsController::hitBomb(const Ray& ray, const RaycastHit& hit) {
    const Camera* camera = Camera::main(scene());
    if (!camera) {
        warnOnce(warnedNoCamera_, "EffectsController: no main camera; presses are ignored");
        return nullptr;
    }
    const float s = camera->orthographicSize;
    GameObject* object = spawnUnderPlanetParent(bombTemplate, glm::vec3(-2.0f, -s, -1.0f));
    if (!object) return nullptr;
    object->transform().setParent(planetGrandparent(), true);
    if (Bomb* bomb = object->getComponent<Bomb>()) {
        bomb->hitInfo = hit;
        bomb->ray = ray;
        bomb->setTargetLocation(hit.point);
        bomb->startMove();
    }
    return object;
}

GameObject* EffectsController::hitLaser() {
    return spawnUnderPlanetParent(laserTemplate, kSpawnPlace);
}

GameObject* EffectsController::hitIceLaser() {
    return spawnUnderPlanetParent(iceLaserTemplate, kSpawnPlace);
}

GameObject* EffectsController::hitRepair() {
    return spawnUnderPlanetParent(repairTemplate, kSpawnPlace);
}

GameObject* EffectsController::hitWaterLaser() {
    return spawnUnderPlanetParent(waterLaserTemplate, kSpawnPlace);
}

namespace {

// Attackers start at the camera, under `grandparent`, facing the vertical axis at their own
// height.
GameObject* spawnAttacker(Scene& scene, const TemplateRef& tmpl, const Camera& camera,
                          Transform* grandparent) {
    GameObject* object = scene.instantiate(*tmpl);
    Transform& t = object->transform();
    t.setPosition(camera.transform().position());
    t.setParent(grandparent, true);
    t.lookAt(glm::vec3(0.0f, t.position().y, 0.0f));
    return object;
}

}  // namespace

GameObject* EffectsController::hitAllienShip(const RaycastHit& /*hit*/) {
    // The ship's flight to attackerDestination(hit.point) joins with its own component.
    const Camera* camera = Camera::main(scene());
    if (!allienShipTemplate || !camera || !planetParent) return nullptr;
    return spawnAttacker(scene(), allienShipTemplate, *camera, planetGrandparent());
}

GameObject* EffectsController::hitSkull(const RaycastHit& /*hit*/) {
    // The skull's flight to attackerDestination(hit.point) joins with its own component.
    const Camera* camera = Camera::main(scene());
    if (!skullTemplate || !camera || !planetParent) return nullptr;
    return spawnAttacker(scene(), skullTemplate, *camera, planetGrandparent());
}

glm::vec3 EffectsController::attackerDestination(const glm::vec3& hitPoint) {
    return {1.5f * hitPoint.x, hitPoint.y, 1.5f * hitPoint.z};
}

void EffectsController::hitHappened(GameObject& object) {
    if (!contains(object.name(), "missile")) return;
    const Missile* missile = missileOf(object);
    if (!missile) {
        warnOnce(warnedNoMissile_, "EffectsController: '" + object.name() +
                                       "' has no Missile component; its contact makes no crater");
        return;
    }
    ++missileImpacts_;
    // Copies: the missile's object is on its way out.
    const RaycastHit hit = missile->hitInfo;
    const glm::vec3 strikeDirection = missile->ray.direction;

    if (smokeTemplate) {
        GameObject* smoke = scene().instantiate(*smokeTemplate);
        Transform& t = smoke->transform();
        if (GameObject* parent = planetParent.get()) t.setParent(&parent->transform(), true);
        t.setPosition(kSmokeLift * hit.point);
        t.setLocalScale(t.localScale() * kSmokeScale);
    }

    const glm::vec2 m = mapToTexture(hit.textureCoord, gameInstance->quality);
    const glm::vec3 markerPoint(m.x, m.y, 0.0f);
    GameObject* markers = damageMarkerParent.get();
    if (markers) {
        // Destruction lands at the end of the frame; the child list stays as it is meanwhile.
        for (Transform* child : markers->transform().children()) {
            GameObject& marker = child->gameObject();
            if (marker.isDestroyed() || contains(marker.name(), "dmg_prefab_laser")) continue;
            if (glm::distance(child->position(), markerPoint) < kMarkerClearRadius) {
                scene().destroy(&marker);
            }
        }
    }

    if (MakeHole* hole = makeHole.get()) hole->reMesh(strikeDirection, hit, kCraterScale);

    if (damageMarkerTemplate && markers) {
        GameObject* marker = scene().instantiate(*damageMarkerTemplate, markerPoint,
                                                 glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        marker->setLayer(Layers::nameToLayer(deformationLayer));
        marker->transform().setParent(&markers->transform(), true);
    }

    if (CountryFinder* countries = countryFinder.get()) countries->createDmg(hit);
}

glm::vec2 EffectsController::mapToTexture(glm::vec2 coords, const std::string& quality) {
    const float u = coords.x;
    const float v = coords.y;
    if (quality == "high") {
        constexpr float kX = 4.56f / 0.97f;  // 4.7010307
        constexpr float kY = 4.4f / 0.97f;   // 4.5360823
        return {(u - 0.015f) * kX - 2.28f, (v - 0.015f) * kY - 2.2f};
    }
    return {u * 4.56f - 2.28f + 0.05f, v * 4.4f - 2.2f - 0.05f};
}

std::string EffectsController::toolName(ToolType tool) {
    const auto index = static_cast<std::int32_t>(tool);
    if (index >= 0 && index < static_cast<std::int32_t>(kToolNames.size())) {
        return std::string(kToolNames[static_cast<size_t>(index)]);
    }
    return std::to_string(index);
}

std::optional<ToolType> EffectsController::parseTool(std::string_view text) {
    for (size_t i = 0; i < kToolNames.size(); ++i) {
        if (equalsIgnoringCase(text, kToolNames[i])) return static_cast<ToolType>(i);
    }
    // A member's number in decimal; leading zeros are fine, anything longer names nothing.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    const long value = std::stol(std::string(text));
    if (value < 0 || value >= static_cast<long>(kToolNames.size())) return std::nullopt;
    return static_cast<ToolType>(value);
}

void EffectsController::selectTool(const std::string& toolType) {
    selectedTool = parseTool(toolType).value_or(ToolType::WATER);
    if (SoundEffects* sounds = soundEffects.get()) sounds->playSelectWeapon();
    Services::analytics().customEvent("Weapon Choosen " + toolName(selectedTool));
    if (selectedTool == ToolType::ALLIEN_SHIP) {
        if (CountryFinder* countries = countryFinder.get()) countries->toggleMap(false);
    }
}

void EffectsController::warnOnce(bool& warned, const std::string& message) {
    if (warned) return;
    warned = true;
    Log::warning(message);
}

}  // namespace orbiclast
