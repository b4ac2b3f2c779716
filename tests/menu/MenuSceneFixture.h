#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ads/InterstitialAds.h"
#include "ads/RewardedVideoAds.h"
#include "game/GameSceneFixture.h"
#include "menu/MenuController.h"
#include "platform/GameObject.h"
#include "platform/ScriptedAdvertising.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "session/SInitializer.h"

namespace orbiclast::test {

// The game scene with a settings store (in memory unless `storePath` names its file; optionally
// holding a stored unlock value before the scene starts) and the scripted advertising service.
class MenuSceneFixture : public GameSceneFixture {
protected:
    void SetUp() override {
        store = std::make_shared<SettingsStore>(storePath);
        if (stored) store->set(MenuController::ALLOWED_PLANETS_KEY, *stored);
        Services::setSettings(store);
        ads = std::make_shared<ScriptedAdvertising>();
        Services::setAdvertising(ads);
        GameSceneFixture::SetUp();
    }

    MenuController& menu() { return *t.scene().findObjectOfType<MenuController>(true); }
    SInitializer& init() { return *t.scene().findObjectOfType<SInitializer>(true); }
    RewardedVideoAds& rewarded() { return *t.scene().findObjectOfType<RewardedVideoAds>(true); }
    InterstitialAds& interstitial() { return *t.scene().findObjectOfType<InterstitialAds>(true); }
    int planet() const { return GameInstance::getInstance().selectedPlanet->index; }
    std::optional<std::string> storedText() const {
        return store->get(MenuController::ALLOWED_PLANETS_KEY);
    }

    // The ids whose buttons show the lock mark, in button order.
    std::vector<int> lockedButtons() {
        std::vector<int> out;
        for (const auto& b : menu().buttons()) {
            const auto images = b.object->getComponentsInChildren<RawImage>(true);
            if (images.size() > 1 && images[1]->gameObject().activeSelf())
                out.push_back(b.planetId);
        }
        return out;
    }
    // Live children of the sub-menu after the frame's destruction step.
    int liveSubMenuChildren() {
        int n = 0;
        for (const Transform* c : menu().subMenuParent->transform().children()) {
            n += c->gameObject().isDestroyed() ? 0 : 1;
        }
        return n;
    }

    std::string storePath;
    std::optional<std::string> stored;
    std::shared_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedAdvertising> ads;
};

}  // namespace orbiclast::test
