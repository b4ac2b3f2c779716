#include "content/ToolIcons.h"

#include <array>
#include <cmath>

#include "content/Palette.h"
#include "content/SpriteCanvas.h"

namespace orbiclast {
namespace {

using glm::vec2;
using glm::vec4;

vec4 rgba(int r, int g, int b, float a = 1.0f) {
    return vec4(Palette::rgb(r, g, b), a);
}

float drop(vec2 p, vec2 c, float r) {
    return sdf::smoothUnite(
        sdf::circle(p, c, r),
        sdf::triangle(p, c + vec2(0.0f, r * 1.9f), c + vec2(-r * 0.86f, r * 0.45f),
                      c + vec2(r * 0.86f, r * 0.45f)),
        0.04f);
}

float beam(vec2 p, float width) {
    return sdf::capsule(p, vec2(0.2f, 0.2f), vec2(0.86f, 0.86f), width);
}

void drawBeam(SpriteCanvas& c, vec4 glowColor, vec4 core) {
    c.glow([](vec2 p) { return beam(p, 0.05f); }, glowColor, 0.12f);
    c.fillOutlined([](vec2 p) { return beam(p, 0.05f); }, glowColor);
    c.fill([](vec2 p) { return beam(p, 0.02f); }, core);
    // The emitter the beam leaves from.
    c.fillOutlined(
        [](vec2 p) { return sdf::box(p, vec2(0.2f, 0.2f), vec2(0.1f, 0.07f), 0.785f, 0.02f); },
        rgba(120, 126, 140));
}

void snowflake(SpriteCanvas& c, vec2 centre, float r, vec4 color) {
    auto arms = [=](vec2 p) {
        float d = 1e9f;
        for (int i = 0; i < 3; ++i) {
            const float a = static_cast<float>(i) * 1.0472f;
            const vec2 dir(std::cos(a), std::sin(a));
            d = sdf::unite(d, sdf::capsule(p, centre - dir * r, centre + dir * r, 0.025f));
        }
        return d;
    };
    c.fillOutlined(arms, color, 0.02f);
}

ImageData paint(int tool, int size) {
    SpriteCanvas c(size, size);
    switch (tool) {
        case 0:  // WATER: a drop
            c.fillOutlined([](vec2 p) { return drop(p, vec2(0.5f, 0.38f), 0.26f); },
                           rgba(40, 130, 230));
            c.fill([](vec2 p) { return sdf::ellipse(p, vec2(0.41f, 0.38f), vec2(0.05f, 0.09f)); },
                   rgba(220, 240, 255, 0.85f));
            break;
        case 1:  // OXYGEN: rising bubbles
            for (const auto& bubble : std::array<std::array<float, 3>, 3>{
                     {{0.38f, 0.36f, 0.22f}, {0.68f, 0.62f, 0.14f}, {0.5f, 0.82f, 0.09f}}}) {
                // Plain copies: clang 14 cannot capture structured bindings in lambdas.
                const float x = bubble[0], y = bubble[1], r = bubble[2];
                c.fill([=](vec2 p) { return sdf::circle(p, vec2(x, y), r + 0.03f); },
                       rgba(10, 20, 30, 0.8f));
                c.fill([=](vec2 p) { return sdf::circle(p, vec2(x, y), r); },
                       rgba(170, 230, 250, 0.55f));
                c.fill([=](vec2 p) { return sdf::ring(p, vec2(x, y), r - 0.015f, 0.018f); },
                       rgba(230, 250, 255));
                c.fill(
                    [=](vec2 p) {
                        return sdf::circle(p, vec2(x - r * 0.4f, y + r * 0.4f), r * 0.2f);
                    },
                    rgba(255, 255, 255, 0.9f));
            }
            break;
        case 2: {  // ROCKET: body, nose, fins and flame, pointing up-right
            const float a = 0.785f;
            const float k = 1.35f;  // drawn 35 % larger than the unit layout below
            const vec2 axis = vec2(std::cos(a), std::sin(a)) * k;
            const vec2 side = vec2(-axis.y, axis.x);
            const vec2 mid(0.5f, 0.5f);
            c.glow([=](vec2 p) { return sdf::circle(p, mid - axis * 0.3f, 0.05f * k); },
                   rgba(255, 160, 40), 0.14f * k);
            c.fill(
                [=](vec2 p) {
                    return sdf::triangle(p, mid - axis * 0.22f + side * 0.07f,
                                         mid - axis * 0.22f - side * 0.07f, mid - axis * 0.42f);
                },
                rgba(255, 200, 60));
            auto fins = [=](vec2 p) {
                return sdf::unite(sdf::triangle(p, mid - axis * 0.05f + side * 0.1f,
                                                mid - axis * 0.22f + side * 0.2f,
                                                mid - axis * 0.22f + side * 0.06f),
                                  sdf::triangle(p, mid - axis * 0.05f - side * 0.1f,
                                                mid - axis * 0.22f - side * 0.06f,
                                                mid - axis * 0.22f - side * 0.2f));
            };
            c.fillOutlined(fins, rgba(210, 50, 40));
            c.fillOutlined(
                [=](vec2 p) {
                    return sdf::box(p, mid, vec2(0.09f, 0.24f) * k, a - 1.5708f, 0.06f * k);
                },
                rgba(235, 235, 240));
            c.fill(
                [=](vec2 p) {
                    return sdf::triangle(p, mid + axis * 0.16f + side * 0.09f,
                                         mid + axis * 0.16f - side * 0.09f, mid + axis * 0.36f);
                },
                rgba(210, 50, 40));
            c.fillOutlined([=](vec2 p) { return sdf::circle(p, mid + axis * 0.04f, 0.045f * k); },
                           rgba(90, 180, 240), 0.015f);
            break;
        }
        case 3:  // LASER: a red beam
            drawBeam(c, rgba(240, 40, 40), rgba(255, 230, 220));
            break;
        case 4:  // ICE_LASER: a cyan beam and a snowflake
            drawBeam(c, rgba(80, 210, 250), rgba(240, 255, 255));
            snowflake(c, vec2(0.72f, 0.28f), 0.16f, rgba(220, 245, 255));
            break;
        case 5:  // REPAIR: a green cross
            c.fillOutlined(
                [](vec2 p) {
                    return sdf::unite(sdf::box(p, vec2(0.5f), vec2(0.12f, 0.34f), 0.0f, 0.04f),
                                      sdf::box(p, vec2(0.5f), vec2(0.34f, 0.12f), 0.0f, 0.04f));
                },
                rgba(60, 200, 90));
            c.fill(
                [](vec2 p) {
                    return sdf::box(p, vec2(0.46f, 0.54f), vec2(0.03f, 0.22f), 0.0f, 0.02f);
                },
                rgba(200, 255, 210, 0.7f));
            break;
        case 6:  // BOMB: a black ball, fuse and spark
            c.fillOutlined(
                [](vec2 p) {
                    return sdf::capsule(p, vec2(0.62f, 0.62f), vec2(0.72f, 0.76f), 0.035f);
                },
                rgba(170, 140, 100));
            c.fillOutlined([](vec2 p) { return sdf::circle(p, vec2(0.44f, 0.42f), 0.28f); },
                           rgba(40, 40, 48), 0.03f, rgba(200, 200, 210, 0.9f));
            c.fill([](vec2 p) { return sdf::ellipse(p, vec2(0.35f, 0.52f), vec2(0.07f, 0.05f)); },
                   rgba(160, 160, 180, 0.8f));
            c.glow([](vec2 p) { return sdf::circle(p, vec2(0.75f, 0.8f), 0.03f); },
                   rgba(255, 220, 80), 0.12f);
            c.fill([](vec2 p) { return sdf::circle(p, vec2(0.75f, 0.8f), 0.035f); },
                   rgba(255, 250, 200));
            break;
        case 7:  // ALLIEN_SHIP: a saucer with a dome and lights
            c.fillOutlined(
                [](vec2 p) { return sdf::ellipse(p, vec2(0.5f, 0.56f), vec2(0.17f, 0.15f)); },
                rgba(120, 240, 200, 0.9f));
            c.fillOutlined(
                [](vec2 p) { return sdf::ellipse(p, vec2(0.5f, 0.45f), vec2(0.4f, 0.12f)); },
                rgba(170, 176, 190));
            for (int i = 0; i < 5; ++i) {
                const float x = 0.24f + 0.13f * static_cast<float>(i);
                c.glow([=](vec2 p) { return sdf::circle(p, vec2(x, 0.43f), 0.02f); },
                       rgba(255, 230, 90), 0.05f);
                c.fill([=](vec2 p) { return sdf::circle(p, vec2(x, 0.43f), 0.022f); },
                       rgba(255, 240, 140));
            }
            break;
        case 8:  // SKULL
            c.fillOutlined(
                [](vec2 p) {
                    return sdf::smoothUnite(
                        sdf::circle(p, vec2(0.5f, 0.57f), 0.3f),
                        sdf::box(p, vec2(0.5f, 0.28f), vec2(0.17f, 0.12f), 0.0f, 0.05f), 0.06f);
                },
                rgba(238, 234, 222));
            c.fill(
                [](vec2 p) {
                    return sdf::unite(sdf::circle(p, vec2(0.39f, 0.55f), 0.08f),
                                      sdf::circle(p, vec2(0.61f, 0.55f), 0.08f));
                },
                rgba(30, 24, 24));
            c.fill(
                [](vec2 p) {
                    return sdf::triangle(p, vec2(0.5f, 0.46f), vec2(0.46f, 0.38f),
                                         vec2(0.54f, 0.38f));
                },
                rgba(30, 24, 24));
            for (int i = 0; i < 3; ++i) {
                const float x = 0.43f + 0.07f * static_cast<float>(i);
                c.fill([=](vec2 p) { return sdf::box(p, vec2(x, 0.24f), vec2(0.008f, 0.06f)); },
                       rgba(60, 50, 50));
            }
            break;
        case 9:  // WATER_LASER: a blue beam with drops
            drawBeam(c, rgba(40, 120, 240), rgba(210, 235, 255));
            c.fillOutlined([](vec2 p) { return drop(p, vec2(0.72f, 0.24f), 0.09f); },
                           rgba(60, 150, 240), 0.02f);
            c.fillOutlined([](vec2 p) { return drop(p, vec2(0.3f, 0.68f), 0.07f); },
                           rgba(60, 150, 240), 0.02f);
            break;
        default:
            break;
    }
    return c.take();
}

}  // namespace

const char* ToolIcons::toolName(int tool) {
    static const std::array<const char*, kCount> names{
        "WATER",  "OXYGEN", "ROCKET",      "LASER", "ICE_LASER",
        "REPAIR", "BOMB",   "ALLIEN_SHIP", "SKULL", "WATER_LASER"};
    return tool >= 0 && tool < kCount ? names[static_cast<size_t>(tool)] : "";
}

ImageData ToolIcons::make(int tool, int size) {
    if (tool < 0 || tool >= kCount || size < 1) return {};
    return paint(tool, size);
}

}  // namespace orbiclast
