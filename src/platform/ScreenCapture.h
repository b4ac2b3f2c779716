#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Texture.h"

namespace orbiclast {

// Reads the frame drawn so far. Call it from an end-of-frame routine (after the render step,
// before present), as the frame is complete only then. The window backend installs a reader
// that reads the GL back buffer; without one (headless runs) the capture is an opaque black
// image of the screen size, so code that shares screenshots runs unchanged in tests.
class ScreenCapture {
public:
    using Reader = std::function<std::shared_ptr<Texture2D>()>;
    static void setReader(Reader reader);
    static bool hasReader();

    // Opaque RGBA pixels of the drawn frame, row 0 at the bottom; never null.
    static std::shared_ptr<Texture2D> captureScreenshotAsTexture();
    // Captures and writes a PNG to `path` (creating its folder); false (logged) on failure.
    static bool captureScreenshot(const std::string& path);
    // Writes `texture` as PNG with Files::writeAtomically, so a reader never sees a
    // half-written image; false (logged) on failure.
    static bool writePng(const Texture2D& texture, const std::string& path);
};

}  // namespace orbiclast
