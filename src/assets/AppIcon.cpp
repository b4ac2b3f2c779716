/*
 * Draws one emblem from a fixed, ordered list of discs and strokes and emits it as pixels or as
 * SVG text. Small builders describe the shapes in a unit square. The raster path asks each shape
 * for its colour and edge coverage at a point and layers the results on a canvas. The SVG path
 * walks the same list, writing one element per shape and gathering the gradients apart. List order
 * is stacking order in both outputs.
 */
#include "assets/AppIcon.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "assets/SpriteCanvas.h"

namespace orbiclast {
namespace {

// A disc or a round-capped stroke, filled flat or with a radial gradient. Canvas units, y up.
struct Shape {
    enum class Kind { Disc, Stroke };
    Kind kind = Kind::Disc;
    glm::vec2 a{0.5f};    // disc centre, or stroke start
    glm::vec2 b{0.5f};    // stroke end
    float radius = 0.1f;  // disc radius, or half the stroke width
    glm::vec4 inner{1.0f};
    glm::vec4 outer{1.0f};  // equal to inner for a flat fill
    glm::vec2 gradientCentre{0.5f};
    // Distance from gradientCentre at which outer is reached. It must not be zero on a gradient
    // shape, since shade() divides by it.
    float gradientRadius = 1.0f;
};

constexpr glm::vec4 rgba(float r, float g, float b, float a = 1.0f) {
    return {r, g, b, a};
}

Shape disc(glm::vec2 c, float r, glm::vec4 color) {
    Shape s;
    s.a = c;
    s.radius = r;
    // Exact equality of the two colours is what marks a flat fill for shade() and svg().
    s.inner = s.outer = color;
    return s;
}

// `from` need not be the disc's centre, which gives the disc a lit side. For the planet, with
// centre (0.5, 0.47), radius 0.37 and light at (0.36, 0.62), the far rim is about 0.575 from the
// light; a reach of 0.55 leaves it at the full outer colour.
Shape shadedDisc(glm::vec2 c, float r, glm::vec4 inner, glm::vec4 outer, glm::vec2 from,
                 float reach) {
    Shape s = disc(c, r, inner);
    s.outer = outer;
    s.gradientCentre = from;
    s.gradientRadius = reach;
    return s;
}

// A halo: full colour at the centre, gone at the rim.
Shape halo(glm::vec2 c, float r, glm::vec4 color) {
    // The outer stop keeps the same RGB and drops only alpha; a black outer colour would darken
    // the glow as it fades.
    return shadedDisc(c, r, color, glm::vec4(glm::vec3(color), 0.0f), c, r);
}

Shape stroke(glm::vec2 from, glm::vec2 to, float halfWidth, glm::vec4 color) {
    Shape s;
    s.kind = Shape::Kind::Stroke;
    s.a = from;
    s.b = to;
    s.radius = halfWidth;
    s.inner = s.outer = color;
    return s;
}

// Back to front.
const std::array<Shape, 10>& shapes() {
    // Built on the first call and then shared by both outputs. Moving an entry changes what covers
    // what.
    static const std::array<Shape, 10> list = {
        halo({0.5f, 0.47f}, 0.49f, rgba(0.35f, 0.6f, 1.0f, 0.45f)),
        shadedDisc({0.5f, 0.47f}, 0.37f, rgba(0.5f, 0.8f, 1.0f), rgba(0.03f, 0.08f, 0.25f),
                   {0.36f, 0.62f}, 0.55f),
        disc({0.38f, 0.52f}, 0.1f, rgba(0.28f, 0.62f, 0.34f)),
        disc({0.47f, 0.33f}, 0.085f, rgba(0.24f, 0.52f, 0.3f)),
        disc({0.3f, 0.38f}, 0.05f, rgba(0.26f, 0.56f, 0.32f)),
        halo({0.62f, 0.56f}, 0.2f, rgba(1.0f, 0.55f, 0.12f, 0.75f)),
        disc({0.62f, 0.56f}, 0.095f, rgba(0.16f, 0.09f, 0.06f)),
        shadedDisc({0.62f, 0.56f}, 0.058f, rgba(1.0f, 0.93f, 0.55f), rgba(0.95f, 0.35f, 0.06f),
                   {0.62f, 0.56f}, 0.058f),
        stroke({0.95f, 0.96f}, {0.69f, 0.65f}, 0.024f, rgba(1.0f, 0.9f, 0.65f, 0.9f)),
        halo({0.95f, 0.96f}, 0.06f, rgba(1.0f, 0.95f, 0.8f, 0.8f)),
    };
    return list;
}

// Alpha is blended along with the colour, so a halo of alpha 0.45 has 0.225 halfway out. Points
// beyond the gradient radius keep the outer colour.
glm::vec4 shade(const Shape& s, glm::vec2 p) {
    if (s.inner == s.outer) return s.inner;
    const float t = std::clamp(glm::length(p - s.gradientCentre) / s.gradientRadius, 0.0f, 1.0f);
    return glm::mix(s.inner, s.outer, t);
}

float distance(const Shape& s, glm::vec2 p) {
    return s.kind == Shape::Kind::Disc ? sdf::circle(p, s.a, s.radius)
                                       : sdf::capsule(p, s.a, s.b, s.radius);
}

}  // namespace

ImageData AppIcon::render(int size) {
    size = std::clamp(size, 1, 4096);
    SpriteCanvas canvas(size, size);
    const float aa = canvas.pixelSize();
    for (const Shape& s : shapes()) {
        canvas.paint([&](glm::vec2 p) {
            // Edges fade over one pixel: a point half a pixel inside gets 1, one on the outline
            // 0.5, one half a pixel outside 0. Only alpha is scaled, so the colour itself does not
            // darken at the edge.
            const float coverage = std::clamp(0.5f - distance(s, p) / aa, 0.0f, 1.0f);
            glm::vec4 c = shade(s, p);
            c.w *= coverage;
            return c;
        });
    }
    return canvas.take();
}

std::string AppIcon::svg() {
    constexpr float kView = 512.0f;
    auto x = [&](float v) { return v * kView; };
    auto y = [&](float v) { return (1.0f - v) * kView; };  // SVG counts rows from the top
    auto colour = [](glm::vec4 c) {
        char buf[32];
        // Adding 0.5 before the cast rounds to nearest: 0.35 gives 89.75, written as 59 in hex.
        // Alpha is left out here and travels as a separate opacity.
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(c.x * 255.0f + 0.5f),
                      static_cast<int>(c.y * 255.0f + 0.5f), static_cast<int>(c.z * 255.0f + 0.5f));
        return std::string(buf);
    };
    std::string defs;
    std::string body;
    char buf[512];
    int id = 0;
    for (const Shape& s : shapes()) {
        std::string fill = colour(s.inner);
        std::snprintf(buf, sizeof buf, "%.3g", s.inner.w);
        std::string opacity = buf;
        if (s.inner != s.outer) {
            // Only gradient shapes take a number, so the ids run on without gaps, and each fill
            // refers to the definition just written.
            const std::string name = "g" + std::to_string(id++);
            std::snprintf(buf, sizeof buf,
                          "<radialGradient id=\"%s\" gradientUnits=\"userSpaceOnUse\" cx=\"%.2f\" "
                          "cy=\"%.2f\" r=\"%.2f\"><stop offset=\"0\" stop-color=\"%s\" "
                          "stop-opacity=\"%.3g\"/><stop offset=\"1\" stop-color=\"%s\" "
                          "stop-opacity=\"%.3g\"/></radialGradient>",
                          name.c_str(), x(s.gradientCentre.x), y(s.gradientCentre.y),
                          s.gradientRadius * kView, colour(s.inner).c_str(), s.inner.w,
                          colour(s.outer).c_str(), s.outer.w);
            defs += buf;
            fill = "url(#" + name + ")";
            // The gradient's stops already hold the alphas; repeating inner.w here would apply it
            // twice.
            opacity = "1";
        }
        if (s.kind == Shape::Kind::Disc) {
            std::snprintf(buf, sizeof buf,
                          "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"%s\" "
                          "fill-opacity=\"%s\"/>",
                          x(s.a.x), y(s.a.y), s.radius * kView, fill.c_str(), opacity.c_str());
        } else {
            // The shape stores half the width, so 0.024 becomes a stroke 24.58 units wide.
            std::snprintf(buf, sizeof buf,
                          "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" "
                          "stroke-opacity=\"%s\" stroke-width=\"%.2f\" stroke-linecap=\"round\"/>",
                          x(s.a.x), y(s.a.y), x(s.b.x), y(s.b.y), fill.c_str(), opacity.c_str(),
                          2.0f * s.radius * kView);
        }
        body += buf;
        body += '\n';
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" "
           "viewBox=\"0 0 512 512\">\n<defs>" +
           defs + "</defs>\n" + body + "</svg>\n";
}

}  // namespace orbiclast
