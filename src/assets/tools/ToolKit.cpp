/*
 * Holds the building blocks that the tools share: particle, mesh and material helpers, ready-made
 * templates for beams and markers, and shapes for painting icons. burst is the base of the
 * particle effects: it sets up a one-shot fading puff, and callers then change fields on the
 * system it returns. The template functions make their shared meshes and materials first and
 * capture them in the builder. The icon shapes are distance functions over a unit square, painted
 * from back to front.
 */
#include "assets/tools/ToolKit.h"

#include <cmath>

#include "art/Palette.h"
#include "assets/GameAssets.h"
#include "assets/Shapes.h"
#include "assets/SpriteCanvas.h"
#include "deformation/DamageMarkers.h"
#include "platform/GameObject.h"
#include "platform/ImageData.h"
#include "platform/LineRenderer.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "tools/Beam.h"
#include "tools/DissapearingObject.h"
#include "tools/Explosion.h"

namespace orbiclast {
namespace {

// Across the line's width: a bright core fading out to soft edges, so the additive line glows.
std::shared_ptr<Texture2D> beamGlowTexture() {
    // Made on the first call and then shared by every beam's line material.
    static const std::shared_ptr<Texture2D> texture = [] {
        ImageData image(4, 32);
        for (int y = 0; y < image.height; ++y) {
            // Samples at texel centres, so the profile is symmetric: row 0 gives d = 0.97 and rows
            // 15 and 16 both give 0.03.
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(image.height);
            const float d = std::abs(v - 0.5f) * 2.0f;
            // A wide halo and a narrow core whose weights add up to 1 at the centre. At the outer
            // rows the alpha is about 0.002, so the line has no visible edge.
            const float glow = std::exp(-d * d * 6.0f) * 0.55f + std::exp(-d * d * 60.0f) * 0.45f;
            const float core = std::exp(-d * d * 80.0f);
            for (int x = 0; x < image.width; ++x) {
                image.setColor(x, y, glm::vec4(glm::vec3(0.7f + 0.3f * core), glow));
            }
        }
        auto t = std::make_shared<Texture2D>(image.width, image.height);
        t->setRawData(std::move(image.pixels));
        // Keeps sampling at one edge from wrapping round to the other.
        t->setWrapMode(TextureWrapMode::Clamp);
        t->apply();
        return t;
    }();
    return texture;
}

}  // namespace

namespace ToolKit {

using glm::vec2;
using glm::vec4;

void addMesh(GameObject& o, MeshRef mesh, MaterialRef material) {
    o.addComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
    o.addComponent<MeshRenderer>()->setSharedMaterial(std::move(material));
}

MaterialRef colour(const std::string& shader, glm::vec4 c, std::shared_ptr<Texture> texture) {
    auto m = std::make_shared<Material>(shader);
    m->setColor(c);
    // Without a texture the material keeps whatever main texture it was created with.
    if (texture) m->setMainTexture(std::move(texture));
    return m;
}

// Emits count particles at once from a small sphere and fades them out over their lifetime. For a
// steady stream, pass a count of 0, then set main.loop and emission.rateOverTime on the result.
// Each call makes a new material.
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
    // Particles stay where they were emitted when the object moves on. The missile's flame and the
    // beam's trail depend on this.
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

ParticleSystem* smokePuffs(GameObject& o, glm::vec4 color, int count, float size, float speed,
                           float lifetime, float angle, float delay) {
    ParticleSystem* ps = burst(o, "Particles/Alpha Blended", color, count, size, speed, lifetime);
    // The puffs are gone only after delay plus lifetime, so the object that carries them has to
    // live at least that long.
    ps->main.startDelay = delay;
    // A speed of 0.25 becomes a range from 0.125 to 0.375, so the puffs drift apart.
    ps->main.startSpeed = {0.5f * speed, 1.5f * speed};
    ps->shape.shape = ParticleSystem::Shape::Cone;
    ps->shape.angle = angle;
    // Puffs opaque from birth stacked up over the blast into a dark disc that hid the fire and
    // the fresh crater; these thicken and spread as they rise.
    const glm::vec4 clear(1.0f, 1.0f, 1.0f, 0.0f);
    // Replaces burst's fade, which starts opaque. A puff that lives 2.2 seconds is thickest after
    // 0.66.
    ps->colorOverLifetime.color = Gradient{{{0.0f, clear}, {0.3f, glm::vec4(1.0f)}, {1.0f, clear}}};
    return ps;
}

// Adds the ring as a child of root and returns its component, so a caller can still adjust it, as
// the bomb does with seconds.
Shockwave* shockwave(GameObject& root, const MeshRef& ring, const MaterialRef& material,
                     glm::vec4 color, float startScale, float endScale) {
    GameObject* o = root.scene().createObject("shockwave", &root.transform());
    o->transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});  // flat on the ground
    addMesh(*o, ring, material);
    auto* wave = o->addComponent<Shockwave>();
    wave->color = color;
    wave->startScale = startScale;
    wave->endScale = endScale;
    return wave;
}

// A damage marker: one quad mesh and one material for every instance of the template.
TemplateRef markerTemplate(const GameAssets& assets, const ToolMarker& marker) {
    const MaterialRef material =
        colour("Sprites/Default", glm::vec4(1.0f), assets.marker(marker.sprite));
    const MeshRef quad = Shapes::quad({marker.size, marker.size});
    // The builder and the registration get the very same quad and material; separate copies would
    // break the link between a marker object and what was registered for it.
    return DamageMarkers::registered(
        makeTemplate(std::string(marker.name),
                     [material, quad](GameObject& root) { addMesh(root, quad, material); }),
        quad, material);
}

