#pragma once

#include <cstdint>

#include "platform/ImageData.h"

namespace orbiclast {

class SpriteCanvas;

// The painters of the tool list's icons, one per tool, on a unit canvas (0..1 both ways).
namespace ToolIconPainters {
void water(SpriteCanvas& c);
void oxygen(SpriteCanvas& c);
void rocket(SpriteCanvas& c);
void laser(SpriteCanvas& c);
void iceLaser(SpriteCanvas& c);
void repair(SpriteCanvas& c);
void bomb(SpriteCanvas& c);
void allienShip(SpriteCanvas& c);
void skull(SpriteCanvas& c);
void waterLaser(SpriteCanvas& c);
}  // namespace ToolIconPainters

// Square RGBA icons for the tool bar, indexed by the tool's number, painted by the painter
// the tool list names for that tool.
// Each shape has a dark rim so it reads on light and dark buttons alike.
class ToolIcons {
public:
    static constexpr int kCount = 10;        // the tool list's length
    static constexpr uint32_t kVersion = 1;  // bumped when any icon's output changes

    // The tool's member name ("ROCKET"), "" for an unknown number.
    static const char* toolName(int tool);
    // An empty image for an unknown number.
    static ImageData make(int tool, int size = 96);
};

}  // namespace orbiclast
