/*
 * Describes the skull tool: an icon and a template for a small skull that fires a beam. The
 * builder puts the mesh, a two-point line and the Skull component on the root, and two particle
 * systems on one child at the beam's end. Neither system plays on awake; the Skull gets that child
 * as endVFX.
 */
#include <cmath>

#include "assets/AttackerMeshes.h"
#include "assets/GameAssets.h"
#include "assets/Shapes.h"
#include "assets/SpriteCanvas.h"
#include "assets/ToolList.h"
#include "assets/tools/ToolKit.h"
#include "platform/GameObject.h"
#include "platform/LineRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "tools/Skull.h"

namespace orbiclast {
namespace {

using namespace ToolKit;
using glm::vec2;
using glm::vec4;

// SKULL
void paintIcon(SpriteCanvas& c) {
    // Cranium and jaw are blended into one shape, so a single outline runs round both. The eyes,
    // nose and teeth are then painted over it.
    c.fillOutlined(
        [](vec2 p) {
            return sdf::smoothUnite(sdf::circle(p, vec2(0.5f, 0.57f), 0.3f),
                                    sdf::box(p, vec2(0.5f, 0.28f), vec2(0.17f, 0.12f), 0.0f, 0.05f),
                                    0.06f);
        },
        rgba(238, 234, 222));
    c.fill(
        [](vec2 p) {
            return sdf::unite(sdf::circle(p, vec2(0.39f, 0.55f), 0.08f),
                              sdf::circle(p, vec2(0.61f, 0.55f), 0.08f));
        },
        rgba(30, 24, 24));
    c.fill(
        [](vec2 p) {
            return sdf::triangle(p, vec2(0.5f, 0.46f), vec2(0.46f, 0.38f), vec2(0.54f, 0.38f));
        },
        rgba(30, 24, 24));
    for (int i = 0; i < 3; ++i) {
        // Gives 0.43, 0.50 and 0.57, three dark gaps centred on the jaw.
        const float x = 0.43f + 0.07f * static_cast<float>(i);
        c.fill([=](vec2 p) { return sdf::box(p, vec2(x, 0.24f), vec2(0.008f, 0.06f)); },
               rgba(60, 50, 50));
    }
}

TemplateRef buildTemplate(const GameAssets&) {
    const MaterialRef bone = colour("Standard", rgba(232, 226, 208));
    bone->setColor("_EmissionColor", vec4(0.05f, 0.01f, 0.01f, 1.0f));
    const MaterialRef lineMaterial =
        colour("Particles/Additive", vec4(1.0f), Texture2D::softDotTexture());
    const vec4 red(1.0f, 0.15f, 0.1f, 1.0f);
    const vec4 hot(1.0f, 0.75f, 0.5f, 1.0f);
    return makeTemplate("Skull", [=](GameObject& root) {
        // The end effect is a child of this root, so its local positions are scaled by 0.22 as
        // well.
        root.transform().setLocalScale(glm::vec3(0.22f));
        addMesh(root, AttackerMeshes::skull(), bone);
        auto* line = root.addComponent<LineRenderer>();
        line->setSharedMaterial(lineMaterial);
        line->setPositionCount(2);
        line->setWidth(0.1f, 0.07f);
        // The second colour is halfway between red and hot, (1.0, 0.45, 0.3), so the line gets
        // paler along its length.
        line->setColors(red, glm::mix(red, hot, 0.5f));
        GameObject* end = root.scene().createObject("endVFX", &root.transform());
        // A single shot of 30 sparks, while the spot below loops on the same object.
        ParticleSystem* glow = burst(*end, "Particles/Additive", hot, 30, 0.08f, 0.4f, 0.6f);
        glow->main.playOnAwake = false;
        // Where the beam lands, a red glow wider than the skull in front of it, so the beam
        // shows from the player's view for as long as it fires.
        ParticleSystem* spot = burst(*end, "Particles/Additive", red, 0, 0.9f, 0.05f, 0.5f);
        spot->main.playOnAwake = false;
        spot->main.loop = true;
        // With a lifetime of 0.5 seconds, about 8 glows overlap at a time, which hides the gaps
        // between single particles.
        spot->emission.rateOverTime = 16.0f;
        // Each glow starts and ends at zero alpha and peaks at 0.3 of its life, 0.15 seconds in,
        // so none pops in or out.
        spot->colorOverLifetime.color = Gradient{
            {{0.0f, vec4(glm::vec3(red), 0.0f)}, {0.3f, red}, {1.0f, vec4(glm::vec3(red), 0.0f)}}};
        spot->sizeOverLifetime.start = 0.8f;
        spot->sizeOverLifetime.end = 1.3f;
        auto* skull = root.addComponent<Skull>();
        skull->endVFX = end;
    });
}

}  // namespace

const GameTool& skullTool() {
    static const GameTool tool{
        .type = EffectsController::ToolType::SKULL,
        .name = "SKULL",
        .label = "Skull",
        .key = Key::Num9,
        .press = EffectsController::PressKind::Skull,
        .paintIcon = paintIcon,
        .makeTemplate = buildTemplate,
    };
    return tool;
}

}  // namespace orbiclast
