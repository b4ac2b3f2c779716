/*
 * Describes a tool that has an icon but neither a press action nor an object to spawn. The null
 * makeTemplate means that code walking the tools has to test it before calling.
 */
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

// OXYGEN: rising bubbles
void paintIcon(SpriteCanvas& c) {
    // Each entry is centre x, centre y and radius. The four layers go from back to front: the body
    // is translucent, so the dark disc beneath it shows through.
    for (const auto& bubble : std::array<std::array<float, 3>, 3>{
             {{0.38f, 0.36f, 0.22f}, {0.68f, 0.62f, 0.14f}, {0.5f, 0.82f, 0.09f}}}) {
        const float x = bubble[0];
        const float y = bubble[1];
        const float r = bubble[2];
        c.fill([=](vec2 p) { return sdf::circle(p, vec2(x, y), r + 0.03f); },
               rgba(10, 20, 30, 0.8f));
        c.fill([=](vec2 p) { return sdf::circle(p, vec2(x, y), r); }, rgba(170, 230, 250, 0.55f));
        c.fill([=](vec2 p) { return sdf::ring(p, vec2(x, y), r - 0.015f, 0.018f); },
               rgba(230, 250, 255));
        // The highlight sits up and to the left: for the first bubble at (0.292, 0.448) with
        // radius 0.044.
        c.fill([=](vec2 p) { return sdf::circle(p, vec2(x - r * 0.4f, y + r * 0.4f), r * 0.2f); },
               rgba(255, 255, 255, 0.9f));
    }
}

}  // namespace

const GameTool& oxygenTool() {
    static const GameTool tool{
        .type = EffectsController::ToolType::OXYGEN,
        .name = "OXYGEN",
        .label = "Oxygen",
        .key = Key::Num2,
        .press = EffectsController::PressKind::Nothing,
        .paintIcon = paintIcon,
        .makeTemplate = nullptr,
    };
    return tool;
}

}  // namespace orbiclast
