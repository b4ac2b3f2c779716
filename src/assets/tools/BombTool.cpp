#include <cmath>

#include "assets/GameAssets.h"
#include "assets/Shapes.h"
#include "assets/SpriteCanvas.h"
#include "assets/ToolList.h"
#include "assets/tools/ToolKit.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "tools/Bomb.h"
#include "tools/DissapearingObject.h"
#include "tools/Explosion.h"

namespace orbiclast {
namespace {

using namespace ToolKit;
using glm::vec2;
using glm::vec4;

// BOMB: a black ball, fuse and spark
void paintIcon(SpriteCanvas& c) {
    c.fillOutlined(
        [](vec2 p) { return sdf::capsule(p, vec2(0.62f, 0.62f), vec2(0.72f, 0.76f), 0.035f); },
        rgba(170, 140, 100));
    c.fillOutlined([](vec2 p) { return sdf::circle(p, vec2(0.44f, 0.42f), 0.28f); },
                   rgba(40, 40, 48), 0.03f, rgba(200, 200, 210, 0.9f));
    c.fill([](vec2 p) { return sdf::ellipse(p, vec2(0.35f, 0.52f), vec2(0.07f, 0.05f)); },
           rgba(160, 160, 180, 0.8f));
    c.glow([](vec2 p) { return sdf::circle(p, vec2(0.75f, 0.8f), 0.03f); }, rgba(255, 220, 80),
           0.12f);
    c.fill([](vec2 p) { return sdf::circle(p, vec2(0.75f, 0.8f), 0.035f); }, rgba(255, 250, 200));
}

TemplateRef buildTemplate(const GameAssets& assets) {
    const auto iron = colour("Standard", {0.12f, 0.12f, 0.14f, 1.0f});
    const auto soot = colour("Standard", {0.025f, 0.022f, 0.02f, 1.0f});
    // The bomb's arrival: a white flash in an orange glow, a shockwave over the ground, sparks,
    // a puff of smoke and a dull thud (the explosion's low thump, played quietly); no crater.
    const std::shared_ptr<const AudioClip> thud =
        assets.sounds.effects.size() > 12 ? assets.sounds.effects[12] : nullptr;
    const MeshRef ringMesh = Shapes::annulus(0.7f, 1.0f, 64);
    const auto ringMaterial = colour("Particles/Additive", {1.0f, 0.85f, 0.55f, 0.6f});
    TemplateRef arrival = makeTemplate("bomb_arrival", [=](GameObject& root) {
        // Bright enough to read on a phone: the flash and its shockwave span at least a
        // quarter of the screen's shorter side.
        auto* blast = root.addComponent<Explosion>();
        blast->playSound = false;
        blast->reach = 0.45f;
        blast->screenShare = 0.25f;
        Scene& scene = root.scene();
        burst(root, "Particles/Additive", {1.0f, 0.97f, 0.88f, 1.0f}, 1, 0.7f, 0.0f, 0.22f);
        GameObject* glow = scene.createObject("glow", &root.transform());
        ParticleSystem* g =
            burst(*glow, "Particles/Additive", {1.0f, 0.7f, 0.3f, 0.8f}, 6, 0.3f, 0.12f, 0.5f);
        g->sizeOverLifetime.end = 2.4f;
        GameObject* sparks = scene.createObject("sparks", &root.transform());
        ParticleSystem* s =
            burst(*sparks, "Particles/Additive", {1.0f, 0.85f, 0.45f, 1.0f}, 30, 0.04f, 1.0f, 0.5f);
        s->shape.shape = ParticleSystem::Shape::Cone;
        s->shape.angle = 70.0f;
        s->main.startSpeed = {0.5f, 1.3f};
        GameObject* smoke = scene.createObject("smoke", &root.transform());
        smokePuffs(*smoke, {0.24f, 0.23f, 0.22f, 0.45f}, 14, 0.14f, 0.16f, 1.4f, 50.0f, 0.2f);
        shockwave(root, ringMesh, ringMaterial, {1.0f, 0.72f, 0.4f, 0.75f}, 0.04f, 0.45f)->seconds =
            0.45f;
        auto* sound = root.addComponent<AudioSource>();
        sound->clip = thud;
        sound->volume = 0.3f;
        sound->playOnAwake = thud != nullptr;
        root.addComponent<DissapearingObject>()->liveDurationSeconds = 1.6f;
    });
    const MeshRef mesh = Shapes::sphere(0.05f, 16, 8);
    return makeTemplate("bomb", [iron, soot, arrival, mesh](GameObject& root) {
        addMesh(root, mesh, iron);
        // A lit fuse at the tail (+z faces away from the target), put out on arrival.
        GameObject* fuse = root.scene().createObject("fuse", &root.transform());
        fuse->transform().setLocalPosition({0.0f, 0.0f, 0.055f});
        ParticleSystem* sparks =
            burst(*fuse, "Particles/Additive", {1.0f, 0.75f, 0.25f, 1.0f}, 0, 0.03f, 0.08f, 0.2f);
        sparks->main.loop = true;
        sparks->main.duration = 1.0f;
        sparks->emission.rateOverTime = 45.0f;
        // Radius well above half of one physics step of flight (0.12 units at 6 units/s and
        // 50 steps/s), so no step can carry the bomb across the planet's surface unseen.
        auto* collider = root.addComponent<SphereCollider>();
        collider->radius = 0.08f;
        collider->isTrigger = true;
        auto* rigidbody = root.addComponent<Rigidbody>();
        rigidbody->mass = 1.0f;
        rigidbody->useGravity = false;
        auto* bomb = root.addComponent<Bomb>();
        bomb->arrivalEffect = arrival;
        bomb->spentMaterial = soot;
    });
}

}  // namespace

const GameTool& bombTool() {
    static const GameTool tool{
        .type = EffectsController::ToolType::BOMB,
        .name = "BOMB",
        .label = "Bomb",
        .key = Key::Num7,
        .press = EffectsController::PressKind::Bomb,
        .paintIcon = paintIcon,
        .makeTemplate = buildTemplate,
    };
    return tool;
}

}  // namespace orbiclast
