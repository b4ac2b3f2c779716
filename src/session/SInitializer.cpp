/*
 * Runs the start-up of the game scene and the switches of planet and quality. Next, previous,
 * quality and queued requests end in `reloadPlanet`, which selects a new Planet record, has it
 * drawn, then removes the damage and projectiles left from the old one. Timed events and the
 * interstitial are called by name, as registered in the constructor. The timed interstitial and
 * the reloads share `amountOfReloads`, so a show from either restarts the count.
 */
#include "session/SInitializer.h"

#include "ads/InterstitialAds.h"
#include "camera/SCameraControl.h"
#include "countries/CountryFinder.h"
#include "deformation/MakeHole.h"
#include "menu/MenuController.h"
#include "orbiclast/Version.h"
#include "planet/SPlanetRenderer.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "state/planets/PlanetList.h"
#include "tools/Bomb.h"
#include "tools/Missile.h"

namespace orbiclast {

SInitializer::SInitializer() {
    // `invoke` and `callMethod` name these methods by string, so a name here must match the one
    // used there.
    invokable("track30Sec", &SInitializer::track30Sec);
    invokable("track60Sec", &SInitializer::track60Sec);
    invokable("track120Sec", &SInitializer::track120Sec);
    invokable("showAdd", &SInitializer::showAdd);
}

void SInitializer::start() {
    Services::analytics().customEvent("Game Start");
    Services::analytics().customEvent(
        "Application Version", {{"Application Version", std::string("v") + kApplicationVersion}});
    invoke("track30Sec", 30.0f);
    invoke("track60Sec", 60.0f);
    invoke("track120Sec", 120.0f);
    invoke("showAdd", 30.0f);
    // `setQuality` would return at once for the quality already held, so the forced form is
    // called; it also reloads the planet.
    if (isHigh(gameInstance.quality)) setQualityForced(gameInstance.quality);
}

void SInitializer::update() {
    // -1 means nothing is queued. One index is held, so of two requests made before this runs the
    // later wins.
    if (planetIdToUnlockAsync != -1) {
        const int index = planetIdToUnlockAsync;
        reloadPlanet(index);
        planetIdToUnlockAsync = -1;
    }
}

void SInitializer::track30Sec() {
    Services::analytics().customEvent("Game Duration 30 sec");
}
void SInitializer::track60Sec() {
    Services::analytics().customEvent("Game Duration 60 sec_v2");
}
void SInitializer::track120Sec() {
    Services::analytics().customEvent("Game Duration 120 sec");
}

void SInitializer::showAdd() {
    if (InterstitialAds* ads = interstitialAds.get()) ads->ShowInterstitialAd();
    amountOfReloads = 0;
}

void SInitializer::setQuality(const std::string& quality) {
    if (quality != gameInstance.quality) setQualityForced(quality);
}

void SInitializer::setQualityForced(const std::string& quality) {
    if (SPlanetRenderer* renderer = planetRenderer.get()) renderer->setQuality(quality);
    gameInstance.quality = quality;
    if (MenuController* menu = menuContoller.get()) menu->setQualityText();
    reload();
}

void SInitializer::reloadPlanetAsync(int index) {
    planetIdToUnlockAsync = index;
}

void SInitializer::reloadPlanet(int index) {
    gameInstance.isSkull = false;
    ++amountOfReloads;
    // Counts 1 to 4 pass; the fifth reload makes 5, shows the interstitial and counts from 0
    // again.
    if (amountOfReloads > 4) {
        callMethod("showAdd");
        amountOfReloads = 0;
    }
    auto planet = std::make_shared<Planet>(0);
    planet->index = index;
    // `drawPlanet` is given no index, so the new selection has to be in place before it is called.
    gameInstance.selectedPlanet = std::move(planet);

    SPlanetRenderer* renderer = planetRenderer.get();
    if (renderer) renderer->drawPlanet();
    if (GameObject* parent = dmgParent.get()) {
        for (Transform* child : parent->transform().children())
            scene().destroy(&child->gameObject());
    }
    // Projectiles aimed at the old planet would land on the new one.
    for (Missile* missile : scene().findObjectsOfType<Missile>(true))
        scene().destroy(&missile->gameObject());
    for (Bomb* bomb : scene().findObjectsOfType<Bomb>(true)) scene().destroy(&bomb->gameObject());
    if (renderer) {
        GameObject& planetObject = renderer->gameObject();
        if (auto* hole = planetObject.getComponent<MakeHole>()) hole->resetMesh();
        if (auto* countries = planetObject.getComponent<CountryFinder>()) {
            // The reset is done for whichever planet is loaded, the map redraw only when its
            // descriptor has countries.
            countries->resetState();
            if (PlanetList::has(index, &PlanetDescriptor::countries)) countries->redrawMap();
        }
    }
    Services::analytics().customEvent("Planet Loaded " + std::to_string(index));
}

void SInitializer::reload() {
    const int index = gameInstance.selectedPlanet ? gameInstance.selectedPlanet->index
                                                  : GameInstance::kEarthIndex;
    reloadPlanet(index);
    Services::analytics().customEvent("Planet Reload " + std::to_string(index));
}

void SInitializer::loadNextPlanet() {
    int n = gameInstance.selectedPlanet->index + 1;
    // `maxIndex` is itself a planet, so only the step past it wraps to 0. A planet must already be
    // selected.
    if (n > Planet::maxIndex) n = 0;
    reloadPlanet(n);
}

void SInitializer::loadPreviousPlanet() {
    int n = gameInstance.selectedPlanet->index - 1;
    if (n < 0) n = Planet::maxIndex;
    reloadPlanet(n);
}

void SInitializer::changeSceneMode() {
    GameObject* sphere = bgSphere.get();
    if (!sphere) return;
    // Read before the toggle at the end: a sphere active now is about to be hidden, so the first
    // branch places the camera for the scene without it.
    const bool active = sphere->activeSelf();
    if (SCameraControl* camera = cameraControl.get()) {
        if (active) {
            camera->setCameraPosition({0.27f, 0.0f, -4.5f}, -2.0f, -7.0f);
        } else {
            camera->setCameraPosition({0.27f, -1.5f, -6.5f}, -4.0f, -9.0f);
        }
    }
    sphere->setActive(!active);
}

}  // namespace orbiclast
