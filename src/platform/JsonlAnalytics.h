#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Analytics.h"

namespace orbiclast {

// The desktop sink: appends one JSON line per event,
//   {"t":12.5,"event":"Game Start","params":{}}
// to a file (default `Paths::dataDir()/analytics.jsonl`), t being the clock's value in seconds
// when the event was recorded. The file is opened (and its folder created) on the first event;
// only a regular file is appended to (a symlink or FIFO at the path is refused). When a line
// would take the file past kRotateBytes it is renamed to `<path>.1` (replacing the previous
// one) and a new file is started; when it cannot be renamed it is emptied instead. Lines are
// written unbuffered with no fsync, so an event costs one write call. When the file cannot be
// opened or written (unwritable folder, full disk) the sink logs one warning and keeps trying
// with later events; it never blocks on retries and never throws. An empty path (no folder for
// the game's data) drops every event.
class JsonlAnalytics final : public Analytics {
public:
    static constexpr std::uint64_t kRotateBytes = std::uint64_t{1} << 20;

    static std::string defaultPath();

    // `clock` gives the game time in seconds; it is called once per event.
    explicit JsonlAnalytics(std::function<double()> clock, std::string path = defaultPath());
    ~JsonlAnalytics() override;

    JsonlAnalytics(const JsonlAnalytics&) = delete;
    JsonlAnalytics& operator=(const JsonlAnalytics&) = delete;

    const std::string& path() const { return path_; }
    // Whether any event was dropped, or lost because the file could not be rotated and was
    // emptied instead.
    bool failed() const { return warned_; }

protected:
    void record(const std::string& name, const AnalyticsParams& params) override;

private:
    void warnOnce(const std::string& what, const std::string& why);
    bool open();
    void rotate();

    std::function<double()> clock_;
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;  // of the open file
    bool warned_ = false;
    bool lineOpen_ = false;  // a short write left a line without its newline
};

}  // namespace orbiclast
