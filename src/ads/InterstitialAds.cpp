#include "ads/InterstitialAds.h"

#include "platform/Log.h"
#include "platform/Services.h"

namespace orbiclast {

InterstitialAds::InterstitialAds() {
    invokable("showMissedVideo", &InterstitialAds::showMissedVideo);
}

void InterstitialAds::start() {
    Log::info("Inter ADs");
    invokeRepeating("showMissedVideo", 1.0f, 3.0f);
}

void InterstitialAds::loadAds() {
    Services::advertising().load(myPlacementId, listenerHandle<AdsLoadListener>(this));
}

void InterstitialAds::ShowInterstitialAd() {
    if (isReady) {
        Services::advertising().show(myPlacementId);
        return;
    }
    Services::analytics().customEvent("Interstitial Ad Not Loaded");
    ++amountOfMissedVideos;
    Log::info("Interstitial ad not ready at the moment! Please try again later!");
}

void InterstitialAds::showMissedVideo() {
    if (amountOfMissedVideos > 0 && isReady) {
        --amountOfMissedVideos;
        Services::advertising().show(myPlacementId);
        Services::analytics().customEvent("Interstitial Ad Loaded Delayed");
    }
}

void InterstitialAds::OnAdLoaded(const std::string& /*placementId*/) {
    isReady = true;
}

void InterstitialAds::OnAdFailedToLoad(const std::string& /*placementId*/,
                                       const std::string& /*error*/,
                                       const std::string& /*message*/) {
    isReady = false;
}

}  // namespace orbiclast
