#pragma once

#include <string>

#include "platform/Advertising.h"
#include "platform/Component.h"
#include "state/GameInstance.h"

namespace orbiclast {

// Rewarded videos for weapon and difficulty unlocks. It remembers what was asked for but grants
// nothing: a completed video does nothing, and a request while none is ready is only counted.
// Nothing loads its placement or schedules `showMissedVideo` unless a caller does.
class RewardedVideoAdsNew : public Component, public AdsLoadListener, public AdsShowListener {
public:
    std::string gameId;
    std::string myPlacementId = "rewardedVideo";
    GameInstance& gameInstance = GameInstance::getInstance();
    int amountOfMissedVideos = 0;
    int difficultyLevelToUnlock = 0;
    int weaponToUnlock = 0;
    bool adReady = false;

    void loadAds();
    void ShowRewardedVideoWeapon(int weapon);
    void ShowRewardedVideoDifficulty(int difficultyLevel);
    void ShowRewardedVideo();
    void showMissedVideo();

    void OnAdLoaded(const std::string& placementId) override;
    void OnAdFailedToLoad(const std::string& placementId, const std::string& error,
                          const std::string& message) override;
    void OnAdShowFailure(const std::string& placementId, const std::string& error,
                         const std::string& message) override;
    void OnAdShowStart(const std::string&) override {}
    void OnAdShowClick(const std::string&) override {}
    void OnAdShowComplete(const std::string&, AdsShowCompletionState) override {}

private:
    void show();
};

}  // namespace orbiclast
