#pragma once

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/ImageData.h"

namespace orbiclast {

// A small RGBA canvas for sprites and icons, painted with signed distance functions.
// Coordinates run over [0, 1] in both directions with y up (row 0 at the bottom, as in
// ImageData); a shape is a function from a point to its signed distance in those units,
// negative inside. Layers are composited "over" in premultiplied float and converted to
// straight alpha by take().
class SpriteCanvas {
public:
    SpriteCanvas(int width, int height)
        : width_(width),
          height_(height),
          accum_(static_cast<size_t>(width * height), glm::vec4(0.0f)) {}

    int width() const { return width_; }
    int height() const { return height_; }
    float pixelSize() const { return 1.0f / static_cast<float>(std::min(width_, height_)); }

    // Paints every pixel with colour(point, coverage-free): the callback returns a straight
    // RGBA colour for the pixel centre.
    template <class Shade>
    void paint(Shade&& shade) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) over(x, y, shade(centre(x, y)));
    }

    // Fills a shape, anti-aliased over one pixel.
    template <class Sdf>
    void fill(Sdf&& sdf, glm::vec4 color) {
        const float aa = pixelSize();
        paint([&](glm::vec2 p) {
            const float coverage = std::clamp(0.5f - sdf(p) / aa, 0.0f, 1.0f);
            return glm::vec4(glm::vec3(color), color.w * coverage);
        });
    }

    // Fills a shape with a dark rim of `width` around it, so icons read on any background.
    template <class Sdf>
    void fillOutlined(Sdf&& sdf, glm::vec4 color, float width = 0.03f,
                      glm::vec4 outline = glm::vec4(0.05f, 0.05f, 0.08f, 0.85f)) {
        fill([&](glm::vec2 p) { return sdf(p) - width; }, outline);
        fill(sdf, color);
    }

    // A soft halo that fades to nothing `radius` away from the shape.
    template <class Sdf>
    void glow(Sdf&& sdf, glm::vec4 color, float radius) {
        paint([&](glm::vec2 p) {
            const float d = std::max(sdf(p), 0.0f) / radius;
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            return glm::vec4(glm::vec3(color), color.w * a * a);
        });
    }

    ImageData take() const {
        ImageData image(width_, height_);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const glm::vec4 c = accum_[index(x, y)];
                const glm::vec3 straight = c.w > 1e-6f ? glm::vec3(c) / c.w : glm::vec3(0.0f);
                image.setColor(x, y, glm::vec4(straight, c.w));
            }
        }
        return image;
    }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y * width_ + x); }
    glm::vec2 centre(int x, int y) const {
        return glm::vec2((static_cast<float>(x) + 0.5f) / static_cast<float>(width_),
                         (static_cast<float>(y) + 0.5f) / static_cast<float>(height_));
    }
    void over(int x, int y, glm::vec4 straight) {
        const float a = std::clamp(straight.w, 0.0f, 1.0f);
        glm::vec4& dst = accum_[index(x, y)];
        dst = glm::vec4(glm::vec3(straight) * a, a) + dst * (1.0f - a);
    }

    int width_;
    int height_;
    std::vector<glm::vec4> accum_;  // premultiplied
};

// Signed distance functions for SpriteCanvas shapes (units of the canvas, negative inside).
namespace sdf {

inline float circle(glm::vec2 p, glm::vec2 c, float r) {
    return glm::length(p - c) - r;
}

inline float ellipse(glm::vec2 p, glm::vec2 c, glm::vec2 radii) {
    // Scaled-circle approximation: exact on the axes, close enough for icons.
    const glm::vec2 q = (p - c) / radii;
    return (glm::length(q) - 1.0f) * std::min(radii.x, radii.y);
}

inline float box(glm::vec2 p, glm::vec2 c, glm::vec2 half, float angleRad = 0.0f,
                 float round = 0.0f) {
    glm::vec2 q = p - c;
    const float cs = std::cos(-angleRad);
    const float sn = std::sin(-angleRad);
    q = glm::vec2(q.x * cs - q.y * sn, q.x * sn + q.y * cs);
    const glm::vec2 d = glm::abs(q) - (half - glm::vec2(round));
    return glm::length(glm::max(d, glm::vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f) - round;
}

inline float capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    const glm::vec2 pa = p - a;
    const glm::vec2 ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

inline float triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const glm::vec2 e0 = b - a, e1 = c - b, e2 = a - c;
    const glm::vec2 v0 = p - a, v1 = p - b, v2 = p - c;
    const glm::vec2 pq0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / glm::dot(e0, e0), 0.0f, 1.0f);
    const glm::vec2 pq1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / glm::dot(e1, e1), 0.0f, 1.0f);
    const glm::vec2 pq2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / glm::dot(e2, e2), 0.0f, 1.0f);
    const float s = (e0.x * e2.y - e0.y * e2.x) > 0.0f ? 1.0f : -1.0f;
    const glm::vec2 d =
        glm::min(glm::min(glm::vec2(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                          glm::vec2(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 glm::vec2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -std::sqrt(d.x) * (d.y > 0.0f ? 1.0f : -1.0f);
}

inline float ring(glm::vec2 p, glm::vec2 c, float r, float halfWidth) {
    return std::abs(glm::length(p - c) - r) - halfWidth;
}

inline float unite(float a, float b) {
    return std::min(a, b);
}
inline float subtract(float a, float b) {
    return std::max(a, -b);
}
// Union with a rounded seam of size k.
inline float smoothUnite(float a, float b, float k) {
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return glm::mix(b, a, h) - k * h * (1.0f - h);
}

}  // namespace sdf
}  // namespace orbiclast
