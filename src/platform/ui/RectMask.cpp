#include "platform/ui/RectMask.h"

#include <glm/common.hpp>

#include "platform/ui/Graphic.h"

namespace orbiclast {

UiRect intersect(const UiRect& a, const UiRect& b) {
    const UiRect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    if (r.max.x <= r.min.x || r.max.y <= r.min.y) return UiRect{a.min, a.min};
    return r;
}

bool overlaps(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

void clipQuads(UiMesh& mesh, size_t first, const UiRect& clip) {
    // Quads are six vertices (see UiMesh::addQuad): the first is the low corner, the third the
    // high one, and the texture coordinates run linearly between them.
    for (size_t v = first; v + 6 <= mesh.vertices.size(); v += 6) {
        const UiVertex lo = mesh.vertices[v];
        const UiVertex hi = mesh.vertices[v + 2];
        const UiRect box{lo.position, hi.position};
        if (box.min.x >= clip.min.x && box.min.y >= clip.min.y && box.max.x <= clip.max.x &&
            box.max.y <= clip.max.y) {
            continue;
        }
        const UiRect cut = intersect(box, clip);
        const glm::vec2 span = glm::max(box.size(), glm::vec2(1e-6f));
        auto uvAt = [&](glm::vec2 p) { return lo.uv + (hi.uv - lo.uv) * (p - box.min) / span; };
        for (size_t k = v; k < v + 6; ++k) {
            UiVertex& vertex = mesh.vertices[k];
            const glm::vec2 p = glm::clamp(vertex.position, cut.min, cut.max);
            vertex.uv = uvAt(p);
            vertex.position = p;
        }
    }
}

}  // namespace orbiclast
