#pragma once

#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace orbiclast {

// A text label laid out inside its object's box. `fontSize` is in canvas units (it scales with
// the canvas); a null `font` uses Font::defaultFont().
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 24.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
    std::shared_ptr<Font> font;

    Text() { raycastTarget = false; }

    void buildMesh(const UiRect& screenRect, float scale, UiMesh& out) const override;
};

}  // namespace orbiclast
