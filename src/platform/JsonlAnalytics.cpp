#include "platform/JsonlAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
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
    const std::string dir = Paths::dataDir();
    return dir.empty() ? std::string() : dir + "/analytics.jsonl";
}

JsonlAnalytics::JsonlAnalytics(std::function<double()> clock, std::string path)
    : clock_(std::move(clock)), path_(std::move(path)) {}

JsonlAnalytics::~JsonlAnalytics() {
    if (fd_ >= 0) ::close(fd_);
}

void JsonlAnalytics::warnOnce(const std::string& what, const std::string& why) {
    if (warned_) return;
    warned_ = true;
    Log::warning("analytics: " + what + " " + path_ + ": " + why +
                 "; events are dropped until it can be written");
}

bool JsonlAnalytics::open() {
    if (path_.empty()) {
        warnOnce("cannot open", "no folder for the game's data");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    fd_ = ::open(path_.c_str(),
                 O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY,
                 0644);
    if (fd_ < 0) {
        warnOnce("cannot open",
                 errno == ELOOP ? "a symbolic link, which is not followed" : std::strerror(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        warnOnce("cannot open", "not a regular file");
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    lineOpen_ = false;
    return true;
}

// When the file cannot be renamed it is emptied instead: the size bound holds either way.
void JsonlAnalytics::rotate() {
    const std::string previous = path_ + ".1";
    if (::rename(path_.c_str(), previous.c_str()) != 0) {
        warnOnce("cannot rotate", std::strerror(errno));
        if (::ftruncate(fd_, 0) == 0) {
            size_ = 0;
            lineOpen_ = false;
            return;
        }
    }
    ::close(fd_);
    fd_ = -1;
    open();
}

void JsonlAnalytics::record(const std::string& name, const AnalyticsParams& params) {
    std::string line;
    try {
        nlohmann::ordered_json event = nlohmann::ordered_json::object();
        event["t"] = clock_ ? clock_() : 0.0;
        event["event"] = name;
        event["params"] = nlohmann::ordered_json::object();
        for (const auto& [key, value] : params) event["params"][key] = value;
        line = Json::dump(event) + "\n";
    } catch (const std::exception& e) {
        Log::warning(std::string("analytics: event \"") + name + "\" dropped: " + e.what());
        return;
    }

    if (fd_ < 0 && !open()) return;
    if (size_ > 0 && size_ + line.size() > kRotateBytes) {
        rotate();
        if (fd_ < 0) return;
    }
    if (lineOpen_) line.insert(line.begin(), '\n');
    // One write per line keeps lines whole when the file is shared; a short write is not retried
    // so that a full disk costs nothing more than the failed call.
    ssize_t written;
    do {
        written = ::write(fd_, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        warnOnce("cannot write", std::strerror(errno));
        return;
    }
    size_ += static_cast<std::uint64_t>(written);
    if (static_cast<std::size_t>(written) < line.size()) {
        lineOpen_ = true;
        warnOnce("short write to", std::strerror(ENOSPC));
        return;
    }
    lineOpen_ = false;
}

}  // namespace orbiclast
