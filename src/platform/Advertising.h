#pragma once

#include <memory>
#include <optional>
#include <string>

namespace orbiclast {

// How a shown advertisement ended.
enum class AdsShowCompletionState { SKIPPED, COMPLETED, UNKNOWN };
const char* completionStateName(AdsShowCompletionState state);

// Result receivers. The service keeps them as weak handles: a listener that dies before its
// result is due simply gets nothing. Every result is delivered on the main thread from the
// service's own step (`advance`), never from inside the call that asked for it.
class AdsInitializationListener {
public:
    virtual ~AdsInitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(const std::string& error, const std::string& message) = 0;
};

class AdsLoadListener {
public:
    virtual ~AdsLoadListener() = default;
    virtual void OnAdLoaded(const std::string& placementId) = 0;
    virtual void OnAdFailedToLoad(const std::string& placementId, const std::string& error,
                                  const std::string& message) = 0;
};

class AdsShowListener {
public:
    virtual ~AdsShowListener() = default;
    virtual void OnAdShowFailure(const std::string& placementId, const std::string& error,
                                 const std::string& message) = 0;
    virtual void OnAdShowStart(const std::string& placementId) = 0;
    virtual void OnAdShowClick(const std::string& placementId) = 0;
    virtual void OnAdShowComplete(const std::string& placementId, AdsShowCompletionState state) = 0;
};

// A weak listener handle for an object owned by a shared_ptr of another type (a component
// implementing the listener interface).
template <class Listener, class Owner>
std::weak_ptr<Listener> listenerHandle(Owner* owner) {
    if (!owner) return {};
    return std::shared_ptr<Listener>(owner->shared_from_this(), static_cast<Listener*>(owner));
}

// What a full-screen advertisement shows right now; the game draws it from this.
struct AdScreen {
    std::string placementId;
    bool testMode = false;
    float elapsed = 0.0f;     // seconds since it started
    float duration = 0.0f;    // the countdown's length
    float skipAfter = -1.0f;  // Skip is offered from this time on; negative: never
    bool canSkip() const { return skipAfter >= 0.0f && elapsed >= skipAfter && !finished(); }
    bool finished() const { return elapsed >= duration; }
    float remaining() const { return duration > elapsed ? duration - elapsed : 0.0f; }
};

// An advertising network: start-up with a game identifier, loading and showing placements.
// Main thread only.
class Advertising {
public:
    virtual ~Advertising() = default;

    virtual void initialize(const std::string& gameId, bool testMode,
                            std::weak_ptr<AdsInitializationListener> listener) = 0;
    virtual void load(const std::string& placementId, std::weak_ptr<AdsLoadListener> listener) = 0;
    virtual void show(const std::string& placementId,
                      std::weak_ptr<AdsShowListener> listener = {}) = 0;

    // Moves the service's clock on and delivers the results that are due. The game calls it
    // once per frame.
    virtual void advance(float /*seconds*/) {}

    virtual bool isInitialized() const = 0;
    // The placement on screen, if any.
    virtual std::optional<std::string> showing() const = 0;
    // The advertisement on screen, for services that draw one in the game; null otherwise.
    virtual const AdScreen* screen() const { return nullptr; }
    // The player's buttons on the advertisement; ignored when they are not offered.
    virtual void skip() {}
    virtual void close() {}
};

// Never starts: every initialisation is left unanswered, so nothing is ever loaded. The stand-in
// until a real service is installed.
class NullAdvertising final : public Advertising {
public:
    void initialize(const std::string&, bool, std::weak_ptr<AdsInitializationListener>) override {}
    void load(const std::string&, std::weak_ptr<AdsLoadListener>) override {}
    void show(const std::string&, std::weak_ptr<AdsShowListener>) override {}
    bool isInitialized() const override { return false; }
    std::optional<std::string> showing() const override { return std::nullopt; }
};

}  // namespace orbiclast
