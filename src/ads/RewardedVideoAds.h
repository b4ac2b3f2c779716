#pragma once

#include <functional>
#include <string>

#include "platform/Advertising.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "state/GameInstance.h"

namespace orbiclast {

class MenuController;

// Rewarded videos that unlock planets. A request while a video is ready shows it; when it ends
// completed or skipped, the planet of the last request is handed to the menu (unlock, through
// its pending field) and to `loadPlanetNextFrame` (the scene initializer's pending reload), both
// applied in their next frame. A request
// while none is ready grants the planet at once and counts a missed video, which a 3-second
// timer (first after 1 s) shows later, one per tick, once a video has loaded.
//
// Every show result for the rewarded placement loads it again; results for other placements
// are ignored.
class RewardedVideoAds : public Component, public AdsLoadListener, public AdsShowListener {
public:
    RewardedVideoAds();

    std::string gameId;
    bool testMode = false;
    std::string myPlacementId = "rewardedVideo";
    GameInstance& gameInstance = GameInstance::getInstance();
    Ref<MenuController> menuController;  // set by the scene
    // Loads a planet in the next frame; set by the scene, unset: nothing is loaded.
    std::function<void(int planetId)> loadPlanetNextFrame;
    int planetToUnlock = 0;
    int amountOfMissedVideos = 0;
    bool adReady = false;

    void start() override;
    void loadAds();
    void ShowRewardedVideo(int planetId);
    void showMissedVideo();

    void OnAdLoaded(const std::string& placementId) override;
    void OnAdFailedToLoad(const std::string& placementId, const std::string& error,
                          const std::string& message) override;
    void OnAdShowFailure(const std::string& placementId, const std::string& error,
                         const std::string& message) override;
    void OnAdShowStart(const std::string& placementId) override;
    void OnAdShowClick(const std::string& placementId) override;
    void OnAdShowComplete(const std::string& placementId, AdsShowCompletionState state) override;

private:
    void show();
};

}  // namespace orbiclast
