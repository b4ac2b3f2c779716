#pragma once

#include <string>

#include "platform/Component.h"

namespace orbiclast {

// Shows interstitial advertisements on the initializer's cadence. A request while none is
// loaded is counted as missed; a 3-second timer shows missed ones, one per tick, once an
// interstitial is ready.
class InterstitialAds : public Component {
public:
    InterstitialAds();

    std::string gameId;
    std::string myPlacementId = "video";
    bool testMode = false;
    bool isReady = false;
    int amountOfMissedVideos = 0;

    void start() override;
    void ShowInterstitialAd();
    void showMissedVideo();

    // Load results from the advertising service (any placement counts).
    void OnAdLoaded(const std::string& placementId);
    void OnAdFailedToLoad(const std::string& placementId, const std::string& error,
                          const std::string& message);

    int shownCount() const { return shown_; }

private:
    void show();
    int shown_ = 0;
};

}  // namespace orbiclast
