#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/Component.h"

namespace orbiclast {

// An axis-aligned rectangle; in UI code y grows upwards, as screen points do.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool contains(const glm::vec2& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// Placement of a UI object inside its parent's rectangle, in canvas units.
//
// The anchors are fractions of the parent rectangle (equal anchors: a fixed-size box attached
// to that point; spread anchors: a box that stretches with the parent by `sizeDelta` more than
// the anchored span). `pivot` is the point of the own box (0..1) that sits at the position.
// The position has two faces that stay in step: `anchoredPosition` (the pivot's offset from
// the anchor point, kept when the parent resizes) and the object's Transform local position
// (the pivot's offset from the parent's pivot). Writing the transform's local position directly
// works too: the next layout pass reads it back into `anchoredPosition` under the parent's
// current size. The transform's local scale scales the box (and its children) about the pivot.
//
// A UI object without a RectTransform behaves as one stretched over its parent (anchors 0..1,
// no size delta, pivot in the middle) positioned by its local position.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    glm::vec2 anchoredPosition() const;
    void setAnchoredPosition(const glm::vec2& position);

    // Width and height in canvas units under the parent's current size.
    glm::vec2 size() const;
    // Sets `sizeDelta` so that the box has this size with the current anchors.
    void setSize(const glm::vec2& size);
    // The box around the pivot, in this object's own units (the pivot is the origin).
    UiRect rect() const;

    // Convenience set-ups.
    void setAnchors(const glm::vec2& min, const glm::vec2& max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Stretches over the parent with `inset` canvas units of margin on every side.
    void stretch(float inset = 0.0f);

    // Brings the transform's local position and `anchoredPosition` into step for the parent's
    // current size (the UI layout runs this top-down before drawing and hit-testing).
    void syncLayout();

    // The box of any UI object in its own units: a canvas's full rectangle, a RectTransform's
    // rect, or for a plain object the box stretched over its parent's.
    static UiRect localRectOf(const GameObject& object);

private:
    void pull() const;
    void push();
    glm::vec2 anchorReference() const;

    mutable glm::vec2 anchored_{0.0f};
    mutable glm::vec3 synced_{-3.0e38f};
};

}  // namespace orbiclast
