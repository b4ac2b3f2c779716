#pragma once

#include <cstdint>

#include "platform/ImageData.h"

namespace orbiclast {

// Square RGBA icons for the tool bar, indexed by the tool's number (WATER 0, OXYGEN 1,
// ROCKET 2, LASER 3, ICE_LASER 4, REPAIR 5, BOMB 6, ALLIEN_SHIP 7, SKULL 8, WATER_LASER 9).
// Each shape has a dark rim so it reads on light and dark buttons alike.
class ToolIcons {
public:
    static constexpr int kCount = 10;
    static constexpr uint32_t kVersion = 1;  // bumped when any icon's output changes

    // The tool's member name ("ROCKET"), "" for an unknown number.
    static const char* toolName(int tool);
    // An empty image for an unknown number.
    static ImageData make(int tool, int size = 96);
};

}  // namespace orbiclast
