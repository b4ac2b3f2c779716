#pragma once

#include "platform/Template.h"

namespace orbiclast {

struct GameAssets;

// The templates of the tool list, one per tool that spawns something, and the effects and
// markers the controller places itself. Meshes and materials are made once per template and
// shared by every instance.
namespace ToolTemplates {
TemplateRef missile(const GameAssets& assets);
TemplateRef bomb(const GameAssets& assets);
TemplateRef laser(const GameAssets& assets);
TemplateRef iceLaser(const GameAssets& assets);
TemplateRef repair(const GameAssets& assets);
TemplateRef waterLaser(const GameAssets& assets);
TemplateRef allienShip(const GameAssets& assets);
TemplateRef skull(const GameAssets& assets);

TemplateRef smoke(const GameAssets& assets);
TemplateRef rocketMarker(const GameAssets& assets);
}  // namespace ToolTemplates

}  // namespace orbiclast
