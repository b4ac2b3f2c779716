#pragma once

#include <algorithm>
#include <cstdint>
#include <glm/vec4.hpp>
#include <vector>

namespace orbiclast {

// A CPU-side RGBA8 picture, the form in which generated assets reach the renderer.
//
// Row 0 is the bottom row (texture coordinate v = 0), the order OpenGL expects, so the pixels
// upload without flipping; code that writes image files (top row first) flips. Channels are
// straight (not premultiplied) alpha.
struct ImageData {
    static constexpr int kChannels = 4;

    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, rows bottom to top

    ImageData() = default;
    ImageData(int w, int h)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    size_t byteSize() const { return pixels.size(); }

    uint8_t* pixel(int x, int y) { return pixels.data() + offset(x, y); }
    const uint8_t* pixel(int x, int y) const { return pixels.data() + offset(x, y); }

    // Colour in [0, 1] per channel.
    glm::vec4 color(int x, int y) const {
        const uint8_t* p = pixel(x, y);
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    }
    // Clamps to [0, 1] and rounds to the nearest byte.
    void setColor(int x, int y, glm::vec4 c) {
        uint8_t* p = pixel(x, y);
        for (int i = 0; i < 4; ++i) p[i] = toByte(c[i]);
    }

    static uint8_t toByte(float value) {
        return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

private:
    size_t offset(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
};

}  // namespace orbiclast
