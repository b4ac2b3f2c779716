#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "state/GameInstance.h"

namespace orbiclast {

class GameObject;
class InterstitialAds;
class MenuController;
class SCameraControl;
class SPlanetRenderer;

// Drives the game scene: start-up events and timed calls, the quality, every planet switch
// (a fresh Planet record, a redraw, all damage wiped, every missile and bomb removed, an
// interstitial every fifth reload) and the background scene mode.
//
// Its start performs the first planet reload, which needs the planet object's CountryFinder to
// have started already: the scene creates that component before this one.
class SInitializer : public Component {
public:
    SInitializer();

    Ref<SPlanetRenderer> planetRenderer;
    Ref<GameObject> dmgParent;
    Ref<InterstitialAds> interstitialAds;
    Ref<MenuController> menuContoller;
    Ref<GameObject> bgSphere;
    Ref<SCameraControl> cameraControl;
    int amountOfReloads = 0;
    GameInstance& gameInstance = GameInstance::getInstance();
    int planetIdToUnlockAsync = -1;

    void start() override;
    void update() override;

    void loadNextPlanet();
    void loadPreviousPlanet();
    void reload();
    void reloadPlanetAsync(int index);
    void reloadPlanet(int index);
    void setQuality(const std::string& quality);
    void changeSceneMode();

private:
    void track30Sec();
    void track60Sec();
    void track120Sec();
    void showAdd();
    void setQualityForced(const std::string& quality);
};

}  // namespace orbiclast
