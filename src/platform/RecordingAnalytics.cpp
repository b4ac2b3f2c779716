#include "platform/RecordingAnalytics.h"

namespace orbiclast {

std::vector<std::string> RecordingAnalytics::names() const {
    std::vector<std::string> out;
    out.reserve(events_.size());
    for (const AnalyticsEvent& event : events_) out.push_back(event.name);
    return out;
}

std::size_t RecordingAnalytics::count(std::string_view name) const {
    std::size_t n = 0;
    for (const AnalyticsEvent& event : events_) n += event.name == name ? 1 : 0;
    return n;
}

}  // namespace orbiclast
