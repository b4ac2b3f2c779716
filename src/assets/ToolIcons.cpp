/*
 * Turns a tool number into its name or its painted icon through gameTools(), checking the range
 * first because the vector's operator[] does not.
 */
#include "assets/ToolIcons.h"

#include "assets/SpriteCanvas.h"
#include "assets/ToolList.h"

namespace orbiclast {

const char* ToolIcons::toolName(int tool) {
    if (tool < 0 || tool >= kCount) return "";
    return gameTools()[static_cast<size_t>(tool)].name;
}

ImageData ToolIcons::make(int tool, int size) {
    if (tool < 0 || tool >= kCount || size < 1) return {};
    SpriteCanvas canvas(size, size);
    gameTools()[static_cast<size_t>(tool)].paintIcon(canvas);
    return canvas.take();
}

}  // namespace orbiclast
