#include "platform/SimulatedAdvertising.h"

#include <algorithm>

namespace orbiclast {

std::optional<SimulatedAdvertising::Mode> SimulatedAdvertising::modeFromName(
    std::string_view name) {
    if (name == "normal") return Mode::Normal;
    if (name == "off") return Mode::Off;
    if (name == "no-fill") return Mode::NoFill;
    if (name == "slow") return Mode::Slow;
    return std::nullopt;
}

const char* SimulatedAdvertising::modeName(Mode mode) {
    switch (mode) {
        case Mode::Normal:
            return "normal";
        case Mode::Off:
            return "off";
        case Mode::NoFill:
            return "no-fill";
        case Mode::Slow:
            return "slow";
    }
    return "normal";
}

void SimulatedAdvertising::after(float delay, std::function<void()> deliver) {
    const double due = now_ + static_cast<double>(std::max(delay, 0.0f));
    // Kept sorted by due time; equal times keep their request order.
    auto at = std::upper_bound(pending_.begin(), pending_.end(), due,
                               [](double d, const Pending& p) { return d < p.due; });
    pending_.insert(at, Pending{due, std::move(deliver)});
}

void SimulatedAdvertising::initialize(const std::string& gameId, bool testMode,
                                      std::weak_ptr<AdsInitializationListener> listener) {
    gameId_ = gameId;
    testMode_ = testMode;
    const bool fails = mode_ == Mode::Off;
    after(kInitializationDelay, [this, fails, listener] {
        initialized_ = !fails;
        auto l = listener.lock();
        if (!l) return;
        if (fails) {
            l->OnInitializationFailed("INTERNAL_ERROR", "the advertising network is switched off");
        } else {
            l->OnInitializationComplete();
        }
    });
}

void SimulatedAdvertising::load(const std::string& placementId,
                                std::weak_ptr<AdsLoadListener> listener) {
    const float delay = mode_ == Mode::Slow ? kSlowLoadDelay : kLoadDelay;
    after(delay, [this, placementId, listener] {
        std::string error, message;
        if (!initialized_) {
            error = "NOT_INITIALIZED";
            message = "the advertising network has not started";
        } else if (mode_ == Mode::NoFill) {
            error = "NO_FILL";
            message = "no advertisement is available for " + placementId;
        } else {
            loaded_[placementId] = true;
        }
        auto l = listener.lock();
        if (!l) return;
        if (error.empty()) {
            l->OnAdLoaded(placementId);
        } else {
            l->OnAdFailedToLoad(placementId, error, message);
        }
    });
}

void SimulatedAdvertising::show(const std::string& placementId,
                                std::weak_ptr<AdsShowListener> listener) {
    std::string error, message;
    const auto it = loaded_.find(placementId);
    if (screen_) {
        error = "ALREADY_SHOWING";
        message = "another advertisement is on screen";
    } else if (it == loaded_.end() || !it->second) {
        error = "NOT_READY";
        message = placementId + " has not loaded";
    }
    if (!error.empty()) {
        after(0.0f, [placementId, listener, error, message] {
            if (auto l = listener.lock()) l->OnAdShowFailure(placementId, error, message);
        });
        return;
    }
    AdScreen ad;
    ad.placementId = placementId;
    ad.testMode = testMode_;
    const bool skippable = placementId == kSkippablePlacement;
    ad.duration = skippable ? kInterstitialLength : kRewardedLength;
    ad.skipAfter = skippable ? kInterstitialSkipAfter : -1.0f;
    screen_ = ad;
    showListener_ = listener;
    after(0.0f, [placementId, listener] {
        if (auto l = listener.lock()) l->OnAdShowStart(placementId);
    });
}

void SimulatedAdvertising::advance(float seconds) {
    if (seconds > 0.0f) {
        now_ += static_cast<double>(seconds);
        if (screen_) screen_->elapsed = std::min(screen_->elapsed + seconds, screen_->duration);
    }
    // A delivery may queue more; those due now run in this step too, later ones wait.
    while (!pending_.empty() && pending_.front().due <= now_) {
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        next.deliver();
    }
}

std::optional<std::string> SimulatedAdvertising::showing() const {
    if (!screen_) return std::nullopt;
    return screen_->placementId;
}

void SimulatedAdvertising::finish(AdsShowCompletionState state) {
    const std::string placementId = screen_->placementId;
    auto listener = showListener_;
    screen_.reset();
    showListener_.reset();
    after(0.0f, [placementId, listener, state] {
        if (auto l = listener.lock()) l->OnAdShowComplete(placementId, state);
    });
}

void SimulatedAdvertising::skip() {
    if (screen_ && screen_->canSkip()) finish(AdsShowCompletionState::SKIPPED);
}

void SimulatedAdvertising::close() {
    if (screen_ && screen_->finished()) finish(AdsShowCompletionState::COMPLETED);
}

}  // namespace orbiclast
