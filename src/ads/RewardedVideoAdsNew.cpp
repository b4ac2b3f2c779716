#include "ads/RewardedVideoAdsNew.h"

#include "platform/Log.h"
#include "platform/Services.h"

namespace orbiclast {

void RewardedVideoAdsNew::loadAds() {
    Services::advertising().load(myPlacementId, listenerHandle<AdsLoadListener>(this));
}

void RewardedVideoAdsNew::show() {
    Services::advertising().show(myPlacementId, listenerHandle<AdsShowListener>(this));
}

void RewardedVideoAdsNew::ShowRewardedVideoWeapon(int weapon) {
    weaponToUnlock = weapon;
    ShowRewardedVideo();
}

void RewardedVideoAdsNew::ShowRewardedVideoDifficulty(int difficultyLevel) {
    difficultyLevelToUnlock = difficultyLevel;
    ShowRewardedVideo();
}

void RewardedVideoAdsNew::ShowRewardedVideo() {
    if (adReady) {
        show();
        return;
    }
    Services::analytics().customEvent("Rewarded Video Not Loaded");
    Log::info("Rewarded video is not ready at the moment! Please try again later!");
    ++amountOfMissedVideos;
}

void RewardedVideoAdsNew::showMissedVideo() {
    if (amountOfMissedVideos > 0 && adReady) {
        --amountOfMissedVideos;
        show();
        Services::analytics().customEvent("Rewarded Video Loaded Delayed");
    }
}

void RewardedVideoAdsNew::OnAdLoaded(const std::string& /*placementId*/) {
    adReady = true;
}

void RewardedVideoAdsNew::OnAdFailedToLoad(const std::string& /*placementId*/,
                                           const std::string& /*error*/,
                                           const std::string& /*message*/) {
    adReady = false;
}

void RewardedVideoAdsNew::OnAdShowFailure(const std::string& /*placementId*/,
                                          const std::string& /*error*/,
                                          const std::string& /*message*/) {
    loadAds();
}

}  // namespace orbiclast
