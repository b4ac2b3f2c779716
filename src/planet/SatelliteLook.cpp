#include "planet/SatelliteLook.h"

#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/SphereCollider.h"
#include "platform/Texture.h"
#include "state/GameInstance.h"
#include "state/planets/PlanetList.h"

namespace orbiclast {

void SatelliteLook::start() {
    plain_ = std::make_shared<Texture2D>(2, 2, glm::u8vec4(255, 255, 255, 255));
    baseScale_ = transform().localScale();
    if (const auto* collider = gameObject().getComponent<SphereCollider>()) {
        baseRadius_ = collider->radius;
    }
    update();
}

void SatelliteLook::update() {
    const auto& selected = GameInstance::getInstance().selectedPlanet;
    const int planet = selected ? selected->index : -1;
    if (planet != shownPlanet_) apply(planet);
}

void SatelliteLook::apply(int planet) {
    shownPlanet_ = planet;
    const PlanetDescriptor* entry = PlanetList::find(planet);
    if (!entry) {
        look_.clear();
        return;
    }
    const PlanetSatellite& look = entry->satellite;
    look_ = look.name;
    if (auto* sphere = gameObject().getComponent<MeshRenderer>()) {
        sphere->setEnabled(!look.probe);
        if (Material* m = sphere->material(); m && !look.probe) {
            m->setMainTexture(look.hazy ? plain_ : rock);
            m->setColor(look.tint);
        }
    }
    if (GameObject* craft = probe.get()) craft->setActive(look.probe);
    const float size = look.size > 0.0f ? look.size : 1.0f;
    transform().setLocalScale(baseScale_ * size);
    if (auto* collider = gameObject().getComponent<SphereCollider>()) {
        collider->radius = baseRadius_ / size;
    }
}

}  // namespace orbiclast
