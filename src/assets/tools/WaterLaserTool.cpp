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
#include "tools/WaterLaser.h"

namespace orbiclast {
namespace {

constexpr ToolMarker kMarker{DamageMarkers::kWaterMarker, MarkerSprite::Water, 0.12f};

using namespace ToolKit;
using glm::vec2;
using glm::vec4;

// WATER_LASER: a blue beam with drops
void paintIcon(SpriteCanvas& c) {
    drawBeam(c, rgba(40, 120, 240), rgba(210, 235, 255));
    c.fillOutlined([](vec2 p) { return drop(p, vec2(0.72f, 0.24f), 0.09f); }, rgba(60, 150, 240),
                   0.02f);
    c.fillOutlined([](vec2 p) { return drop(p, vec2(0.3f, 0.68f), 0.07f); }, rgba(60, 150, 240),
                   0.02f);
}

TemplateRef buildTemplate(const GameAssets& assets) {
    const TemplateRef marker = markerTemplate(assets, kMarker);
    const BeamLook look{{0.15f, 0.45f, 1.0f, 1.0f}, {0.55f, 0.8f, 1.0f, 1.0f}, 0.09f, 110.0f, 0.3f};
    return beamTemplate("WaterLaser", look, [marker](GameObject& root) {
        auto* beam = root.addComponent<WaterLaser>();
        beam->markerTemplate = marker;
        return static_cast<Beam*>(beam);
    });
}

}  // namespace

const GameTool& waterLaserTool() {
    static const GameTool tool{
        .type = EffectsController::ToolType::WATER_LASER,
        .name = "WATER_LASER",
        .label = "Water Laser",
        .key = Key::Num0,
        .press = EffectsController::PressKind::Beam,
        .paintIcon = paintIcon,
        .makeTemplate = buildTemplate,
        .marker = kMarker,
    };
    return tool;
}

}  // namespace orbiclast
