#include "tools/EffectsController.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <glm/geometric.hpp>
#include <memory>
#include <vector>

#include "audio/SoundEffects.h"
#include "countries/CountryFinder.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "platform/Assert.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Collision.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PhysicsWorld.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "state/GameInstance.h"
#include "state/StrikeLog.h"
#include "state/StrikeObserver.h"
#include "tools/AllienShip.h"
#include "tools/Bomb.h"
#include "tools/Missile.h"
#include "tools/Skull.h"

namespace orbiclast {
namespace {

constexpr glm::vec3 kSpawnPlace{0.0f, -0.3f, -1.0f};
constexpr float kCraterScale = 0.04f;
constexpr float kMarkerClearRadius = 0.3f;
constexpr float kSmokeLift = 1.1f;
constexpr float kSmokeScale = 0.05f;

using ToolType = EffectsController::ToolType;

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
    const auto index = static_cast<std::int32_t>(selectedTool);
    if (index < 0 || index >= static_cast<std::int32_t>(tools.size())) return;
    press(tools[static_cast<size_t>(index)].press, selectedTool, ray, hit);
}

GameObject* EffectsController::press(PressKind kind, ToolType tool, const Ray& ray,
                                     const RaycastHit& hit) {
    if (static_cast<size_t>(tool) >= tools.size()) return nullptr;
    switch (kind) {
        case PressKind::Missile:
            return launch(tool, ray, hit);
        case PressKind::Bomb:
            return dropBomb(tool, ray, hit);
        case PressKind::Beam:
            return spawnUnderPlanetParent(toolTemplate(tool), kSpawnPlace);
        case PressKind::AllienShip:
            return sendAttacker<AllienShip>(tool, hit);
        case PressKind::Skull:
            return sendAttacker<Skull>(tool, hit);
        case PressKind::Nothing:
            break;
    }
    return nullptr;
}

TemplateRef& EffectsController::toolTemplate(ToolType tool) {
    const auto index = static_cast<size_t>(tool);
    ORB_ASSERT(index < tools.size(), "toolTemplate: not a tool of the table");
    return tools[index].tmpl;
}

const TemplateRef& EffectsController::toolTemplate(ToolType tool) const {
    const auto index = static_cast<size_t>(tool);
    ORB_ASSERT(index < tools.size(), "toolTemplate: not a tool of the table");
    return tools[index].tmpl;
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

GameObject* EffectsController::launch(ToolType tool, const Ray& ray, const RaycastHit& hit) {
    GameObject* object = spawnUnderPlanetParent(toolTemplate(tool), kSpawnPlace);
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

GameObject* EffectsController::dropBomb(ToolType tool, const Ray& ray, const RaycastHit& hit) {
    const Camera* camera = Camera::main(scene());
    if (!camera) {
        warnOnce(warnedNoCamera_, "EffectsController: no main camera; presses are ignored");
        return nullptr;
    }
    const float s = camera->orthographicSize;
    GameObject* object = spawnUnderPlanetParent(toolTemplate(tool), glm::vec3(-2.0f, -s, -1.0f));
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

// Attackers start at the camera, under the planet's grandparent, facing the vertical axis at
// their own height.
template <class Attacker>
GameObject* EffectsController::sendAttacker(ToolType tool, const RaycastHit& hit) {
    const Camera* camera = Camera::main(scene());
    const TemplateRef& tmpl = toolTemplate(tool);
    if (!tmpl || !camera || !planetParent) return nullptr;
    GameObject* object = scene().instantiate(*tmpl);
    Transform& t = object->transform();
    t.setPosition(camera->transform().position());
    t.setParent(planetGrandparent(), true);
    t.lookAt(glm::vec3(0.0f, t.position().y, 0.0f));
    if (auto* attacker = object->getComponent<Attacker>()) {
        attacker->movingDestination = attackerDestination(hit.point);
    }
    return object;
}

GameObject* EffectsController::hitRocket(const Ray& ray, const RaycastHit& hit) {
    return press(PressKind::Missile, ToolType::ROCKET, ray, hit);
}

GameObject* EffectsController::hitBomb(const Ray& ray, const RaycastHit& hit) {
    return press(PressKind::Bomb, ToolType::BOMB, ray, hit);
}

GameObject* EffectsController::hitLaser() {
    return press(PressKind::Beam, ToolType::LASER, {}, {});
}

GameObject* EffectsController::hitIceLaser() {
    return press(PressKind::Beam, ToolType::ICE_LASER, {}, {});
}

GameObject* EffectsController::hitRepair() {
    return press(PressKind::Beam, ToolType::REPAIR, {}, {});
}

GameObject* EffectsController::hitWaterLaser() {
    return press(PressKind::Beam, ToolType::WATER_LASER, {}, {});
}

GameObject* EffectsController::hitAllienShip(const RaycastHit& hit) {
    return press(PressKind::AllienShip, ToolType::ALLIEN_SHIP, {}, hit);
}

GameObject* EffectsController::hitSkull(const RaycastHit& hit) {
    return press(PressKind::Skull, ToolType::SKULL, {}, hit);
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
    strikeActionBegin(toolNameView(ToolType::ROCKET));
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
    DamageMarkers* markers = nullptr;
    if (GameObject* parent = damageMarkerParent.get()) markers = DamageMarkers::of(*parent);
    // Destruction lands at the end of the frame; laser scorch marks stay.
    if (markers)
        markers->destroyWithin(markerPoint, kMarkerClearRadius, DamageMarkers::kLaserMarker);

    if (MakeHole* hole = makeHole.get()) hole->reMesh(strikeDirection, hit, kCraterScale);

    if (damageMarkerTemplate && markers) markers->create(*damageMarkerTemplate, markerPoint);

    if (CountryFinder* countries = countryFinder.get()) countries->createDmg(hit);
    strikeActionEnd();
}

glm::vec2 EffectsController::mapToTexture(glm::vec2 coords, const std::string& quality) {
    return DamageMarkers::mapToTexture(coords, quality);
}

std::string_view EffectsController::toolNameView(ToolType tool) const {
    const auto index = static_cast<std::int32_t>(tool);
    if (index < 0 || index >= static_cast<std::int32_t>(tools.size())) return {};
    return tools[static_cast<size_t>(index)].name;
}

std::string EffectsController::toolName(ToolType tool) const {
    const std::string_view name = toolNameView(tool);
    return name.empty() ? std::to_string(static_cast<std::int32_t>(tool)) : std::string(name);
}

std::optional<ToolType> EffectsController::parseTool(std::string_view text) const {
    for (size_t i = 0; i < tools.size(); ++i) {
        if (equalsIgnoringCase(text, tools[i].name)) return static_cast<ToolType>(i);
    }
    // A tool's number in decimal; leading zeros are fine, anything longer names nothing.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    const long value = std::stol(std::string(text));
    if (value < 0 || value >= static_cast<long>(tools.size())) return std::nullopt;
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
