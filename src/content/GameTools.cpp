#include "content/GameTools.h"

#include <cmath>
#include <functional>
#include <string_view>

#include "content/GameAssets.h"
#include "content/Shapes.h"
#include "content/ToolList.h"
#include "content/ToolTemplates.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/ImageData.h"
#include "platform/LineRenderer.h"
#include "platform/Material.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "tools/Bomb.h"
#include "tools/DamageMarkers.h"
#include "tools/DissapearingObject.h"
#include "tools/EffectsController.h"
#include "tools/Explosion.h"
#include "tools/IceLaser.h"
#include "tools/Laser.h"
#include "tools/Missile.h"
#include "tools/Repair.h"
#include "tools/WaterLaser.h"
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

// A damage marker: one quad mesh and one material for every instance of the template.
TemplateRef markerTemplate(const GameAssets& assets, std::string_view name, MarkerSprite sprite,
                           float size) {
    const MaterialRef material = colour("Sprites/Default", glm::vec4(1.0f), assets.marker(sprite));
    const MeshRef quad = Shapes::quad({size, size});
    return makeTemplate(std::string(name),
                        [material, quad](GameObject& root) { addMesh(root, quad, material); });
}

// Across the line's width: a bright core fading out to soft edges, so the additive line glows.
std::shared_ptr<Texture2D> beamGlowTexture() {
    static const std::shared_ptr<Texture2D> texture = [] {
        ImageData image(4, 32);
        for (int y = 0; y < image.height; ++y) {
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(image.height);
            const float d = std::abs(v - 0.5f) * 2.0f;
            const float glow = std::exp(-d * d * 6.0f) * 0.55f + std::exp(-d * d * 60.0f) * 0.45f;
            const float core = std::exp(-d * d * 80.0f);
            for (int x = 0; x < image.width; ++x) {
                image.setColor(x, y, glm::vec4(glm::vec3(0.7f + 0.3f * core), glow));
            }
        }
        auto t = std::make_shared<Texture2D>(image.width, image.height);
        t->setRawData(std::move(image.pixels));
        t->setWrapMode(TextureWrapMode::Clamp);
        t->apply();
        return t;
    }();
    return texture;
}

struct BeamLook {
    glm::vec4 color;     // the line, and the end effect's particles
    glm::vec4 hot;       // the end effect's bright centre
    float width;         // of the line where it leaves the spawn place
    float particleRate;  // end effect particles per second
    float particleSpeed;
};

// A held beam: a glowing line from the spawn place to the hit and a looping particle effect
// at the hit (`endVFX`). `addBeam` puts the beam component on the root.
TemplateRef beamTemplate(const std::string& name, const BeamLook& look,
                         std::function<Beam*(GameObject&)> addBeam) {
    const MaterialRef lineMaterial =
        colour("Particles/Additive", glm::vec4(1.0f), beamGlowTexture());
    return makeTemplate(name, [=](GameObject& root) {
        auto* line = root.addComponent<LineRenderer>();
        line->setSharedMaterial(lineMaterial);
        line->setPositionCount(2);
        line->setWidth(look.width, look.width * 0.6f);
        line->setColors(look.color, glm::mix(look.color, look.hot, 0.5f));
        GameObject* end = root.scene().createObject("endVFX", &root.transform());
        // Particles left where the beam touched: hot at first, fading into the beam's colour.
        auto* ps = burst(*end, "Particles/Additive", look.hot, 0, 0.045f, look.particleSpeed, 0.3f);
        ps->main.loop = true;
        ps->emission.rateOverTime = look.particleRate;
        ps->colorOverLifetime.color = Gradient{
            {{0.0f, look.hot}, {0.4f, look.color}, {1.0f, glm::vec4(glm::vec3(look.color), 0.0f)}}};
        ps->sizeOverLifetime.start = 1.2f;
        ps->sizeOverLifetime.end = 0.3f;
        addBeam(root)->endVFX = end;
    });
}

// The ship and the skull act on their own once their behaviour is in; until then the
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
    return makeTemplate(std::string(DamageMarkers::kRocketMarker),
                        [scorch, quad](GameObject& root) { addMesh(root, quad, scorch); });
}

TemplateRef laser(const GameAssets& assets) {
    const TemplateRef marker =
        markerTemplate(assets, DamageMarkers::kLaserMarker, MarkerSprite::LaserBurn, 0.22f);
    const BeamLook look{
        {1.0f, 0.16f, 0.1f, 1.0f}, {1.0f, 0.78f, 0.35f, 1.0f}, 0.09f, 120.0f, 0.35f};
    return beamTemplate("Laser", look, [marker](GameObject& root) {
        auto* beam = root.addComponent<Laser>();
        beam->markerTemplate = marker;
        return static_cast<Beam*>(beam);
    });
}

TemplateRef iceLaser(const GameAssets& assets) {
    const TemplateRef marker =
        markerTemplate(assets, DamageMarkers::kIceMarker, MarkerSprite::Ice, 0.12f);
    const BeamLook look{
        {0.62f, 0.92f, 1.0f, 1.0f}, {0.92f, 0.98f, 1.0f, 1.0f}, 0.08f, 90.0f, 0.12f};
    return beamTemplate("IceLaser", look, [marker](GameObject& root) {
        auto* beam = root.addComponent<IceLaser>();
        beam->markerTemplate = marker;
        return static_cast<Beam*>(beam);
    });
}

TemplateRef repair(const GameAssets&) {
    const BeamLook look{{0.25f, 1.0f, 0.4f, 1.0f}, {0.7f, 1.0f, 0.6f, 1.0f}, 0.08f, 70.0f, 0.1f};
    return beamTemplate("Repair", look, [](GameObject& root) {
        return static_cast<Beam*>(root.addComponent<Repair>());
    });
}

TemplateRef waterLaser(const GameAssets& assets) {
    const TemplateRef marker =
        markerTemplate(assets, DamageMarkers::kWaterMarker, MarkerSprite::Water, 0.12f);
    const BeamLook look{{0.15f, 0.45f, 1.0f, 1.0f}, {0.55f, 0.8f, 1.0f, 1.0f}, 0.09f, 110.0f, 0.3f};
    return beamTemplate("WaterLaser", look, [marker](GameObject& root) {
        auto* beam = root.addComponent<WaterLaser>();
        beam->markerTemplate = marker;
        return static_cast<Beam*>(beam);
    });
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
