#pragma once

#include <string>

#include "platform/Advertising.h"
#include "platform/Component.h"

namespace orbiclast {

// Shows interstitial advertisements on the initializer's cadence. A request while none is
// loaded is counted as missed; a 3-second timer (first after 1 s) shows missed ones, one per
// tick, once an interstitial is ready. The placement is loaded once, when the service has
// started; a show neither clears readiness nor loads again.
class InterstitialAds : public Component, public AdsLoadListener {
public:
    InterstitialAds();

    std::string gameId;
    std::string myPlacementId = "video";
    bool testMode = false;
    bool isReady = false;
    int amountOfMissedVideos = 0;

    void start() override;
    void loadAds();
    void ShowInterstitialAd();
    void showMissedVideo();

    // Load results from the advertising service (any placement counts).
    void OnAdLoaded(const std::string& placementId) override;
    void OnAdFailedToLoad(const std::string& placementId, const std::string& error,
                          const std::string& message) override;
};

}  // namespace orbiclast
