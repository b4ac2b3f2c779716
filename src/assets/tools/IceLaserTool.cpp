/*
 * Describes the ice beam as one GameTool entry: an icon painter, a marker and a template builder.
 * The builder makes the frost marker first, then passes a look and a callback to beamTemplate,
 * which assembles the line and particles and calls back to put the IceLaser on the root.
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
#include "tools/IceLaser.h"

namespace orbiclast {
namespace {

// Read by both the marker template and the tool entry, so the two agree on name, sprite and size.
constexpr ToolMarker kMarker{DamageMarkers::kIceMarker, MarkerSprite::Ice, 0.12f};

using namespace ToolKit;
using glm::vec2;
using glm::vec4;

// ICE_LASER: a cyan beam and a snowflake
void paintIcon(SpriteCanvas& c) {
    drawBeam(c, rgba(80, 210, 250), rgba(240, 255, 255));
    snowflake(c, vec2(0.72f, 0.28f), 0.16f, rgba(220, 245, 255));
}

TemplateRef buildTemplate(const GameAssets& assets) {
    const TemplateRef marker = markerTemplate(assets, kMarker);
    // Fresh frost sparkles for a moment behind the beam.
    BeamLook look{{0.62f, 0.92f, 1.0f, 1.0f}, {0.92f, 0.98f, 1.0f, 1.0f}, 0.08f, 90.0f, 0.12f};
    look.trailColor = {0.85f, 0.95f, 1.0f, 0.9f};
    look.trailSize = 0.035f;
    // 70 sparkles a second, each living 0.8 seconds, keep about 56 alive at once.
    look.trailRate = 70.0f;
    look.trailSeconds = 0.8f;
    return beamTemplate("IceLaser", look, [marker](GameObject& root) {
        auto* beam = root.addComponent<IceLaser>();
        beam->markerTemplate = marker;
        return static_cast<Beam*>(beam);
    });
}

}  // namespace

const GameTool& iceLaserTool() {
    static const GameTool tool{
        .type = EffectsController::ToolType::ICE_LASER,
        .name = "ICE_LASER",
        .label = "Ice Laser",
        .key = Key::Num5,
        .press = EffectsController::PressKind::Beam,
        .paintIcon = paintIcon,
        .makeTemplate = buildTemplate,
        .marker = kMarker,
    };
    return tool;
}

}  // namespace orbiclast
