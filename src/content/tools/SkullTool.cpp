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

// SKULL
void paintIcon(SpriteCanvas& c) {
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
        const float x = 0.43f + 0.07f * static_cast<float>(i);
        c.fill([=](vec2 p) { return sdf::box(p, vec2(x, 0.24f), vec2(0.008f, 0.06f)); },
               rgba(60, 50, 50));
    }
}

TemplateRef buildTemplate(const GameAssets&) {
    return placeholder("Skull");
}

}  // namespace

const GameTool& skullTool() {
    static const GameTool tool{EffectsController::ToolType::SKULL, "Skull", paintIcon,
                               buildTemplate};
    return tool;
}

}  // namespace orbiclast
