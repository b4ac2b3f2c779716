#include "platform/Services.h"

namespace orbiclast {
namespace {

struct Installed {
    std::shared_ptr<Analytics> analytics;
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

void Services::reset() {
    installed() = Installed{};
}

}  // namespace orbiclast
