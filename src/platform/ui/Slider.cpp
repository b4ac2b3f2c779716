#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"
#include "platform/ui/Ui.h"

namespace orbiclast {
namespace {

constexpr float kHandleWidth = 24.0f;   // canvas units
constexpr float kTrackHeight = 10.0f;   // canvas units
constexpr float kHandleHeight = 44.0f;  // canvas units

float handleInset(const UiRect& r, float scale) {
    return std::min(kHandleWidth * 0.5f * scale, r.width() * 0.25f);
}

}  // namespace

float Slider::constrain(float value) const {
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    if (!std::isfinite(value)) value = lo;
    value = std::clamp(value, lo, hi);
    if (wholeNumbers) value = std::round(value);
    return value;
}

void Slider::setValue(float value) {
    const float next = constrain(value);
    if (next == value_) return;
    value_ = next;
    const auto listeners = onValueChanged;
    for (const auto& listener : listeners) {
        if (listener) listener(value_);
    }
}

void Slider::setValueWithoutNotify(float value) {
    value_ = constrain(value);
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    return range == 0.0f ? 0.0f : std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

float Slider::valueAtScreenX(float x, const UiRect& r, float scale) const {
    // The handle's centre travels between half a handle from either end.
    const float inset = handleInset(r, scale);
    const float span = r.width() - 2.0f * inset;
    const float t = span > 0.0f ? std::clamp((x - r.min.x - inset) / span, 0.0f, 1.0f) : 0.0f;
    return minValue + t * (maxValue - minValue);
}

float Slider::keyStep() const {
    float s = step > 0.0f ? step : std::abs(maxValue - minValue) / 20.0f;
    if (wholeNumbers) s = std::max(1.0f, std::round(s));
    return s;
}

void Slider::stepBy(int steps) {
    setValue(value_ + static_cast<float>(steps) * keyStep());
}

void Slider::update() {
    if (!interactable || Ui::focusedSlider() != this) return;
    int steps = 0;
    if (Input::getKeyDown(Key::Left) || Input::getKeyDown(Key::Down)) --steps;
    if (Input::getKeyDown(Key::Right) || Input::getKeyDown(Key::Up)) ++steps;
    if (steps != 0) stepBy(steps);
}

UiRect Slider::handleRect(const UiRect& r, float scale) const {
    const float inset = handleInset(r, scale);
    const float half = inset;
    const float cx = r.min.x + inset + normalizedValue() * (r.width() - 2.0f * inset);
    const float h = std::min(kHandleHeight * scale, r.height()) * 0.5f;
    const float cy = r.center().y;
    return UiRect{{cx - half, cy - h}, {cx + half, cy + h}};
}

void Slider::buildMesh(const UiRect& r, float scale, UiMesh& out) const {
    const glm::vec4 t = tint * color;
    const float h = std::min(kTrackHeight * scale, r.height());
    const float cy = r.center().y;
    const UiRect track{{r.min.x, cy - h * 0.5f}, {r.max.x, cy + h * 0.5f}};
    const UiRect handle = handleRect(r, scale);
    const UiRect fill{track.min, {handle.center().x, track.max.y}};
    const UiRect uv{{0.0f, 0.0f}, {1.0f, 1.0f}};
    out.addQuad(track, uv, trackColor * t, nullptr);
    out.addQuad(fill, uv, fillColor * t, nullptr);
    const glm::vec4 handleTint =
        Ui::focusedSlider() == this ? glm::vec4(1.0f) : glm::vec4(0.85f, 0.85f, 0.85f, 1.0f);
    out.addQuad(handle, uv, handleColor * handleTint * t, nullptr);
}

}  // namespace orbiclast
