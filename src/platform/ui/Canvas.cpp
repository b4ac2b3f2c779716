#include "platform/ui/Canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/Screen.h"

namespace orbiclast {
namespace {

std::atomic<uint64_t> canvasesConstructed{0};

}  // namespace

Canvas::Canvas() {
    canvasesConstructed.fetch_add(1, std::memory_order_relaxed);
}

uint64_t Canvas::constructed() {
    return canvasesConstructed.load(std::memory_order_relaxed);
}

float Canvas::scaleFactor() const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return std::max(1e-3f, constantScaleFactor);
    const float w =
        std::log2(static_cast<float>(Screen::width()) / std::max(1.0f, referenceResolution.x));
    const float h =
        std::log2(static_cast<float>(Screen::height()) / std::max(1.0f, referenceResolution.y));
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * m);
}

glm::vec2 Canvas::size() const {
    return glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) /
           scaleFactor();
}

}  // namespace orbiclast
