#include "platform/ui/Text.h"

namespace orbiclast {

void Text::buildMesh(const UiRect& screenRect, float scale, UiMesh& out) const {
    if (text.empty()) return;
    const std::shared_ptr<Font> f = font ? font : Font::defaultFont();
    if (!f) return;
    const Font::Layout layout =
        f->layout(text, fontSize * scale, screenRect, alignment, wrap, lineSpacing);
    const glm::vec4 c = drawColor();
    for (const auto& q : layout.quads) out.addQuad(q.rect, q.uv, c, layout.texture);
}

}  // namespace orbiclast
