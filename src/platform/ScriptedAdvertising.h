#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Advertising.h"

namespace orbiclast {

// An advertising service for tests: it records every request and answers only when the test
// says so, each answer going to the listener of the matching request (the test plays the part
// of the main loop). A show stays "on screen" until the test completes or fails it.
class ScriptedAdvertising final : public Advertising {
public:
    struct Request {
        std::string placementId;  // empty for an initialisation
        bool withListener = false;
    };

    void initialize(const std::string& gameId, bool testMode,
                    std::weak_ptr<AdsInitializationListener> listener) override;
    void load(const std::string& placementId, std::weak_ptr<AdsLoadListener> listener) override;
    void show(const std::string& placementId, std::weak_ptr<AdsShowListener> listener) override;

    bool isInitialized() const override { return initialized_; }
    std::optional<std::string> showing() const override;

    // Answers to the last initialisation.
    void completeInitialization();
    void failInitialization(const std::string& error = "INTERNAL_ERROR");
    // Answers every load of `placementId` still waiting; false when none waits.
    bool loadSucceeds(const std::string& placementId);
    bool loadFails(const std::string& placementId, const std::string& error = "NO_FILL");
    // Ends the advertisement on screen; false when none is.
    bool showCompletes(AdsShowCompletionState state);
    bool showFails(const std::string& error = "VIDEO_PLAYER_ERROR");
    // Reports a completion of `placementId` to the listener of the advertisement on screen,
    // whatever it shows (a service may report another placement).
    bool reportCompletion(const std::string& placementId, AdsShowCompletionState state);

    int initializations() const { return initializations_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    std::vector<std::string> loads() const;
    const std::vector<Request>& shows() const { return shows_; }
    int showCount(const std::string& placementId) const;
    size_t waitingLoads() const { return waiting_.size(); }

private:
    struct WaitingLoad {
        std::string placementId;
        std::weak_ptr<AdsLoadListener> listener;
    };

    int initializations_ = 0;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = false;
    std::weak_ptr<AdsInitializationListener> initListener_;
    std::vector<std::string> loads_;
    std::vector<WaitingLoad> waiting_;
    std::vector<Request> shows_;
    std::optional<std::string> onScreen_;
    std::weak_ptr<AdsShowListener> showListener_;
};

}  // namespace orbiclast
