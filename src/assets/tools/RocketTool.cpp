/*
 * Describes the rocket tool and builds the three kinds of object it leaves in the world: the
 * flying missile, the blast at its impact and the scorch on the ground. The tool entry hands out
 * the missile's builder, while the blast and the scorch are ToolKit functions for other code to
 * call. Meshes and materials are made before each builder lambda and captured by it, so the
 * objects it builds share them.
 */
#include <cmath>

#include "assets/GameAssets.h"
#include "assets/Shapes.h"
#include "assets/SpriteCanvas.h"
#include "assets/ToolList.h"
#include "assets/tools/ToolKit.h"
#include "deformation/DamageMarkers.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "tools/DissapearingObject.h"
#include "tools/Explosion.h"
#include "tools/Missile.h"

namespace orbiclast {
namespace {

constexpr ToolMarker kMarker{DamageMarkers::kRocketMarker, MarkerSprite::Scorch, 0.32f};

using namespace ToolKit;
using glm::vec2;
using glm::vec4;

// ROCKET: body, nose, fins and flame, pointing up-right
void paintIcon(SpriteCanvas& c) {
    const float a = 0.785f;
    const float k = 1.35f;  // drawn 35 % larger than the unit layout below
    // Both axis and side have length k, so offsets along them scale by themselves; plain radii and
    // box sizes must be multiplied by k. The nose tip at 0.36 along the axis lands near (0.84,
    // 0.84) and the flame's tip at -0.42 near (0.10, 0.10), both inside the unit square.
    const vec2 axis = vec2(std::cos(a), std::sin(a)) * k;
    const vec2 side = vec2(-axis.y, axis.x);
    const vec2 mid(0.5f, 0.5f);
    c.glow([=](vec2 p) { return sdf::circle(p, mid - axis * 0.3f, 0.05f * k); }, rgba(255, 160, 40),
           0.14f * k);
    c.fill(
        [=](vec2 p) {
            return sdf::triangle(p, mid - axis * 0.22f + side * 0.07f,
                                 mid - axis * 0.22f - side * 0.07f, mid - axis * 0.42f);
        },
        rgba(255, 200, 60));
    // The second triangle mirrors the first by flipping the sign of side. The fins are painted
    // before the body, which then covers their inner edges.
    auto fins = [=](vec2 p) {
        return sdf::unite(
            sdf::triangle(p, mid - axis * 0.05f + side * 0.1f, mid - axis * 0.22f + side * 0.2f,
                          mid - axis * 0.22f + side * 0.06f),
            sdf::triangle(p, mid - axis * 0.05f - side * 0.1f, mid - axis * 0.22f - side * 0.06f,
                          mid - axis * 0.22f - side * 0.2f));
    };
    c.fillOutlined(fins, rgba(210, 50, 40));
    // The box is longest along y, so it is turned by 45 - 90 = -45 degrees to bring that side onto
    // the axis.
    c.fillOutlined(
        [=](vec2 p) { return sdf::box(p, mid, vec2(0.09f, 0.24f) * k, a - 1.5708f, 0.06f * k); },
        rgba(235, 235, 240));
    c.fill(
        [=](vec2 p) {
            return sdf::triangle(p, mid + axis * 0.16f + side * 0.09f,
                                 mid + axis * 0.16f - side * 0.09f, mid + axis * 0.36f);
        },
        rgba(210, 50, 40));
    c.fillOutlined([=](vec2 p) { return sdf::circle(p, mid + axis * 0.04f, 0.045f * k); },
                   rgba(90, 180, 240), 0.015f);
}

TemplateRef buildTemplate(const GameAssets&) {
    const auto body = colour("Standard", {0.92f, 0.93f, 0.96f, 1.0f});
    const MeshRef mesh = Shapes::rocket(0.16f, 0.022f, 10);
    return makeTemplate("missile", [body, mesh](GameObject& root) {
        GameObject* model = root.scene().createObject("model", &root.transform());
        addMesh(*model, mesh, body);
        auto* collider = root.addComponent<SphereCollider>();
        collider->radius = 0.03f;
        collider->isTrigger = true;
        root.addComponent<Missile>();
        // A white-hot flame at the tail inside a longer orange glow, both left behind in the
        // world so they draw the flight's path.
        GameObject* trail = root.scene().createObject("trail", &root.transform());
        // The tail lies on the -z side, so the missile flies with +z forward.
        trail->transform().setLocalPosition({0, 0, -0.09f});
        auto* glow =
            burst(*trail, "Particles/Additive", {1.0f, 0.55f, 0.18f, 1.0f}, 0, 0.09f, 0.05f, 0.6f);
        // burst sets up a single shot, so with a count of 0 nothing would show without the loop
        // and the rate. 80 a second for 0.6 seconds keep about 48 glow particles alive.
        glow->main.loop = true;
        glow->emission.rateOverTime = 80.0f;
        auto* flame =
            burst(*trail, "Particles/Additive", {1.0f, 0.95f, 0.75f, 1.0f}, 0, 0.06f, 0.02f, 0.16f);
        flame->main.loop = true;
        flame->emission.rateOverTime = 90.0f;
        // Replaces the growth that burst sets, so the flame tapers off inside the glow.
        flame->sizeOverLifetime.end = 0.4f;
    });
}

}  // namespace

namespace ToolKit {

// Smoke of a missile impact. The controller shrinks it to 0.05 of its size, so it is built
// twenty times larger than it shows.
TemplateRef smoke(const GameAssets&) {
    const MeshRef ringMesh = Shapes::annulus(0.86f, 1.0f, 64);
    const auto ringMaterial = colour("Particles/Additive", {1.0f, 0.8f, 0.45f, 0.55f});
    return makeTemplate("smoke", [ringMesh, ringMaterial](GameObject& root) {
        // 20 times the controller's 0.05 gives 1, so the sizes of the children below read as the
        // final ones.
        root.transform().setLocalScale({20.0f, 20.0f, 20.0f});
        // The shockwave's reach spans at least a fifth of the screen's shorter side.
        auto* blast = root.addComponent<Explosion>();
        blast->reach = 0.4f;
        blast->screenShare = 0.2f;
        // Must outlast the slowest part: the smoke starts after 0.3 seconds and lives 2.2, so it
        // is gone at 2.5.
        root.addComponent<DissapearingObject>()->liveDurationSeconds = 3.0f;
        Scene& scene = root.scene();
        // A white-hot flash, the fireball, sparks thrown up and out, a shockwave over the
        // ground and smoke that rises off the surface and fades before the effect ends.
        GameObject* flash = scene.createObject("flash", &root.transform());
        burst(*flash, "Particles/Additive", {1.0f, 0.97f, 0.85f, 1.0f}, 1, 0.5f, 0.0f, 0.12f);
        GameObject* fire = scene.createObject("fire", &root.transform());
        burst(*fire, "Particles/Additive", {1.0f, 0.55f, 0.15f, 1.0f}, 24, 0.14f, 0.5f, 0.45f);
        GameObject* sparks = scene.createObject("sparks", &root.transform());
        ParticleSystem* s = burst(*sparks, "Particles/Additive", {1.0f, 0.75f, 0.35f, 1.0f}, 40,
                                  0.025f, 1.3f, 0.6f);
        s->shape.shape = ParticleSystem::Shape::Cone;
        s->shape.angle = 65.0f;
        // A range in place of the single speed given to burst, so the sparks spread out instead of
        // flying as one shell.
        s->main.startSpeed = {0.6f, 1.6f};
        shockwave(root, ringMesh, ringMaterial, {1.0f, 0.8f, 0.45f, 0.55f}, 0.05f, 0.4f);
        GameObject* smoke = scene.createObject("smoke", &root.transform());
        smokePuffs(*smoke, {0.24f, 0.23f, 0.22f, 0.4f}, 30, 0.22f, 0.25f, 2.2f, 50.0f, 0.3f);
    });
}

// Does the work of markerTemplate with two differences: the material uses the "Marker/Round"
// shader, and registered gets a final true. The same quad and material go to the builder and to
// the registration, so keep them the same objects.
TemplateRef rocketMarker(const GameAssets& assets) {
    auto scorch = colour("Marker/Round", glm::vec4(1.0f), assets.marker(kMarker.sprite));
    const MeshRef quad = Shapes::quad({kMarker.size, kMarker.size});
    return DamageMarkers::registered(
        makeTemplate(std::string(kMarker.name),
                     [scorch, quad](GameObject& root) { addMesh(root, quad, scorch); }),
        quad, scorch, true);
}

}  // namespace ToolKit

const GameTool& rocketTool() {
    static const GameTool tool{
        .type = EffectsController::ToolType::ROCKET,
        .name = "ROCKET",
        .label = "Rocket",
        .key = Key::Num3,
        .press = EffectsController::PressKind::Missile,
        .paintIcon = paintIcon,
        .makeTemplate = buildTemplate,
        .marker = kMarker,
    };
    return tool;
}

}  // namespace orbiclast
