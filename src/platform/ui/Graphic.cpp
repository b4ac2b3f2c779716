#include "platform/ui/Graphic.h"

#include <algorithm>
#include <glm/common.hpp>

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

UiMesh UiMesh::grouped() const {
    struct Quad {
        glm::vec2 min, max;
        uint32_t first;  // its first vertex
        int texture;     // index among the textures in order of first use
        int layer;
    };
    std::vector<Quad> quads;
    std::vector<const std::shared_ptr<Texture>*> textures;
    for (const UiBatch& b : batches) {
        int texture = 0;
        while (texture < static_cast<int>(textures.size()) &&
               *textures[static_cast<size_t>(texture)] != b.texture) {
            ++texture;
        }
        if (texture == static_cast<int>(textures.size())) textures.push_back(&b.texture);
        for (uint32_t v = b.first; v + 6 <= b.first + b.count; v += 6) {
            Quad q{vertices[v].position, vertices[v].position, v, texture, 0};
            for (uint32_t k = v + 1; k < v + 6; ++k) {
                q.min = glm::min(q.min, vertices[k].position);
                q.max = glm::max(q.max, vertices[k].position);
            }
            quads.push_back(q);
        }
    }
    if (quads.size() > kMostGroupedQuads || quads.size() * 6 != vertices.size()) return *this;
    for (size_t i = 0; i < quads.size(); ++i) {
        Quad& q = quads[i];
        for (size_t j = 0; j < i; ++j) {
            const Quad& o = quads[j];
            // Rectangles that only touch share no pixel.
            if (o.layer >= q.layer && o.min.x < q.max.x && q.min.x < o.max.x && o.min.y < q.max.y &&
                q.min.y < o.max.y) {
                q.layer = o.layer + 1;
            }
        }
    }
    std::stable_sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.texture < b.texture;
    });
    UiMesh out;
    out.vertices.reserve(vertices.size());
    for (const Quad& q : quads) {
        const std::shared_ptr<Texture>& texture = *textures[static_cast<size_t>(q.texture)];
        if (out.batches.empty() || out.batches.back().texture != texture) {
            out.batches.push_back(UiBatch{texture, static_cast<uint32_t>(out.vertices.size()), 0});
        }
        out.vertices.insert(out.vertices.end(), vertices.begin() + q.first,
                            vertices.begin() + q.first + 6);
        out.batches.back().count += 6;
    }
    return out;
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
