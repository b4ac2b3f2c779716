#include "content/GameTools.h"

#include "content/GameAssets.h"
#include "content/Shapes.h"
#include "content/ToolList.h"
#include "content/ToolTemplates.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "tools/Bomb.h"
#include "tools/DissapearingObject.h"
#include "tools/EffectsController.h"
#include "tools/Explosion.h"
#include "tools/Missile.h"
#include "tools/WeaponMultiplier.h"

namespace orbiclast {
namespace {

void addMesh(GameObject& o, MeshRef mesh, MaterialRef material) {
    o.addComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
    o.addComponent<MeshRenderer>()->setSharedMaterial(std::move(material));
}

MaterialRef colour(const std::string& shader, glm::vec4 c,
                   std::shared_ptr<Texture> texture = nullptr) {
    auto m = std::make_shared<Material>(shader);
    m->setColor(c);
    if (texture) m->setMainTexture(std::move(texture));
    return m;
}

ParticleSystem* burst(GameObject& o, const std::string& shader, glm::vec4 color, int count,
                      float size, float speed, float lifetime) {
    auto* ps = o.addComponent<ParticleSystem>();
    ps->setSharedMaterial(colour(shader, glm::vec4(1.0f), Texture2D::softDotTexture()));
    ps->main.loop = false;
    ps->main.duration = lifetime;
    ps->main.startColor = color;
    ps->main.startSize = size;
    ps->main.startSpeed = speed;
    ps->main.startLifetime = lifetime;
    ps->main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps->shape.shape = ParticleSystem::Shape::Sphere;
    ps->shape.radius = 0.02f;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, count}};
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color =
        Gradient::between(color, glm::vec4(color.x, color.y, color.z, 0.0f));
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.start = 0.6f;
    ps->sizeOverLifetime.end = 1.8f;
    return ps;
}

// Beams, the ship and the skull act on their own once their behaviour is in; until then the
// objects appear where the controller puts them and leave again.
TemplateRef placeholder(const std::string& name) {
    return makeTemplate(name, [](GameObject& root) {
        root.addComponent<DissapearingObject>()->liveDurationSeconds = 0.5f;
    });
}

}  // namespace

namespace ToolTemplates {

TemplateRef missile(const GameAssets&) {
    const auto body = colour("Standard", {0.92f, 0.93f, 0.96f, 1.0f});
    const MeshRef mesh = Shapes::rocket(0.16f, 0.022f, 10);
    return makeTemplate("missile", [body, mesh](GameObject& root) {
        GameObject* model = root.scene().createObject("model", &root.transform());
        addMesh(*model, mesh, body);
        auto* collider = root.addComponent<SphereCollider>();
        collider->radius = 0.03f;
        collider->isTrigger = true;
        root.addComponent<Missile>();
        GameObject* trail = root.scene().createObject("trail", &root.transform());
        trail->transform().setLocalPosition({0, 0, -0.09f});
        auto* ps =
            burst(*trail, "Particles/Additive", {1.0f, 0.6f, 0.2f, 0.9f}, 0, 0.05f, 0.05f, 0.35f);
        ps->main.loop = true;
        ps->emission.rateOverTime = 60.0f;
    });
}

TemplateRef bomb(const GameAssets& assets) {
    const auto iron = colour("Standard", {0.12f, 0.12f, 0.14f, 1.0f});
    // The bomb's arrival: a short flash and a dull thud (the explosion's low thump, played
    // quietly), no crater.
    const std::shared_ptr<const AudioClip> thud =
        assets.sounds.effects.size() > 12 ? assets.sounds.effects[12] : nullptr;
    TemplateRef arrival = makeTemplate("bomb_arrival", [thud](GameObject& root) {
        burst(root, "Particles/Additive", {1.0f, 0.85f, 0.5f, 1.0f}, 14, 0.12f, 0.35f, 0.35f);
        auto* sound = root.addComponent<AudioSource>();
        sound->clip = thud;
        sound->volume = 0.3f;
        sound->playOnAwake = thud != nullptr;
        root.addComponent<DissapearingObject>()->liveDurationSeconds = 1.0f;
    });
    const MeshRef mesh = Shapes::sphere(0.05f, 16, 8);
    return makeTemplate("bomb", [iron, arrival, mesh](GameObject& root) {
        addMesh(root, mesh, iron);
        auto* collider = root.addComponent<SphereCollider>();
        collider->radius = 0.05f;
        collider->isTrigger = true;
        auto* rigidbody = root.addComponent<Rigidbody>();
        rigidbody->mass = 1.0f;
        rigidbody->useGravity = false;
        root.addComponent<Bomb>()->arrivalEffect = arrival;
    });
}

// Smoke of a missile impact. The controller shrinks it to 0.05 of its size, so it is built
// twenty times larger than it shows.
TemplateRef smoke(const GameAssets&) {
    return makeTemplate("smoke", [](GameObject& root) {
        root.transform().setLocalScale({20.0f, 20.0f, 20.0f});
        root.addComponent<Explosion>();
        root.addComponent<DissapearingObject>()->liveDurationSeconds = 3.0f;
        GameObject* fire = root.scene().createObject("fire", &root.transform());
        burst(*fire, "Particles/Additive", {1.0f, 0.55f, 0.15f, 1.0f}, 24, 0.14f, 0.5f, 0.45f);
        GameObject* smoke = root.scene().createObject("smoke", &root.transform());
        burst(*smoke, "Particles/Alpha Blended", {0.25f, 0.24f, 0.23f, 0.8f}, 30, 0.22f, 0.22f,
              2.2f);
    });
}

TemplateRef rocketMarker(const GameAssets& assets) {
    auto scorch = colour("Sprites/Default", glm::vec4(1.0f), assets.marker(MarkerSprite::Scorch));
    const MeshRef quad = Shapes::quad({0.32f, 0.32f});
    return makeTemplate("dmg_prefab",
                        [scorch, quad](GameObject& root) { addMesh(root, quad, scorch); });
}

TemplateRef laser(const GameAssets&) {
    return placeholder("Laser");
}
TemplateRef iceLaser(const GameAssets&) {
    return placeholder("IceLaser");
}
TemplateRef repair(const GameAssets&) {
    return placeholder("Repair");
}
TemplateRef waterLaser(const GameAssets&) {
    return placeholder("WaterLaser");
}
TemplateRef allienShip(const GameAssets&) {
    return placeholder("AllienShip");
}
TemplateRef skull(const GameAssets&) {
    return placeholder("Skull");
}

}  // namespace ToolTemplates

EffectsController* addGameTools(Scene& scene, const GameAssets& assets, const GameToolRefs& refs) {
    (void)scene;
    auto* tools = refs.planet->addComponent<EffectsController>();
    tools->planetParent = refs.spawn;
    tools->damageMarkerParent = refs.markers;
    tools->smokeTemplate = ToolTemplates::smoke(assets);
    tools->damageMarkerTemplate = ToolTemplates::rocketMarker(assets);
    for (const GameTool& tool : gameTools()) {
        if (tool.makeTemplate) tools->toolTemplate(tool.type) = tool.makeTemplate(assets);
    }
    if (refs.satellite) refs.satellite->addComponent<WeaponMultiplier>();
    return tools;
}

}  // namespace orbiclast
