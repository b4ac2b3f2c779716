#pragma once

#include <string_view>
#include <vector>

#include "assets/Sprites.h"
#include "platform/Input.h"
#include "platform/Template.h"
#include "tools/EffectsController.h"

namespace orbiclast {

class SpriteCanvas;
struct GameAssets;

// The damage marker a tool lays: its template's name (none may be contained in another kind's,
// see DamageMarkers), its sprite and its size in the marker plane.
struct ToolMarker {
    std::string_view name;  // empty: the tool lays none
    MarkerSprite sprite = MarkerSprite::Scorch;
    float size = 0.0f;
};

// One tool, everything the game needs of it: its descriptor lives in its own file in
// assets/tools (built from assets/tools/ToolKit.h), beside its component in src/tools.
struct GameTool {
    EffectsController::ToolType type;  // its number: its place in the list
    const char* name;                  // upper case: what selectTool, replays and the dump say
    const char* label;                 // the tool bar's text and the button's object name
    Key key;                           // selects it from the keyboard; Key::Unknown: none
    EffectsController::PressKind press;
    void (*paintIcon)(SpriteCanvas&);  // the tool bar icon on a unit canvas
    // The object a press spawns (a projectile, a beam, an attacker); null when it spawns none.
    TemplateRef (*makeTemplate)(const GameAssets&);
    ToolMarker marker = {};  // laid by the tool's object (the rocket's: by the controller's impact)
};

// Every tool, in tool bar order: the one list that the tool controller's table, the tool bar
// and its keys, the icons, replay names and the state dump are made from.
const std::vector<GameTool>& gameTools();

// The controller's table for the list, templates left empty (addGameTools makes them).
std::vector<EffectsController::ToolSlot> toolSlots();

}  // namespace orbiclast
