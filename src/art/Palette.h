/*
 * Builds and blends the colours the painters use: rgb turns 0-255 channels into 0-1 vectors, ramp
 * maps a scalar to a colour between such stops, and smooth gives the soft masks used to mix
 * layers.
 */
#pragma once

#include <algorithm>
#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <initializer_list>

namespace orbiclast {

// Colour helpers for the generated textures.
struct ColorStop {
    float t;
    glm::vec3 color;
};

class Palette {
public:
    // Piecewise-linear colour ramp over stops sorted by t; clamps outside the range.
    static glm::vec3 ramp(std::initializer_list<ColorStop> stops, float t) {
        // The first stop is read unconditionally, so the list must not be empty.
        const ColorStop* prev = stops.begin();
        if (t <= prev->t) return prev->color;
        for (const ColorStop* s = stops.begin() + 1; s != stops.end(); ++s) {
            if (t <= s->t) {
                // The floor avoids dividing by zero when two stops share the same t.
                const float k = (t - prev->t) / std::max(s->t - prev->t, 1e-6f);
                return glm::mix(prev->color, s->color, k);
            }
            prev = s;
        }
        return prev->color;
    }
    static glm::vec3 rgb(int r, int g, int b) {
        return glm::vec3(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)) /
               255.0f;
    }
    static float smooth(float edge0, float edge1, float x) {
        // Passing edge0 above edge1 is valid and reverses the curve: smooth(24, 20, 22) is 0.5,
        // and 20 or less gives 1. The edges must differ.
        const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    }
};

}  // namespace orbiclast
