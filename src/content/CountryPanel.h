#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class CountryFinder;
class GameObject;
class Scene;
class Text;
class Transform;

// The casualty board as the player sees it: a panel at the right edge on Earth, the total above
// the rows, the rows clipped to the panel and scrolled by the wheel or a drag over it. It
// redraws only when the board changed or the player scrolled.
class CasualtyPanel : public Component {
public:
    Ref<CountryFinder> finder;
    Ref<GameObject> panel;     // background and hit area, shown while the board has rows
    Ref<GameObject> viewport;  // the visible part of the rows
    Ref<GameObject> content;   // the board's row parent; scrolled by moving it
    Ref<Text> total;

    static constexpr float kRowStep = 60.0f;

    void update() override;
    float scroll() const { return scroll_; }
    // The layout gives the board less height on short screens; it redraws at the next update.
    void setMaxHeight(float height) {
        maxHeight_ = height;
        seenVersion_ = ~0ull;
    }

private:
    void apply();

    uint64_t seenVersion_ = ~0ull;
    float maxHeight_ = 440.0f;
    float scroll_ = 0.0f;
    bool dragging_ = false;
    float dragFromY_ = 0.0f;
    float dragScroll_ = 0.0f;
};

// Gives the country component its border material and its board (row template and parent),
// builds the panel under `canvas` and a "Borders" button that shows and hides the map.
void addCountryMapAndBoard(Scene& scene, CountryFinder& finder, Transform& canvas);

}  // namespace orbiclast
