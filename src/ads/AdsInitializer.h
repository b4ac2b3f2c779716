#pragma once

#include <string>

#include "platform/Advertising.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class InterstitialAds;
class RewardedVideoAds;

// Starts the advertising service when it starts; once the service reports success it loads the
// rewarded placement, then the interstitial one. A failed start-up is ignored: nothing is ever
// loaded, so every interstitial counts as missed and every planet request is granted at once.
//
// `gameId` and `testMode` are settings: the keys below override the scene's values.
class AdsInitializer : public Component, public AdsInitializationListener {
public:
    static constexpr const char* kGameIdKey = "ads.game_id";
    static constexpr const char* kTestModeKey = "ads.test_mode";  // "1"/"true" or "0"/"false"

    Ref<RewardedVideoAds> rewardedVideoAds;  // set by the scene
    Ref<InterstitialAds> interstitialAds;    // set by the scene
    std::string gameId = "orbiclast-desktop";
    bool testMode = false;

    void start() override;
    void OnInitializationComplete() override;
    void OnInitializationFailed(const std::string& error, const std::string& message) override;

    // Whether the service has reported a successful start-up to this component.
    bool initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

}  // namespace orbiclast
