#pragma once

#include <functional>
#include <glm/vec4.hpp>
#include <utility>
#include <vector>

#include "platform/ui/Graphic.h"

namespace orbiclast {

// A horizontal value control: a track, the filled part up to the value, and a handle. A press
// on it sets the value under the pointer and a drag follows the pointer until release (the UI
// step does this, see Ui::handlePointer); the slider pressed last has the keyboard focus, and
// while it is focused the arrow keys move the value by `step` (Left/Down less, Right/Up more).
//
// Values stay within [minValue, maxValue], rounded to whole numbers with `wholeNumbers`.
// Listeners of `onValueChanged` run with the new value whenever it actually changes.
class Slider : public Graphic {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    // Keyboard step; 0 takes a twentieth of the range (1 for whole numbers at least).
    float step = 0.0f;
    bool interactable = true;
    glm::vec4 trackColor{0.18f, 0.2f, 0.28f, 0.95f};
    glm::vec4 fillColor{0.95f, 0.55f, 0.12f, 0.95f};
    glm::vec4 handleColor{0.92f, 0.95f, 1.0f, 1.0f};

    std::vector<std::function<void(float)>> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds), then notifies when the value changed.
    void setValue(float value);
    void setValueWithoutNotify(float value);
    float normalizedValue() const;

    // The value at screen x over this slider's box `screenRect` (pixels; `scale` is pixels per
    // canvas unit): the handle's centre under x, clamped to the ends.
    float valueAtScreenX(float x, const UiRect& screenRect, float scale) const;
    // Moves by `steps` keyboard steps.
    void stepBy(int steps);
    float keyStep() const;

    void update() override;
    void buildMesh(const UiRect& screenRect, float scale, UiMesh& out) const override;

    // Box of the handle inside `screenRect` for the current value.
    UiRect handleRect(const UiRect& screenRect, float scale) const;

private:
    float constrain(float value) const;
    float value_ = 0.0f;
};

}  // namespace orbiclast
