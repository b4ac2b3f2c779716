#include "ads/RewardedVideoAds.h"

#include "menu/MenuController.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace orbiclast {

RewardedVideoAds::RewardedVideoAds() {
    invokable("showMissedVideo", &RewardedVideoAds::showMissedVideo);
}

void RewardedVideoAds::start() {
    invokeRepeating("showMissedVideo", 1.0f, 3.0f);
}

void RewardedVideoAds::loadAds() {
    Services::advertising().load(myPlacementId, listenerHandle<AdsLoadListener>(this));
}

void RewardedVideoAds::show() {
    Services::advertising().show(myPlacementId, listenerHandle<AdsShowListener>(this));
}

void RewardedVideoAds::ShowRewardedVideo(int planetId) {
    planetToUnlock = planetId;
    if (adReady) {
        show();
        return;
    }
    Services::analytics().customEvent("Rewarded Video Not Loaded");
    Log::info("Rewarded video is not ready at the moment! Please try again later!");
    if (MenuController* menu = menuController.get()) menu->addAllowedPlanetAsync(planetToUnlock);
    if (loadPlanetNextFrame) loadPlanetNextFrame(planetToUnlock);
    ++amountOfMissedVideos;
}

void RewardedVideoAds::showMissedVideo() {
    if (amountOfMissedVideos > 0 && adReady) {
        --amountOfMissedVideos;
        show();
        Services::analytics().customEvent("Rewarded Video Loaded Delayed");
    }
}

void RewardedVideoAds::OnAdLoaded(const std::string& /*placementId*/) {
    adReady = true;
}

void RewardedVideoAds::OnAdFailedToLoad(const std::string& /*placementId*/,
                                        const std::string& /*error*/,
                                        const std::string& /*message*/) {
    adReady = false;
}

void RewardedVideoAds::OnAdShowFailure(const std::string& /*placementId*/,
                                       const std::string& /*error*/,
                                       const std::string& /*message*/) {
    loadAds();
}

void RewardedVideoAds::OnAdShowStart(const std::string& /*placementId*/) {}
void RewardedVideoAds::OnAdShowClick(const std::string& /*placementId*/) {}

void RewardedVideoAds::OnAdShowComplete(const std::string& placementId,
                                        AdsShowCompletionState state) {
    if (placementId != myPlacementId) return;
    if (state == AdsShowCompletionState::SKIPPED || state == AdsShowCompletionState::COMPLETED) {
        if (loadPlanetNextFrame) loadPlanetNextFrame(planetToUnlock);
        if (MenuController* menu = menuController.get())
            menu->addAllowedPlanetAsync(planetToUnlock);
    }
    loadAds();
}

}  // namespace orbiclast