// A held beam: a glowing line from the spawn place to the hit and a looping particle effect
// at the hit (`endVFX`). `addBeam` puts the beam component on the root.
TemplateRef beamTemplate(const std::string& name, const BeamLook& look,
                         std::function<Beam*(GameObject&)> addBeam) {
    const MaterialRef lineMaterial =
        colour("Particles/Additive", glm::vec4(1.0f), beamGlowTexture());
    // Captures the look by value, so the caller's local BeamLook may go out of scope.
    return makeTemplate(name, [=](GameObject& root) {
        auto* line = root.addComponent<LineRenderer>();
        line->setSharedMaterial(lineMaterial);
        line->setPositionCount(2);
        // Narrows to 60 percent at the far end: a width of 0.08 becomes 0.048.
        line->setWidth(look.width, look.width * 0.6f);
        line->setColors(look.color, glm::mix(look.color, look.hot, 0.5f));
        GameObject* end = root.scene().createObject("endVFX", &root.transform());
        // Particles left where the beam touched: hot at first, fading into the beam's colour.
        auto* ps = burst(*end, "Particles/Additive", look.hot, 0, 0.045f, look.particleSpeed, 0.3f);
        // burst turns looping off, and without it the stream would end after the 0.3 second
        // duration.
        ps->main.loop = true;
        ps->emission.rateOverTime = look.particleRate;
        ps->colorOverLifetime.color = Gradient{
            {{0.0f, look.hot}, {0.4f, look.color}, {1.0f, glm::vec4(glm::vec3(look.color), 0.0f)}}};
        ps->sizeOverLifetime.start = 1.2f;
        ps->sizeOverLifetime.end = 0.3f;
        if (look.trailRate > 0.0f) {
            // A child of the end object, so it follows the hit. Its particles have no speed and
            // live in world space, so they mark the path the beam has taken.
            GameObject* trail = root.scene().createObject("trail", &end->transform());
            auto* t = burst(*trail, "Particles/Additive", look.trailColor, 0, look.trailSize, 0.0f,
                            look.trailSeconds);
            t->main.loop = true;
            t->emission.rateOverTime = look.trailRate;
            t->shape.radius = look.trailSize * 0.3f;
            // Dims and fades in two steps. The laser's trail starts at alpha 0.8, has 0.48 after
            // 0.42 seconds and is gone at 1.2.
            t->colorOverLifetime.color = Gradient{
                {{0.0f, look.trailColor},
                 {0.35f, glm::vec4(glm::vec3(look.trailColor) * 0.7f, look.trailColor.w * 0.6f)},
                 {1.0f, glm::vec4(glm::vec3(look.trailColor) * 0.3f, 0.0f)}}};
            t->sizeOverLifetime.start = 1.0f;
            t->sizeOverLifetime.end = 0.7f;
        }
        // Runs last, when the line and the end object exist. The result is dereferenced at once,
        // so addBeam must not return null.
        addBeam(root)->endVFX = end;
    });
}

TemplateRef placeholder(const std::string& name) {
    // An object with nothing to draw, given a live duration of half a second.
    return makeTemplate(name, [](GameObject& root) {
        root.addComponent<DissapearingObject>()->liveDurationSeconds = 0.5f;
    });
}

vec4 rgba(int r, int g, int b, float a) {
    return vec4(Palette::rgb(r, g, b), a);
}

// A round drop with its tip 1.9 r above the centre. The triangle's lower corners lie 0.97 r from
// the centre, just inside the circle, so the sides run into it without a step. The 0.04 blend is
// fixed and doesn't scale with r.
float drop(vec2 p, vec2 c, float r) {
    return sdf::smoothUnite(
        sdf::circle(p, c, r),
        sdf::triangle(p, c + vec2(0.0f, r * 1.9f), c + vec2(-r * 0.86f, r * 0.45f),
                      c + vec2(r * 0.86f, r * 0.45f)),
        0.04f);
}

namespace {

float beamShape(vec2 p, float width) {
    return sdf::capsule(p, vec2(0.2f, 0.2f), vec2(0.86f, 0.86f), width);
}

}  // namespace

// Glow, body and core use the same capsule at different widths, so they stay concentric. The
// emitter is painted last to cover the beam's start, and its 0.785 radians match the beam's 45
// degree slope.
void drawBeam(SpriteCanvas& c, vec4 glowColor, vec4 core) {
    c.glow([](vec2 p) { return beamShape(p, 0.05f); }, glowColor, 0.12f);
    c.fillOutlined([](vec2 p) { return beamShape(p, 0.05f); }, glowColor);
    c.fill([](vec2 p) { return beamShape(p, 0.02f); }, core);
    // The emitter the beam leaves from.
    c.fillOutlined(
        [](vec2 p) { return sdf::box(p, vec2(0.2f, 0.2f), vec2(0.1f, 0.07f), 0.785f, 0.02f); },
        rgba(120, 126, 140));
}

void snowflake(SpriteCanvas& c, vec2 centre, float r, vec4 color) {
    auto arms = [=](vec2 p) {
        // Starts far outside any shape, so the first capsule replaces it in the union.
        float d = 1e9f;
        for (int i = 0; i < 3; ++i) {
            // Steps of 60 degrees. Each capsule runs through the centre and gives two opposite
            // arms, so three make six.
            const float a = static_cast<float>(i) * 1.0472f;
            const vec2 dir(std::cos(a), std::sin(a));
            d = sdf::unite(d, sdf::capsule(p, centre - dir * r, centre + dir * r, 0.025f));
        }
        return d;
    };
    c.fillOutlined(arms, color, 0.02f);
}

}  // namespace ToolKit
}  // namespace orbiclast
