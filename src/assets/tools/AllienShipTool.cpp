/*
 * Defines the alien ship tool: its icon, the template of the object a press spawns, and the
 * GameTool entry that ties them together. The template's root carries the beam's line and the
 * AllienShip component, with the saucer and the end effect as children. The saucer's RimLights
 * swaps materials on its bulbs each frame, while the end effect is left unplayed and handed to
 * AllienShip. kMarker feeds both the template and the entry, so the two agree.
 */
#include <cmath>

#include "assets/AttackerMeshes.h"
#include "assets/GameAssets.h"
#include "assets/Shapes.h"
#include "assets/SpriteCanvas.h"
#include "assets/ToolList.h"
#include "assets/tools/ToolKit.h"
#include "deformation/DamageMarkers.h"
#include "platform/GameObject.h"
#include "platform/LineRenderer.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "tools/AllienShip.h"

namespace orbiclast {
namespace {

constexpr ToolMarker kMarker{DamageMarkers::kShipMarker, MarkerSprite::LaserBurn, 0.2f};

using namespace ToolKit;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// ALLIEN_SHIP: a saucer with a dome and lights
void paintIcon(SpriteCanvas& c) {
    // Painted before the hull, which then covers the dome's lower part: the dome spans 0.41 to
    // 0.71 in height, the hull 0.33 to 0.57.
    c.fillOutlined([](vec2 p) { return sdf::ellipse(p, vec2(0.5f, 0.56f), vec2(0.17f, 0.15f)); },
                   rgba(120, 240, 200, 0.9f));
    c.fillOutlined([](vec2 p) { return sdf::ellipse(p, vec2(0.5f, 0.45f), vec2(0.4f, 0.12f)); },
                   rgba(170, 176, 190));
    for (int i = 0; i < 5; ++i) {
        // Centres run from 0.24 to 0.76 in steps of 0.13, symmetric about the middle of the icon.
        const float x = 0.24f + 0.13f * static_cast<float>(i);
        c.glow([=](vec2 p) { return sdf::circle(p, vec2(x, 0.43f), 0.02f); }, rgba(255, 230, 90),
               0.05f);
        c.fill([=](vec2 p) { return sdf::circle(p, vec2(x, 0.43f), 0.022f); }, rgba(255, 240, 140));
    }
}

constexpr float kSaucerSize = 0.22f;
constexpr int kLightCount = 10;

// The rim lights run round the hull: each light is bright for a moment, one after the other.
class RimLights : public Component {
public:
    // The order in the list is the order of the chase. A light that has gone is skipped but keeps
    // its place, so the others' timing does not shift.
    std::vector<Ref<MeshRenderer>> lights;
    MaterialRef on;
    MaterialRef off;

