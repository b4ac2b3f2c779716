#pragma once

#include <map>
#include <string>

namespace orbiclast {

using AnalyticsParams = std::map<std::string, std::string>;

// Usage events by name, with or without named text parameters. The name is the event's whole
// identity. Sinks are called on the main thread and must return quickly without throwing; a sink
// that cannot deliver drops the event.
class Analytics {
public:
    virtual ~Analytics() = default;

    void customEvent(const std::string& name) { record(name, AnalyticsParams{}); }
    void customEvent(const std::string& name, const AnalyticsParams& params) {
        record(name, params);
    }

protected:
    // Both overloads land here; an event without parameters has empty `params`.
    virtual void record(const std::string& name, const AnalyticsParams& params) = 0;
};

// Drops every event; the default sink until one is installed.
class NullAnalytics final : public Analytics {
protected:
    void record(const std::string&, const AnalyticsParams&) override {}
};

}  // namespace orbiclast
