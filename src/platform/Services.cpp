#include "platform/Services.h"

namespace orbiclast {
namespace {

struct Installed {
    std::shared_ptr<Analytics> analytics;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<Advertising> advertising;
    std::function<void()> quit;
};

Installed& installed() {
    static Installed services;
    return services;
}

std::shared_ptr<Analytics> standInAnalytics() {
    static const std::shared_ptr<Analytics> sink = std::make_shared<NullAnalytics>();
    return sink;
}

}  // namespace

Analytics& Services::analytics() {
    Installed& s = installed();
    if (!s.analytics) s.analytics = standInAnalytics();
    return *s.analytics;
}

void Services::setAnalytics(std::shared_ptr<Analytics> analytics) {
    installed().analytics = analytics ? std::move(analytics) : standInAnalytics();
}

SettingsStore& Services::settings() {
    Installed& s = installed();
    if (!s.settings) s.settings = std::make_shared<SettingsStore>(std::string());
    return *s.settings;
}

void Services::setSettings(std::shared_ptr<SettingsStore> settings) {
    installed().settings = std::move(settings);
}

Advertising& Services::advertising() {
    Installed& s = installed();
    if (!s.advertising) s.advertising = std::make_shared<NullAdvertising>();
    return *s.advertising;
}

void Services::setAdvertising(std::shared_ptr<Advertising> advertising) {
    installed().advertising = std::move(advertising);
}

void Services::setQuit(std::function<void()> quit) {
    installed().quit = std::move(quit);
}

bool Services::canQuit() {
    return static_cast<bool>(installed().quit);
}

void Services::quit() {
    if (installed().quit) installed().quit();
}

void Services::reset() {
    installed() = Installed{};
}

}  // namespace orbiclast