    void update() override {
        const auto n = static_cast<int>(lights.size());
        if (n == 0) return;
        // Eight steps a second, so ten lights take 1.25 seconds a lap. At time 0.5 `lit` is 4.
        const int lit = static_cast<int>(Time::time() * 8.0f) % n;
        for (int i = 0; i < n; ++i) {
            MeshRenderer* light = lights[static_cast<size_t>(i)].get();
            if (!light) continue;
            // The light half a lap away shines too: with ten lights and `lit` 4, light 9 gives (9
            // + 5) % 10 = 4.
            const bool bright = i == lit || (i + n / 2) % n == lit;
            const MaterialRef& wanted = bright ? on : off;
            // Set only on a change, since most lights keep their material from one frame to the
            // next.
            if (light->sharedMaterial() != wanted) light->setSharedMaterial(wanted);
        }
    }
};

// The glow where the beam meets the planet: a steady green haze and sparks, started on arrival.
void addEndEffect(GameObject& end, vec4 green, vec4 hot) {
    ParticleSystem* haze = burst(end, "Particles/Additive", hot, 0, 0.06f, 0.05f, 0.4f);
    haze->main.loop = true;
    // Nothing shows until the system is played; buildTemplate passes this object to AllienShip as
    // endVFX for that.
    haze->main.playOnAwake = false;
    haze->emission.rateOverTime = 60.0f;
    // Fades by alpha while staying green, and shrinks at the same time, so particles do not vanish
    // abruptly.
    haze->colorOverLifetime.color =
        Gradient{{{0.0f, hot}, {0.5f, green}, {1.0f, vec4(vec3(green), 0.0f)}}};
    haze->sizeOverLifetime.start = 1.4f;
    haze->sizeOverLifetime.end = 0.4f;
    // A child of `end`, so the sparks move with the haze.
    GameObject* sparks = end.scene().createObject("sparks", &end.transform());
    ParticleSystem* flash = burst(*sparks, "Particles/Additive", hot, 24, 0.03f, 0.6f, 0.5f);
    flash->main.playOnAwake = false;
}

// Materials, meshes and the marker template are made once, before the builder. The builder
// captures them by value, so it does not depend on this function's locals or on `assets`.
TemplateRef buildTemplate(const GameAssets& assets) {
    const TemplateRef marker = markerTemplate(assets, kMarker);
    const MaterialRef hull = colour("Standard", rgba(150, 158, 172));
    hull->setFloat("_Glossiness", 0.7f);
    const MaterialRef dome = colour("Standard/Transparent", rgba(120, 240, 200, 0.55f));
    dome->setColor("_EmissionColor", vec4(0.1f, 0.35f, 0.25f, 1.0f));
    auto lightOn = colour("Unlit/Texture", rgba(255, 240, 140));
    auto lightOff = colour("Unlit/Texture", rgba(110, 90, 40));
    const MeshRef bulb = Shapes::sphere(0.035f, 8, 6);
    const MaterialRef lineMaterial =
        colour("Particles/Additive", vec4(1.0f), Texture2D::softDotTexture());
    const vec4 green(0.3f, 1.0f, 0.35f, 1.0f);
    const vec4 hot(0.85f, 1.0f, 0.8f, 1.0f);
    return makeTemplate("AllienShip", [=](GameObject& root) {
        auto* line = root.addComponent<LineRenderer>();
        line->setSharedMaterial(lineMaterial);
        // Two points, the beam's ends; their positions are not set here. Width and colour run from
        // the first to the second, ending halfway between green and hot at (0.575, 1, 0.575).
        line->setPositionCount(2);
        line->setWidth(0.05f, 0.03f);
        line->setColors(green, glm::mix(green, hot, 0.5f));
        Scene& scene = root.scene();
        GameObject* body = scene.createObject("saucer", &root.transform());
        // The scale sits on the saucer, so the dome and lights inherit it, while the beam and end
        // effect under the root do not. The light ring's radius of 0.44 becomes about 0.097 in the
        // root's units.
        body->transform().setLocalScale(vec3(kSaucerSize));
        addMesh(*body, AttackerMeshes::saucerHull(), hull);
        GameObject* top = scene.createObject("dome", &body->transform());
        addMesh(*top, AttackerMeshes::saucerDome(), dome);
        auto* rim = body->addComponent<RimLights>();
        rim->on = lightOn;
        rim->off = lightOff;
        for (int i = 0; i < kLightCount; ++i) {
            // Steps of 36 degrees round the hull, starting on the x axis.
            const float a = 6.2831853f * static_cast<float>(i) / kLightCount;
            GameObject* light = scene.createObject("light", &body->transform());
            light->transform().setLocalPosition(
                vec3(0.44f * std::cos(a), 0.0f, 0.44f * std::sin(a)));
            // Every bulb starts dark and RimLights lights it. The mesh is added first because the
            // next line looks up its renderer.
            addMesh(*light, bulb, lightOff);
            rim->lights.emplace_back(light->getComponent<MeshRenderer>());
        }
        GameObject* end = scene.createObject("endVFX", &root.transform());
        addEndEffect(*end, green, hot);
        auto* ship = root.addComponent<AllienShip>();
        ship->endVFX = end;
        ship->markerTemplate = marker;
    });
}

}  // namespace

// Built on the first call, then the same object is returned. The type has to match the line's
// place in the tool list, which gameTools() asserts, as it does that name and key are distinct.
const GameTool& allienShipTool() {
    static const GameTool tool{
        .type = EffectsController::ToolType::ALLIEN_SHIP,
        .name = "ALLIEN_SHIP",
        .label = "Alien Ship",
        .key = Key::Num8,
        .press = EffectsController::PressKind::AllienShip,
        .paintIcon = paintIcon,
        .makeTemplate = buildTemplate,
        .marker = kMarker,
    };
    return tool;
}

}  // namespace orbiclast
