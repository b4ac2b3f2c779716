#pragma once

#include <string>

#include "platform/ImageData.h"

namespace orbiclast {

// The game's emblem: a lit planet with a glowing crater and the streak of the rocket that made
// it. One list of shapes feeds both the raster (window icon, title art, desktop icons at any
// size) and the SVG of the scalable desktop icon, so every form shows the same picture.
class AppIcon {
public:
    // The reverse-DNS id shared by the desktop file, the icons, the metadata and the window.
    static constexpr const char* kAppId = "org.orbiclast.Orbiclast";

    // A square RGBA picture, transparent around the planet; `size` is clamped to 1..4096.
    static ImageData render(int size);
    // The same picture as a standalone SVG document (512-unit view box).
    static std::string svg();
};

}  // namespace orbiclast
