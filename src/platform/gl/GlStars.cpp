// The built-in star sky drawn star by star. Shaded over the whole view, the star field costs a
// software rasterizer a fifth of a frame, yet all but a few per cent of the view's pixels are
// the plain sky colour: that colour is cleared, and only a small triangle around each star in
// view is shaded, by the star program itself (SPRITES), so every pixel comes out as the
// whole-view pass makes it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/Material.h"
#include "platform/Shader.h"
#include "platform/gl/GlRendererImpl.h"

namespace orbiclast {

using namespace gl;

namespace {

// The star program's layers: grid scale, share of cells lit per unit of density, light radius
// (in cells).
struct Layer {
    float scale;
    float litPerDensity;
    float radius;
};
constexpr Layer kLayers[] = {{25.0f, 0.08f, 0.1f}, {50.0f, 0.08f, 0.16f}, {100.0f, 0.1f, 0.26f}};
// Past this angle from the view's centre to a corner, a star's triangle may reach behind the eye.
constexpr float kWidestHalfView = 1.4f;

// The star program's hash4, bit for bit, for up to kRun cells one above the other (z0, z0 + 1,
// ...): lane by lane, so the compiler runs the cells' multiplication chains side by side.
constexpr int kRun = 8;
void hashRun(int x, int y, int z0, int count, float scale, glm::vec4* out) {
    uint32_t a[kRun], b[kRun], c[kRun], d[kRun];
    for (int i = 0; i < kRun; ++i) {
        a[i] = static_cast<uint32_t>(x) * 1664525u + 1013904223u;
        b[i] = static_cast<uint32_t>(y) * 1664525u + 1013904223u;
        c[i] = static_cast<uint32_t>(z0 + i) * 1664525u + 1013904223u;
        d[i] = static_cast<uint32_t>(scale) * 1664525u + 1013904223u;
    }
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            for (int i = 0; i < kRun; ++i) {
                a[i] ^= a[i] >> 16u;
                b[i] ^= b[i] >> 16u;
                c[i] ^= c[i] >> 16u;
                d[i] ^= d[i] >> 16u;
            }
        }
        for (int i = 0; i < kRun; ++i) {
            a[i] += b[i] * d[i];
            b[i] += c[i] * a[i];
            c[i] += a[i] * b[i];
            d[i] += b[i] * c[i];
        }
    }
    constexpr float kUnit = 1.0f / 16777216.0f;
    for (int i = 0; i < count; ++i) {
        out[i] = {static_cast<float>(a[i] >> 8u) * kUnit, static_cast<float>(b[i] >> 8u) * kUnit,
                  static_cast<float>(c[i] >> 8u) * kUnit, static_cast<float>(d[i] >> 8u) * kUnit};
    }
}

void addLayer(StarField& field, const Layer& layer, int index) {
    // The program computes the threshold from the density its own way; a hair below it, the
    // list may hold a cell it leaves dark, never miss one it lights.
    const float threshold = 1.0f - layer.litPerDensity * field.density - 1e-5f;
    const float radius = layer.radius;
    const float r = layer.scale;
    // A star lies in its cell's middle half, so a cell whose centre is more than this far from
    // the sphere of the layer cannot light it.
    const float shell = 0.45f + radius;
    const int extent = static_cast<int>(std::ceil(r + shell));
    for (int x = -extent; x < extent; ++x) {
        for (int y = -extent; y < extent; ++y) {
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            const float across = cx * cx + cy * cy;
            const float outer = (r + shell) * (r + shell) - across;
            if (outer < 0.0f) continue;
            const float inner = std::max(0.0f, (r - shell) * (r - shell) - across);
            const float zOuter = std::sqrt(outer), zInner = std::sqrt(inner);
            // Cell centres z + 0.5 within [zInner, zOuter] on either side, as ranges of z that
            // do not overlap (a cell listed twice would shine twice).
            const int upperLo = static_cast<int>(std::floor(zInner - 0.5f));
            const int upperHi = static_cast<int>(std::ceil(zOuter - 0.5f));
            const int lowerLo = static_cast<int>(std::floor(-zOuter - 0.5f));
            const int lowerHi = static_cast<int>(std::ceil(-zInner - 0.5f));
            const bool merged = upperLo <= lowerHi + 1;
            const int ranges[2][2] = {{lowerLo, merged ? upperHi : lowerHi}, {upperLo, upperHi}};
            for (int range = 0; range < (merged ? 1 : 2); ++range) {
                for (int z0 = ranges[range][0]; z0 <= ranges[range][1]; z0 += kRun) {
                    glm::vec4 hashes[kRun];
                    const int count = std::min(kRun, ranges[range][1] - z0 + 1);
                    hashRun(x, y, z0, count, r, hashes);
                    for (int i = 0; i < count; ++i) {
                        const int z = z0 + i;
                        const glm::vec4& h = hashes[i];
                        if (h.w < threshold) continue;
                        const glm::vec3 cell(static_cast<float>(x), static_cast<float>(y),
                                             static_cast<float>(z));
                        const glm::vec3 centre = cell + 0.25f + 0.5f * glm::vec3(h);
                        const float distance = glm::length(centre);
                        const float reach = radius + 1e-3f;
                        if (std::abs(distance - r) >= reach) continue;
                        // Every direction in which the layer's sphere passes within the light's
                        // radius of the star lies within this angle of the star.
                        const float angle = std::asin(std::min(1.0f, reach / (distance - reach)));
                        field.stars.push_back({centre / distance, cell, static_cast<float>(index),
                                               std::tan(angle * 1.05f)});
                    }
                }
            }
        }
    }
}

}  // namespace

