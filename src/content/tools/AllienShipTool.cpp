#include <cmath>

#include "content/GameAssets.h"
#include "content/Shapes.h"
#include "content/SpriteCanvas.h"
#include "content/ToolList.h"
#include "content/tools/ToolKit.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"

namespace orbiclast {
namespace {

using namespace ToolKit;
using glm::vec2;
using glm::vec4;

// ALLIEN_SHIP: a saucer with a dome and lights
void paintIcon(SpriteCanvas& c) {
    c.fillOutlined([](vec2 p) { return sdf::ellipse(p, vec2(0.5f, 0.56f), vec2(0.17f, 0.15f)); },
                   rgba(120, 240, 200, 0.9f));
    c.fillOutlined([](vec2 p) { return sdf::ellipse(p, vec2(0.5f, 0.45f), vec2(0.4f, 0.12f)); },
                   rgba(170, 176, 190));
    for (int i = 0; i < 5; ++i) {
        const float x = 0.24f + 0.13f * static_cast<float>(i);
        c.glow([=](vec2 p) { return sdf::circle(p, vec2(x, 0.43f), 0.02f); }, rgba(255, 230, 90),
               0.05f);
        c.fill([=](vec2 p) { return sdf::circle(p, vec2(x, 0.43f), 0.022f); }, rgba(255, 240, 140));
    }
}

TemplateRef buildTemplate(const GameAssets&) {
    return placeholder("AllienShip");
}

}  // namespace

const GameTool& allienShipTool() {
    static const GameTool tool{EffectsController::ToolType::ALLIEN_SHIP, "Alien Ship", paintIcon,
                               buildTemplate};
    return tool;
}

}  // namespace orbiclast
