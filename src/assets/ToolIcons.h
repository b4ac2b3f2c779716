#pragma once

#include <cstdint>

#include "assets/ToolList.h"
#include "platform/ImageData.h"

namespace orbiclast {

// Square RGBA icons for the tool bar, indexed by the tool's number, painted by the painter of
// that tool's entry in the tool list.
// Each shape has a dark rim so it reads on light and dark buttons alike.
class ToolIcons {
public:
    static inline const int kCount = static_cast<int>(gameTools().size());
    static constexpr uint32_t kVersion = 1;  // bumped when any icon's output changes

    // The tool's name ("ROCKET"), "" for an unknown number.
    static const char* toolName(int tool);
    // An empty image for an unknown number.
    static ImageData make(int tool, int size = 96);
};

}  // namespace orbiclast
