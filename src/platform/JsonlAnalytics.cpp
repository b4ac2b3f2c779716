#include "platform/JsonlAnalytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace orbiclast {

std::string JsonlAnalytics::defaultPath() {
    return Paths::dataDir() + "/analytics.jsonl";
}

JsonlAnalytics::JsonlAnalytics(std::function<double()> clock, std::string path)
    : clock_(std::move(clock)), path_(std::move(path)) {}

JsonlAnalytics::~JsonlAnalytics() {
    if (fd_ >= 0) ::close(fd_);
}

void JsonlAnalytics::warnOnce(const std::string& what, int err) {
    if (warned_) return;
    warned_ = true;
    Log::warning("analytics: " + what + " " + path_ + ": " + std::strerror(err) +
                 "; events are dropped until it can be written");
}

void JsonlAnalytics::record(const std::string& name, const AnalyticsParams& params) {
    std::string line;
    try {
        nlohmann::ordered_json event = nlohmann::ordered_json::object();
        event["t"] = clock_ ? clock_() : 0.0;
        event["event"] = name;
        event["params"] = nlohmann::ordered_json::object();
        for (const auto& [key, value] : params) event["params"][key] = value;
        line = (lineOpen_ ? "\n" : "") + Json::dump(event) + "\n";
    } catch (const std::exception& e) {
        Log::warning(std::string("analytics: event \"") + name + "\" dropped: " + e.what());
        return;
    }

    if (fd_ < 0) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd_ < 0) {
            warnOnce("cannot open", errno);
            return;
        }
    }
    // One write per line keeps lines whole when the file is shared; a short write is not retried
    // so that a full disk costs nothing more than the failed call.
    ssize_t written;
    do {
        written = ::write(fd_, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        warnOnce("cannot write", errno);
        return;
    }
    if (static_cast<std::size_t>(written) < line.size()) {
        lineOpen_ = true;
        warnOnce("short write to", ENOSPC);
        return;
    }
    lineOpen_ = false;
}

}  // namespace orbiclast
