#include "platform/ui/Graphic.h"

#include <algorithm>

namespace orbiclast {

void UiMesh::addQuad(const UiRect& r, const UiRect& uv, const glm::vec4& color,
                     const std::shared_ptr<Texture>& texture) {
    if (r.width() <= 0.0f || r.height() <= 0.0f || color.w <= 0.0f) return;
    if (batches.empty() || batches.back().texture != texture) {
        batches.push_back(UiBatch{texture, static_cast<uint32_t>(vertices.size()), 0});
    }
    const UiVertex a{r.min, uv.min, color};
    const UiVertex b{{r.max.x, r.min.y}, {uv.max.x, uv.min.y}, color};
    const UiVertex c{r.max, uv.max, color};
    const UiVertex d{{r.min.x, r.max.y}, {uv.min.x, uv.max.y}, color};
    for (const UiVertex& v : {a, b, c, a, c, d}) vertices.push_back(v);
    batches.back().count += 6;
}

void Image::buildMesh(const UiRect& screenRect, float, UiMesh& out) const {
    UiRect r = screenRect;
    if (preserveAspect && sprite && sprite->height() > 0 && r.height() > 0.0f) {
        const float texAspect =
            static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
        const float boxAspect = r.width() / r.height();
        glm::vec2 size = r.size();
        if (texAspect > boxAspect) {
            size.y = size.x / texAspect;
        } else {
            size.x = size.y * texAspect;
        }
        const glm::vec2 c = r.center();
        r = UiRect{c - size * 0.5f, c + size * 0.5f};
    }
    out.addQuad(r, UiRect{{0, 0}, {1, 1}}, drawColor(), sprite);
}

void RawImage::buildMesh(const UiRect& screenRect, float, UiMesh& out) const {
    out.addQuad(screenRect, uvRect, drawColor(), texture);
}

}  // namespace orbiclast
