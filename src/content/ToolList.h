#pragma once

#include <array>

#include "platform/Template.h"
#include "tools/EffectsController.h"

namespace orbiclast {

class SpriteCanvas;
struct GameAssets;

// One tool as the game shows and builds it. The tool's name is its ToolType member name
// (EffectsController::toolName), which the tool bar passes to selectTool; what a press does is
// the controller's press for the type.
struct GameTool {
    EffectsController::ToolType type;
    const char* label;                 // the tool bar's text and the button's object name
    void (*paintIcon)(SpriteCanvas&);  // the tool bar icon on a unit canvas
    // The object a press spawns (a projectile, a beam, an attacker); null when it spawns none.
    TemplateRef (*makeTemplate)(const GameAssets&);
};

// Every tool, in ToolType order: the one list the tool controller's templates, the tool bar
// and the icon set are made from. Each tool's description, icon and template live in its own
// file in content/tools; a new tool is that file (beside its component in src/tools) and its
// line in the list.
const std::array<GameTool, EffectsController::kToolCount>& gameTools();

const GameTool& waterTool();
const GameTool& oxygenTool();
const GameTool& rocketTool();
const GameTool& laserTool();
const GameTool& iceLaserTool();
const GameTool& repairTool();
const GameTool& bombTool();
const GameTool& allienShipTool();
const GameTool& skullTool();
const GameTool& waterLaserTool();

}  // namespace orbiclast
