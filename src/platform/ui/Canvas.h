#pragma once

#include <glm/vec2.hpp>

#include "platform/Component.h"

namespace orbiclast {

// The root of a UI tree drawn over the screen after all cameras. Canvas units map to screen
// pixels by `scaleFactor()`: with ScaleWithScreenSize the reference resolution is stretched to
// the screen, blending the width and height ratios by `matchWidthOrHeight` (0: width, 1:
// height) in log space, so a layout made for one resolution keeps its proportions on others.
// The canvas rectangle covers the whole screen with its pivot in the middle; canvases draw in
// increasing `sortingOrder` (then scene order), later ones on top and hit first.
class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;
    float constantScaleFactor = 1.0f;  // for ConstantPixelSize
    int sortingOrder = 0;
    // While an active modal root canvas exists, the topmost one owns the pointer and the
    // find-by-name lookups: nothing under it can be pressed or found (a full-screen dialog).
    bool modal = false;

    Canvas();

    float scaleFactor() const;
    // Canvas size in canvas units (the screen size divided by the scale factor).
    glm::vec2 size() const;

    // Canvases constructed so far in the process: a new one changes the UI's set of roots.
    static uint64_t constructed();
};

}  // namespace orbiclast
