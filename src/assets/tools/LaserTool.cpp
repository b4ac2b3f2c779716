/*
 * Describes the red beam as one GameTool entry. Its template builder makes the burn marker, fills
 * in the look and leaves the assembly to beamTemplate, whose callback adds the Laser and gives it
 * the marker.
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
#include "tools/Laser.h"

namespace orbiclast {
namespace {

constexpr ToolMarker kMarker{DamageMarkers::kLaserMarker, MarkerSprite::LaserBurn, 0.22f};

using namespace ToolKit;
using glm::vec2;
using glm::vec4;

// LASER: a red beam
void paintIcon(SpriteCanvas& c) {
    drawBeam(c, rgba(240, 40, 40), rgba(255, 230, 220));
}

TemplateRef buildTemplate(const GameAssets& assets) {
    const TemplateRef marker = markerTemplate(assets, kMarker);
    // The fresh burn glows orange behind the beam and cools to the dark track in a second.
    BeamLook look{{1.0f, 0.16f, 0.1f, 1.0f}, {1.0f, 0.78f, 0.35f, 1.0f}, 0.09f, 120.0f, 0.35f};
    look.trailColor = {1.0f, 0.45f, 0.12f, 0.8f};
    look.trailSize = 0.16f;
    // beamTemplate builds the trail only for a rate above zero. Here 60 a second for 1.2 seconds
    // keep about 72 glowing spots alive.
    look.trailRate = 60.0f;
    look.trailSeconds = 1.2f;
    return beamTemplate("Laser", look, [marker](GameObject& root) {
        auto* beam = root.addComponent<Laser>();
        beam->markerTemplate = marker;
        // beamTemplate sets endVFX through this pointer, so the callback must return the component
        // it has just added, never null.
        return static_cast<Beam*>(beam);
    });
}

}  // namespace

const GameTool& laserTool() {
    static const GameTool tool{
        .type = EffectsController::ToolType::LASER,
        .name = "LASER",
        .label = "Laser",
        .key = Key::Num4,
        .press = EffectsController::PressKind::Beam,
        .paintIcon = paintIcon,
        .makeTemplate = buildTemplate,
        .marker = kMarker,
    };
    return tool;
}

}  // namespace orbiclast
