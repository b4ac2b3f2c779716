#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Analytics.h"

namespace orbiclast {

struct AnalyticsEvent {
    std::string name;
    AnalyticsParams params;

    bool operator==(const AnalyticsEvent&) const = default;
};

// Keeps every event in order, for tests and headless replays.
class RecordingAnalytics final : public Analytics {
public:
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    std::vector<std::string> names() const;
    std::size_t count(std::string_view name) const;
    void clear() { events_.clear(); }

protected:
    void record(const std::string& name, const AnalyticsParams& params) override {
        events_.push_back({name, params});
    }

private:
    std::vector<AnalyticsEvent> events_;
};

}  // namespace orbiclast
