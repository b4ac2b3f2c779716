#pragma once

#include <glm/vec3.hpp>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class Camera;

// Orbit and zoom of the view. It sits on a pivot at the planet's centre; the main camera is a
// child of the pivot on its negative local z axis, looking at the centre.
//
// After all frame updates (lateUpdate) it first eases the camera's local z towards the target
// depth at `zoomSpeed` units per second (nothing moves within 0.2 of it), then reads input:
// - with fingers down: a pinch sets the target depth to the current depth + change / 10; a
//   one-finger drag turns the pivot by 0.15 degrees per pixel of this frame's movement;
// - without: the wheel moves the target depth by 0.5 per frame it turns; mouse button 0 held
//   turns the pivot every frame by `dragSpeed` x the pointer's offset from where it went down,
//   in fractions of the screen.
// The target depth is kept within [`minSize`, `maxSize`]. Pitch stays strictly between -90
// and 90 degrees, yaw is free, there is no roll. A press that begins on the planet (an object
// named with "SPlanet") belongs to the weapons: while "Fire1" is held it turns nothing.
//
// The main camera is taken when the component starts; without one the component does nothing.
class SCameraControl : public Component {
public:
    // Depth limits (the camera's local z; negative, in front of the planet).
    float minSize = -7.0f;  // farthest
    float maxSize = -2.0f;  // nearest
    float dragSpeed = 3.0f;
    float zoomSpeed = 3.0f;  // depth units per second

    void start() override;
    void lateUpdate() override;

    // Adds `xDrag` degrees of yaw and takes `yDrag` degrees off the pitch (refused when the
    // result leaves (-90, 90)), then sets the pivot's world rotation to (pitch, yaw, 0).
    void rotateCamera(float xDrag, float yDrag);
    // Puts the camera at local `newPosition` at once, with its z as the target depth (so no
    // zoom motion follows), and makes [newMin, newMax] the depth limits; all three scaled by
    // the reach.
    void setCameraPosition(const glm::vec3& newPosition, float newMax, float newMin);
    // How far the camera stands back, as a factor on every placement (1 by default; more for
    // a planet whose ring reaches past the usual place). A change rescales the current place,
    // target depth and limits about the pivot, so a mode's placement and a zoom are kept.
    void setReach(float factor);
    float reach() const { return reach_; }

    // State, for the game and its tests.
    float targetDepth() const { return newSize; }
    float yaw() const { return rotX; }
    float pitch() const { return rotY; }
    bool pressMovesCamera() const { return moveCamera; }
    const glm::vec3& dragStart() const { return dragOrigin; }

private:
    // False when the pointer's ray hits an object whose name contains "SPlanet".
    bool shallMoveCamera() const;
    void clampTarget();

    Ref<Camera> camera;
    glm::vec3 dragOrigin{0.0f};
    bool moveCamera = true;
    float newSize = 0.0f;  // target depth, despite the name
    float reach_ = 1.0f;
    float rotX = 0.0f;
    float rotY = 0.0f;
};

}  // namespace orbiclast
