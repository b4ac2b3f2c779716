#include "planet/SAtmosphere.h"

#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"

namespace orbiclast {

void SAtmosphere::start() {
    if (GameObject* shell = atmoshpere.get()) atmosphereMesh = shell->getComponent<MeshRenderer>();
}

void SAtmosphere::update() {
    MeshRenderer* renderer = atmosphereMesh.get();
    const Planet* planet = gameInstance.selectedPlanet.get();
    if (!renderer || !planet) return;
    const float oxygen = static_cast<float>(planet->oxygen);
    const float maxOxygen = static_cast<float>(planet->maxOxygen);
    const float ratio = oxygen / maxOxygen;
    const float glow = ratio > 0.0f ? ratio * 0.5f : 0.0f;
    renderer->material()->setFloat("Vector1_A4FFD37B", glow);
    // Without oxygen the shell adds nothing to any pixel: it is not drawn at all.
    if (renderer->enabled() != (glow > 0.0f)) renderer->setEnabled(glow > 0.0f);
}

}  // namespace orbiclast
