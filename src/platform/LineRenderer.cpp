#include "platform/LineRenderer.h"

#include <glm/geometric.hpp>

#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace orbiclast {

void LineRenderer::setPositionCount(int count) {
    if (count < 0) count = 0;
    const glm::vec3 fill = positions_.empty() ? glm::vec3(0.0f) : positions_.back();
    positions_.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::setPosition(int index, const glm::vec3& position) {
    if (index < 0 || index >= positionCount()) return;
    positions_[static_cast<size_t>(index)] = position;
}

glm::vec3 LineRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) return glm::vec3(0.0f);
    return positions_[static_cast<size_t>(index)];
}

std::vector<glm::vec3> LineRenderer::worldPositions() const {
    std::vector<glm::vec3> out = positions_;
    if (loop && out.size() > 2) out.push_back(out.front());
    if (!useWorldSpace) {
        const glm::mat4 m = transform().localToWorldMatrix();
        for (auto& p : out) p = glm::vec3(m * glm::vec4(p, 1.0f));
    }
    return out;
}

Bounds LineRenderer::worldBounds() const {
    const auto pts = worldPositions();
    if (pts.empty()) return Renderer::worldBounds();
    Bounds b{pts[0], pts[0]};
    for (const auto& p : pts) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

LineRenderer::Geometry LineRenderer::buildGeometry(const glm::vec3& eye,
                                                   const glm::vec3& viewDirection,
                                                   bool orthographic) const {
    Geometry g;
    const auto pts = worldPositions();
    const size_t n = pts.size();
    if (n < 2) return g;

    std::vector<glm::vec3> left(n), right(n);
    std::vector<float> along(n, 0.0f);
    float total = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        total += glm::length(pts[i] - pts[i - 1]);
        along[i] = total;
    }
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 prev = pts[i > 0 ? i - 1 : i];
        const glm::vec3 next = pts[i + 1 < n ? i + 1 : i];
        glm::vec3 tangent = next - prev;
        if (glm::dot(tangent, tangent) < 1e-20f) tangent = glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 toEye = orthographic ? -viewDirection : eye - pts[i];
        glm::vec3 side = glm::cross(tangent, toEye);
        if (glm::dot(side, side) < 1e-20f) side = glm::cross(tangent, glm::vec3(0.0f, 1.0f, 0.0f));
        if (glm::dot(side, side) < 1e-20f) side = glm::vec3(1.0f, 0.0f, 0.0f);
        const float t =
            total > 0.0f ? along[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
        const float half = 0.5f * widthMultiplier * (startWidth + (endWidth - startWidth) * t);
        side = glm::normalize(side) * half;
        left[i] = pts[i] + side;
        right[i] = pts[i] - side;
    }
    auto colorAt = [&](size_t i) {
        const float t = total > 0.0f ? along[i] / total : 0.0f;
        return startColor + (endColor - startColor) * t;
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        const float u0 = total > 0.0f ? along[i] / total : 0.0f;
        const float u1 = total > 0.0f ? along[i + 1] / total : 1.0f;
        const glm::vec3 quad[6] = {left[i],     right[i], left[i + 1],
                                   left[i + 1], right[i], right[i + 1]};
        const size_t idx[6] = {i, i, i + 1, i + 1, i, i + 1};
        const glm::vec2 uvs[6] = {{u0, 1}, {u0, 0}, {u1, 1}, {u1, 1}, {u0, 0}, {u1, 0}};
        for (int k = 0; k < 6; ++k) {
            g.positions.push_back(quad[k]);
            g.colors.push_back(colorAt(idx[k]));
            g.uv.push_back(uvs[k]);
        }
    }
    return g;
}

MaterialRef LineRenderer::defaultMaterial() const {
    static const MaterialRef kDefault = [] {
        auto m = std::make_shared<Material>("Sprites/Default");
        m->setName("Default-Line");
        return m;
    }();
    return kDefault;
}

}  // namespace orbiclast
