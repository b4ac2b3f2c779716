#include "ads/AdsInitializer.h"

#include "ads/InterstitialAds.h"
#include "ads/RewardedVideoAds.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace orbiclast {

void AdsInitializer::start() {
    const SettingsStore& settings = Services::settings();
    if (auto id = settings.get(kGameIdKey); id && !id->empty()) gameId = *id;
    if (auto mode = settings.get(kTestModeKey)) testMode = *mode == "1" || *mode == "true";
    Log::info("initilalize ADs");
    Services::advertising().initialize(gameId, testMode,
                                       listenerHandle<AdsInitializationListener>(this));
}

void AdsInitializer::OnInitializationComplete() {
    initialized_ = true;
    if (RewardedVideoAds* rewarded = rewardedVideoAds.get()) rewarded->loadAds();
    if (InterstitialAds* interstitial = interstitialAds.get()) interstitial->loadAds();
}

void AdsInitializer::OnInitializationFailed(const std::string& /*error*/,
                                            const std::string& /*message*/) {}

}  // namespace orbiclast
