#pragma once

#include <glm/vec3.hpp>

#include "platform/Component.h"

namespace orbiclast {

// Spins its object by `factor` Euler degrees about its own axes every rendered frame (a rate
// per frame, not per second).
class rotator : public Component {  // NOLINT(readability-identifier-naming): the scene's name
public:
    glm::vec3 factor{0.0f};
    void start() override;
    void update() override;

private:
    Transform* t = nullptr;
};

// Shrinks its object's own mesh to 0.8 of its size each time a field is edited in the editor;
// it does nothing in play.
class GlowingSupport : public Component {
public:
    void onValidate() override;
};

// A marker on an object; it does nothing.
class PlanetHole : public Component {};

}  // namespace orbiclast
