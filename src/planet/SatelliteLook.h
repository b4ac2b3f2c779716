#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class GameObject;
class MeshRenderer;
class Texture;

// Dresses the satellite that orbits every planet as the selected planet's catalogue entry
// says (`PlanetDescriptor::satellite`): a moon is the object's own sphere renderer, its
// material tinted over the moon rock (or over plain white for a hazy moon); a probe hides the
// sphere and shows `probe`, a child of the satellite. The object itself (its name, orbit and
// collider) stays as it is: a look of another size scales the object and shrinks its sphere
// collider's radius as much, so the press target keeps its size. Applied at start and in the
// first update after the selected planet changes.
class SatelliteLook : public Component {
public:
    std::shared_ptr<Texture> rock;  // the moon rock texture
    Ref<GameObject> probe;

    void start() override;
    void update() override;

    // The look shown: the catalogue's satellite name ("Moon", "Titan", "probe", ...); empty
    // before the first planet is selected.
    const std::string& look() const { return look_; }

private:
    void apply(int planet);

    std::shared_ptr<Texture> plain_;
    glm::vec3 baseScale_{1.0f};
    float baseRadius_ = 1.0f;
    int shownPlanet_ = -2;
    std::string look_;
};

}  // namespace orbiclast
