/*
 * Turns the live state of the menu and of advertising into JSON objects whose keys keep their
 * insertion order. Both functions look their components up in the scene and read them without
 * changing anything, and a missing component shortens the result instead of failing. The comfort
 * settings and the placement on screen come from the global services, not from the scene.
 */
#include "scenes/MenuStateDump.h"

#include <nlohmann/json.hpp>

#include "ads/AdsInitializer.h"
#include "ads/InterstitialAds.h"
#include "ads/RewardedVideoAds.h"
#include "menu/MenuController.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Text.h"
#include "state/ComfortSettings.h"
#include "state/GameInstance.h"

namespace orbiclast {

nlohmann::ordered_json dumpMenuState(const Scene& scene) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    const MenuController* menu = scene.findObjectOfType<MenuController>(true);
    // Without a menu the result is the empty object, so a reader has to test for the keys.
    if (!menu) return out;
    out["opened"] = menu->opened;
    // A std::set iterates in order.
    out["allowedPlanets"] = nlohmann::ordered_json(menu->allowedPlanets);
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    for (const MenuController::MenuButton& b : menu->buttons()) {
        // Buttons without an object are left out, so an entry's index need not match its index in
        // the menu.
        if (!b.object) continue;
        // A negative id would wrap to a huge size_t, so the one upper-bound test below rejects it
        // too and the name comes out empty.
        const auto id = static_cast<size_t>(b.planetId);
        buttons.push_back({{"planetId", b.planetId},
                           {"name", id < GameInstance::planetNames.size()
                                        ? std::string(GameInstance::planetNames[id])
                                        : std::string()},
                           {"locked", b.locked}});
    }
    out["buttons"] = buttons;
    out["roadmapVisible"] = menu->roadmapVisible();
    out["settingsVisible"] = menu->settingsVisible();
    const Text* quality = menu->qualityText.get();
    out["qualityText"] = quality ? quality->text : std::string();
    const ComfortSettings comfort = ComfortSettings::read(Services::settings());
    out["comfort"] = {{"uiScale", comfort.uiScalePercent},
                      {"reducedFlashes", comfort.reducedFlashes},
                      {"familyMode", comfort.familyMode}};
    return out;
}

nlohmann::ordered_json dumpAdsState(const Scene& scene) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    const AdsInitializer* initializer = scene.findObjectOfType<AdsInitializer>(true);
    // A missing initializer reads as false, just like one that is not initialized yet.
    out["initialized"] = initializer && initializer->initialized();
    if (const InterstitialAds* i = scene.findObjectOfType<InterstitialAds>(true)) {
        out["interstitial"] = {{"ready", i->isReady}, {"missed", i->amountOfMissedVideos}};
    }
    if (const RewardedVideoAds* r = scene.findObjectOfType<RewardedVideoAds>(true)) {
        out["rewarded"] = {{"ready", r->adReady},
                           {"missed", r->amountOfMissedVideos},
                           {"planetToUnlock", r->planetToUnlock}};
    }
    const auto showing = Services::advertising().showing();
    // A default-constructed json value is null.
    out["showing"] = showing ? nlohmann::ordered_json(*showing) : nlohmann::ordered_json();
    return out;
}

}  // namespace orbiclast
