#pragma once

#include <cstdint>
#include <glm/vec2.hpp>

#include "platform/Component.h"

namespace orbiclast {

class Scene;

// A short sway of the view after a blast. It sits on the main camera; whoever frames that
// camera adds `offset` to its lens shift every frame, so the picture moves and nothing in the
// scene does.
//
// A kick starts a shake of `kSeconds` at the given strength (a fraction of the view's half
// height), or raises a running one; it swings at two fixed frequencies under an envelope that
// falls to zero, so it is the same in every replay of the same frames and it always ends. With
// the player's "Reduced flashes" on there is no shake at all.
class CameraShake : public Component {
public:
    static constexpr float kSeconds = 0.4f;

    // Kicks the main camera's shake of `scene`, if it has one and the player allows shaking.
    static void kick(Scene& scene, float strength);
    void kick(float strength);

    void update() override;

    bool active() const { return strength_ > 0.0f; }
    // The lens offset for this frame, in normalised device units for a view of `aspect`
    // (width over height), so the sway is as wide as it is tall. Zero when still.
    glm::vec2 offset(float aspect) const;

private:
    float strength_ = 0.0f;
    float age_ = 0.0f;
    uint32_t kicks_ = 0;  // varies the swing's phase from one shake to the next
};

}  // namespace orbiclast
