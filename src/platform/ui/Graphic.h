#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Texture.h"
#include "platform/ui/RectTransform.h"

namespace orbiclast {

// Screen-space triangles of the UI pass (six vertices per quad), in batches that share a
// texture, in drawing order. Built without GL, so layout and hit tests run headless.
struct UiVertex {
    glm::vec2 position;  // screen pixels, origin bottom left
    glm::vec2 uv;
    glm::vec4 color;
};
struct UiBatch {
    std::shared_ptr<Texture> texture;  // null: white
    uint32_t first = 0;
    uint32_t count = 0;
};
struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
    void addQuad(const UiRect& rect, const UiRect& uv, const glm::vec4& color,
                 const std::shared_ptr<Texture>& texture);
    // The same picture in fewer batches. Each quad is drawn in the first layer after every
    // earlier quad it overlaps; a layer's quads overlap none of each other, so within it they
    // go texture by texture (in order of first use), each texture's in their own order. A
    // button row of faces, icons and labels becomes a batch per texture a layer instead of
    // several per button. Every quad is tested against the ones before it, so meshes past
    // kMostGroupedQuads (a screen full of text) are returned as they are.
    static constexpr size_t kMostGroupedQuads = 1024;
    UiMesh grouped() const;
};

// A visible UI element on an object of a canvas tree. It fills its object's box (see
// RectTransform); `raycastTarget` elements take pointer presses (a press on one is consumed by
// the UI even when no button handles it, as panels block the game behind them).
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;

    // Multiplied into the colour by the button that targets this graphic.
    glm::vec4 tint{1.0f};
    glm::vec4 drawColor() const { return color * tint; }

    // Adds this element's quads for its box `screenRect` (pixels); `scale` is pixels per
    // canvas unit.
    virtual void buildMesh(const UiRect& screenRect, float scale, UiMesh& out) const = 0;
};

// A rectangle filled with a colour or a texture (`sprite`) tinted by the colour.
class Image : public Graphic {
public:
    std::shared_ptr<Texture> sprite;
    // Fits the texture inside the box keeping its proportions.
    bool preserveAspect = false;
    void buildMesh(const UiRect& screenRect, float scale, UiMesh& out) const override;
};

// A texture shown through a rectangle of its coordinates.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    UiRect uvRect{{0.0f, 0.0f}, {1.0f, 1.0f}};
    void buildMesh(const UiRect& screenRect, float scale, UiMesh& out) const override;
};

}  // namespace orbiclast