float StarField::densityOf(const Material& sky) {
    const auto d =
        resolve(sky, [](const MaterialProperties& m) { return m.findFloat("_Density"); });
    return std::clamp(d.value_or(0.0f), 0.0f, 8.0f);
}

StarField StarField::of(float density) {
    StarField field;
    field.density = density;
    if (density <= 0.0f) return field;
    for (int i = 0; i < 3; ++i) addLayer(field, kLayers[i], i);
    return field;
}

bool GlRenderer::Impl::drawStarSprites(const Material& sky, const View& v) {
    if (plain || !settings.starSprites || v.orthographic || !sky.shader() ||
        sky.shader()->program() != "stars") {
        return false;
    }
    // The view's corners as directions; the cone around its centre that holds them must stay
    // well in front of the eye.
    glm::mat4 rotationOnly = v.view;
    rotationOnly[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const glm::mat4 toWorld = glm::inverse(v.proj * rotationOnly);
    glm::vec3 corners[4];
    glm::vec3 axis(0.0f);
    int i = 0;
    for (const glm::vec2 ndc :
         {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        const glm::vec4 p = toWorld * glm::vec4(ndc, 1.0f, 1.0f);
        if (!(std::abs(p.w) > 0.0f)) return false;
        corners[i] = glm::normalize(glm::vec3(p) / p.w);
        axis += corners[i++];
    }
    if (!(glm::length(axis) > 1e-3f)) return false;
    axis = glm::normalize(axis);
    float coneCos = 1.0f;
    for (const glm::vec3& c : corners) coneCos = std::min(coneCos, glm::dot(c, axis));
    if (!(std::acos(std::clamp(coneCos, -1.0f, 1.0f)) < kWidestHalfView)) return false;

    static const std::string kSprites = "SPRITES";
    const std::vector<std::string>& keywords = withKeyword(sky.keywords(), kSprites, starKeywords);
    if (!programs->get("stars", false, keywords)) return false;

    if (starFieldMaking.valid()) starField = starFieldMaking.get();
    const float density = StarField::densityOf(sky);
    if (density != starField.density) starField = StarField::of(density);
    const glm::vec4 color = resolve(sky, [](const MaterialProperties& m) {
                                return m.findVector("_Color");
                            }).value_or(glm::vec4(0.0f));
    glClearColor(color.x, color.y, color.z, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The stars whose light reaches into the view: in front of the eye, and no farther outside
    // any of the view's four sides than their triangle reaches.
    glm::vec3 sides[4];
    for (int k = 0; k < 4; ++k) {
        sides[k] = glm::normalize(glm::cross(corners[k], corners[(k + 1) % 4]));
        if (glm::dot(sides[k], axis) < 0.0f) sides[k] = -sides[k];
    }
    scratch.clear();
    for (const StarField::Star& s : starField.stars) {
        if (glm::dot(s.direction, axis) <= 0.0f) continue;
        const float outside = -2.5f * s.spread;
        if (glm::dot(s.direction, sides[0]) < outside ||
            glm::dot(s.direction, sides[1]) < outside ||
            glm::dot(s.direction, sides[2]) < outside ||
            glm::dot(s.direction, sides[3]) < outside) {
            continue;
        }
        const glm::vec3 side = glm::normalize(glm::cross(
            s.direction, std::abs(s.direction.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)));
        const glm::vec3 up = glm::cross(side, s.direction);
        const glm::vec3 a = side * s.spread, b = up * s.spread;
        const float star[4] = {s.cell.x, s.cell.y, s.cell.z, s.layer};
        auto corner = [&](const glm::vec3& d) {
            StreamVertex out{{d.x, d.y, d.z}, {0, 0}, {star[0], star[1], star[2], star[3]}};
            scratch.push_back(out);
        };
        const glm::vec3 c = s.direction;
        // One triangle around the circle of the star's light: its corners at twice the radius.
        corner(c + 2.0f * b);
        corner(c - 1.7320508f * a - b);
        corner(c + 1.7320508f * a - b);
    }
    stats.stars = static_cast<int>(scratch.size() / 3);
    if (scratch.empty()) return true;
    if (!bindMaterial(sky, v, Lighting{}, glm::mat4(1.0f), nullptr, false, &keywords)) {
        return true;
    }
    applyState({BlendMode::Additive, false, false, CullMode::Off});
    const GLint first = stream->upload(scratch, stats);
    {
        CountedDraw counted(*this);
        glDrawArrays(GL_TRIANGLES, first, static_cast<GLsizei>(scratch.size()));
    }
    ++stats.drawCalls;
    return true;
}

}  // namespace orbiclast
