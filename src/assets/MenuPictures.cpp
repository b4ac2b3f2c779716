/*
 * Draws a planet picture by ray-free projection: each pixel is mapped straight to a point on a
 * unit sphere, which is turned into longitude and latitude to look up the texture and then shaded
 * by one fixed light. The ring is worked out per sample from the same screen position and layered
 * before or behind the globe. Samples are summed weighted by alpha and divided again at the end,
 * so the stored colour is not premultiplied.
 */
#include "assets/MenuPictures.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

namespace orbiclast {
namespace {

// Nearest-texel lookup: u wraps (1.1 reads 0.1) while v is held at the edge rows. The clamps are
// still needed, since v = 1 would index row `height`, and a tiny negative u can round up to
// exactly 1.
glm::vec4 sample(const ImageData& image, float u, float v) {
    if (image.empty()) return glm::vec4(0.6f, 0.6f, 0.6f, 1.0f);
    u -= std::floor(u);
    const int x =
        std::clamp(static_cast<int>(u * static_cast<float>(image.width)), 0, image.width - 1);
    const int y =
        std::clamp(static_cast<int>(v * static_cast<float>(image.height)), 0, image.height - 1);
    return image.color(x, y);
}

// Source-over for colours that are not premultiplied; dividing by the combined alpha restores that
// form, so two fully clear inputs must return early.
glm::vec4 over(const glm::vec4& top, const glm::vec4& bottom) {
    const float a = top.w + bottom.w * (1.0f - top.w);
    if (a <= 0.0f) return glm::vec4(0.0f);
    const glm::vec3 rgb =
        (glm::vec3(top) * top.w + glm::vec3(bottom) * bottom.w * (1.0f - top.w)) / a;
    return {rgb, a};
}

}  // namespace

ImageData MenuPictures::render(const ImageData& texture, int size, bool ringed,
                               const ImageData* ring) {
    ImageData out(size, size);
    const float radius = ringed ? 0.55f : 0.92f;                              // of the half size
    const glm::vec3 light = glm::normalize(glm::vec3(-0.5f, 0.45f, -0.75f));  // towards the sun
    const float tilt = 0.32f;  // the ring plane seen from slightly above
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            // Four samples per pixel keep the rim smooth.
            glm::vec4 acc(0.0f);
            for (int s = 0; s < 4; ++s) {
                const float sx =
                    (static_cast<float>(px) + 0.25f + 0.5f * static_cast<float>(s % 2)) /
                        static_cast<float>(size) * 2.0f -
                    1.0f;
                const float sy =
                    (static_cast<float>(py) + 0.25f + 0.5f * static_cast<float>(s / 2)) /
                        static_cast<float>(size) * 2.0f -
                    1.0f;
                glm::vec4 c(0.0f);
                const float x = sx / radius;
                const float y = sy / radius;
                const float r2 = x * x + y * y;
                bool globeInFront = false;
                if (r2 <= 1.0f) {
                    // Viewer looks along +z; the visible point has z < 0.
                    const glm::vec3 n(x, y, -std::sqrt(1.0f - r2));
                    const float lat = std::asin(std::clamp(n.y, -1.0f, 1.0f));
                    const float lon = std::atan2(n.z, n.x);
                    // The quarter turn centres the map: the middle of the disc has n = (0, 0, -1),
                    // lon = -90, so u = 0.25 + 0.25 = 0.5.
                    const float u = (glm::degrees(lon) + 180.0f) / 360.0f + 0.25f;
                    const float v = (glm::degrees(lat) + 90.0f) / 180.0f;
                    const glm::vec4 albedo = sample(texture, u, v);
                    const float shade = 0.18f + 0.82f * std::max(0.0f, glm::dot(n, light));
                    c = glm::vec4(glm::vec3(albedo) * shade, 1.0f);
                    globeInFront = true;
                }
                if (ringed && ring) {
                    // Ring plane y' = 0 after tilting: solve for the ring radius at this pixel.
                    const float ry = sy / tilt;
                    const float d = std::sqrt(sx * sx + ry * ry) / radius;
                    if (d >= 1.25f && d <= 1.85f) {
                        // The ring texture runs from the inner (u = 0) to the outer edge.
                        const glm::vec4 band = sample(*ring, (d - 1.25f) / 0.6f, 0.5f);
                        const bool front = sy < 0.0f;  // the lower half passes in front
                        c = (front || !globeInFront) ? over(band, c) : over(c, band);
                    }
                }
                // Weighting by alpha keeps clear samples from darkening the rim: two white and two
                // empty samples give alpha 0.5 and still pure white.
                acc += glm::vec4(glm::vec3(c) * c.w, c.w);
            }
            const float a = acc.w / 4.0f;
            const glm::vec3 rgb = acc.w > 0.0f ? glm::vec3(acc) / acc.w : glm::vec3(0.0f);
            out.setColor(px, py, glm::vec4(rgb, a));
        }
    }
    return out;
}

}  // namespace orbiclast
