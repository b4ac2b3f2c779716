#include <cmath>

#include "content/GameAssets.h"
#include "content/Shapes.h"
#include "content/SpriteCanvas.h"
#include "content/ToolList.h"
#include "content/tools/ToolKit.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "tools/Bomb.h"
#include "tools/DissapearingObject.h"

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

}  // namespace

const GameTool& bombTool() {
    static const GameTool tool{EffectsController::ToolType::BOMB, "Bomb", paintIcon, buildTemplate};
    return tool;
}

}  // namespace orbiclast
