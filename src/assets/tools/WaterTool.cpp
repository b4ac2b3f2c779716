#include <cmath>

#include "assets/GameAssets.h"
#include "assets/Shapes.h"
#include "assets/SpriteCanvas.h"
#include "assets/ToolList.h"
#include "assets/tools/ToolKit.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"

namespace orbiclast {
namespace {

using namespace ToolKit;
using glm::vec2;
using glm::vec4;

// WATER: a drop
void paintIcon(SpriteCanvas& c) {
    c.fillOutlined([](vec2 p) { return drop(p, vec2(0.5f, 0.38f), 0.26f); }, rgba(40, 130, 230));
    c.fill([](vec2 p) { return sdf::ellipse(p, vec2(0.41f, 0.38f), vec2(0.05f, 0.09f)); },
           rgba(220, 240, 255, 0.85f));
}

}  // namespace

const GameTool& waterTool() {
    static const GameTool tool{
        .type = EffectsController::ToolType::WATER,
        .name = "WATER",
        .label = "Water",
        .key = Key::Num1,
        .press = EffectsController::PressKind::Nothing,
        .paintIcon = paintIcon,
        .makeTemplate = nullptr,
    };
    return tool;
}

}  // namespace orbiclast
