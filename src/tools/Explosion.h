#pragma once

#include <glm/vec4.hpp>

#include "platform/Component.h"

namespace orbiclast {

// A blast on the planet's surface. When its object starts it plays the explosion sound (unless
// `playSound` is off; silent when no sound singleton exists) and turns the object so its local
// +z points away from the planet's centre (the world origin): its cone emitters then throw
// sparks and smoke up from the ground and its shockwave ring lies flat on it. It also kicks the
// camera's shake by `shake`. With the player's "Reduced flashes" on, the glowing parts under it
// (additive particles and shockwaves) start at `kReducedFlash` of their brightness and the view
// does not shake.
//
// A blast made inside the planet (a strike at the bottom of a deep pit) moves out to where the
// main camera's line to it enters the planet (the object tagged "hole_maker", a sphere of its
// world scale), lifted by a tenth, so its fire and smoke rise from the surface. With
// `screenShare` above 0 it grows, never shrinks, so that a circle of `reach` world units
// about it spans at least that share of the screen's shorter side (`reach` in the object's own
// units): the object's scale and its
// particles' sizes and speeds grow by the same factor (at most `kMaxGrowth`).
class Explosion : public Component {
public:
    static constexpr float kReducedFlash = 0.35f;
    static constexpr float kMaxGrowth = 4.0f;

    bool playSound = true;
    float shake = 0.012f;      // fraction of the view's half height
    float reach = 0.0f;        // radius of the blast's visible part, in the object's own units
    float screenShare = 0.0f;  // its smallest diameter on screen, share of the shorter side
    float growth() const { return growth_; }

    void start() override;

    // Starts the glowing parts under `root` (additive particles not yet emitted and
    // shockwaves) at `kReducedFlash` of their brightness: for any blast or glow made while
    // "Reduced flashes" is on.
    static void dimFlashes(GameObject& root);

private:
    void liftToSurface();
    void fitScreen();

    float growth_ = 1.0f;
};

// A flat ring that grows from `startScale` to `endScale` of its size over `seconds` while it
// fades out, then hides itself: the ground's shockwave. Its material is its own copy.
class Shockwave : public Component {
public:
    float seconds = 0.35f;
    float startScale = 0.15f;
    float endScale = 1.0f;
    glm::vec4 color{1.0f, 0.8f, 0.5f, 0.9f};

    void update() override;

    float age() const { return age_; }

private:
    float age_ = 0.0f;
};

}  // namespace orbiclast
