#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Advertising.h"

namespace orbiclast {

// A stand-in advertising network for play on the desktop: it answers after realistic delays on
// its own clock (moved by `advance`), and "shows" an advertisement by exposing an AdScreen that
// the game draws as a full-screen overlay with a countdown. The interstitial placement offers
// Skip after a few seconds; every advertisement offers Close at the end of its countdown.
//
// Results queue up and are delivered, in the order they became due, from `advance`. A show
// needs its placement to have loaded once (it stays loaded after a show); a show while another
// advertisement is on screen fails.
class SimulatedAdvertising final : public Advertising {
public:
    enum class Mode {
        Normal,  // start-up and loads succeed
        Off,     // start-up fails
        NoFill,  // start-up succeeds, every load fails
        Slow,    // loads take kSlowLoadDelay
    };
    // "normal", "off", "no-fill", "slow"; nullopt for anything else.
    static std::optional<Mode> modeFromName(std::string_view name);
    static const char* modeName(Mode mode);

    static constexpr float kInitializationDelay = 0.5f;
    static constexpr float kLoadDelay = 1.0f;
    static constexpr float kSlowLoadDelay = 10.0f;
    static constexpr float kInterstitialLength = 6.0f;
    static constexpr float kInterstitialSkipAfter = 3.0f;
    static constexpr float kRewardedLength = 8.0f;
    // The placement that may be skipped.
    static constexpr const char* kSkippablePlacement = "video";

    explicit SimulatedAdvertising(Mode mode = Mode::Normal) : mode_(mode) {}

    void initialize(const std::string& gameId, bool testMode,
                    std::weak_ptr<AdsInitializationListener> listener) override;
    void load(const std::string& placementId, std::weak_ptr<AdsLoadListener> listener) override;
    void show(const std::string& placementId, std::weak_ptr<AdsShowListener> listener) override;
    void advance(float seconds) override;

    bool isInitialized() const override { return initialized_; }
    std::optional<std::string> showing() const override;
    const AdScreen* screen() const override { return screen_ ? &*screen_ : nullptr; }
    void skip() override;
    void close() override;

    Mode mode() const { return mode_; }
    const std::string& gameId() const { return gameId_; }

private:
    struct Pending {
        double due = 0.0;
        std::function<void()> deliver;
    };
    void after(float delay, std::function<void()> deliver);
    void finish(AdsShowCompletionState state);

    Mode mode_;
    double now_ = 0.0;
    bool initialized_ = false;
    bool testMode_ = false;
    std::string gameId_;
    std::map<std::string, bool, std::less<>> loaded_;
    std::deque<Pending> pending_;
    std::optional<AdScreen> screen_;
    std::weak_ptr<AdsShowListener> showListener_;
};

}  // namespace orbiclast
