#include "platform/ScriptedAdvertising.h"

#include <algorithm>

namespace orbiclast {

void ScriptedAdvertising::initialize(const std::string& gameId, bool testMode,
                                     std::weak_ptr<AdsInitializationListener> listener) {
    ++initializations_;
    gameId_ = gameId;
    testMode_ = testMode;
    initListener_ = std::move(listener);
}

void ScriptedAdvertising::load(const std::string& placementId,
                               std::weak_ptr<AdsLoadListener> listener) {
    loads_.push_back(placementId);
    waiting_.push_back({placementId, std::move(listener)});
}

void ScriptedAdvertising::show(const std::string& placementId,
                               std::weak_ptr<AdsShowListener> listener) {
    shows_.push_back({placementId, !listener.expired()});
    onScreen_ = placementId;
    showListener_ = std::move(listener);
}

std::optional<std::string> ScriptedAdvertising::showing() const {
    return onScreen_;
}

void ScriptedAdvertising::completeInitialization() {
    initialized_ = true;
    if (auto l = initListener_.lock()) l->OnInitializationComplete();
}

void ScriptedAdvertising::failInitialization(const std::string& error) {
    initialized_ = false;
    if (auto l = initListener_.lock()) l->OnInitializationFailed(error, "scripted failure");
}

bool ScriptedAdvertising::loadSucceeds(const std::string& placementId) {
    return loadFails(placementId, std::string());
}

bool ScriptedAdvertising::loadFails(const std::string& placementId, const std::string& error) {
    std::vector<WaitingLoad> answered;
    std::erase_if(waiting_, [&](WaitingLoad& w) {
        if (w.placementId != placementId) return false;
        answered.push_back(std::move(w));
        return true;
    });
    // Listeners may load again while they are answered; those wait for the next answer.
    for (const WaitingLoad& w : answered) {
        auto l = w.listener.lock();
        if (!l) continue;
        if (error.empty()) {
            l->OnAdLoaded(placementId);
        } else {
            l->OnAdFailedToLoad(placementId, error, "scripted failure");
        }
    }
    return !answered.empty();
}

bool ScriptedAdvertising::showCompletes(AdsShowCompletionState state) {
    if (!onScreen_) return false;
    return reportCompletion(*onScreen_, state);
}

bool ScriptedAdvertising::reportCompletion(const std::string& placementId,
                                           AdsShowCompletionState state) {
    if (!onScreen_) return false;
    auto listener = showListener_.lock();
    onScreen_.reset();
    showListener_.reset();
    if (listener) listener->OnAdShowComplete(placementId, state);
    return true;
}

bool ScriptedAdvertising::showFails(const std::string& error) {
    if (!onScreen_) return false;
    const std::string placementId = *onScreen_;
    auto listener = showListener_.lock();
    onScreen_.reset();
    showListener_.reset();
    if (listener) listener->OnAdShowFailure(placementId, error, "scripted failure");
    return true;
}

std::vector<std::string> ScriptedAdvertising::loads() const {
    return loads_;
}

int ScriptedAdvertising::showCount(const std::string& placementId) const {
    return static_cast<int>(std::count_if(shows_.begin(), shows_.end(), [&](const Request& r) {
        return r.placementId == placementId;
    }));
}

}  // namespace orbiclast
