#include "platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>

namespace orbiclast {
namespace {

constexpr size_t kMaxLines = 4096;

struct LogState {
    std::mutex mutex;  // audio callbacks may log from their own thread
    std::deque<std::string> lines;
    int fd = -1;
    std::string path;
    std::uint64_t size = 0;  // of the open file, counted from its size when opened
    LogLevel stderrLevel = LogLevel::Warning;
};

LogState& state() {
    static LogState s;
    return s;
}

// Local time with milliseconds and the UTC offset, ISO 8601: "2026-03-01T14:05:09.042+01:00".
// The offset keeps lines ordered across a change of summer time.
std::string timestamp() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char date[64];
    char offset[16];
    if (std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local) == 0) date[0] = '\0';
    if (std::strftime(offset, sizeof offset, "%z", &local) != 5) std::strcpy(offset, "+0000");
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>(now.tv_nsec / 1000000));
    std::string text = date;
    text += millis;
    text.append(offset, 3);  // "+01", then ":00"
    text += ':';
    text.append(offset + 3, 2);
    return text;
}

// Appends only to a regular file at `path` itself: a symlink or a FIFO planted there is refused
// rather than followed or waited on.
int openForAppend(const std::string& path, std::uint64_t& size) {
    int fd;
    do {
        fd = ::open(path.c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                    0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

void closeLocked(LogState& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.path.clear();
    s.size = 0;
}

// The current file becomes `<path>.1` (replacing the one before) and a new one is started.
// When it cannot be renamed it is emptied instead: the size bound holds either way.
void rotateLocked(LogState& s) {
    const std::string previous = s.path + ".1";
    if (::rename(s.path.c_str(), previous.c_str()) != 0) {
        std::fprintf(stderr,
                     "%s [warning] cannot rotate the log file %s (%s); starting it afresh\n",
                     timestamp().c_str(), s.path.c_str(), std::strerror(errno));
        if (::ftruncate(s.fd, 0) == 0) {
            s.size = 0;
            return;
        }
    }
    ::close(s.fd);
    s.fd = openForAppend(s.path, s.size);
    if (s.fd < 0) {
        std::fprintf(stderr, "%s [warning] cannot reopen the log file %s; logging to stderr only\n",
                     timestamp().c_str(), s.path.c_str());
        closeLocked(s);
    }
}

bool writeLine(int fd, const std::string& line) {
    ssize_t n;
    do {
        n = ::write(fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(line.size());
}

}  // namespace

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view message) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const bool toStderr = level >= s.stderrLevel;
    // A line kept only in the ring needs no clock.
    const std::string stamp = toStderr || s.fd >= 0 ? timestamp() : std::string();
    if (toStderr) {
        std::fprintf(stderr, "%s [%s] %.*s\n", stamp.c_str(), levelName(level),
                     static_cast<int>(message.size()), message.data());
    }
    if (s.fd >= 0) {
        std::string line = stamp;
        line += " [";
        line += levelName(level);
        line += "] ";
        line += message;
        line += '\n';
        if (s.size > 0 && s.size + line.size() > Log::kRotateBytes) rotateLocked(s);
        if (s.fd >= 0) {
            if (writeLine(s.fd, line)) {
                s.size += line.size();
            } else {
                closeLocked(s);
                std::fprintf(stderr, "%s [warning] log file write failed; logging to stderr only\n",
                             stamp.c_str());
            }
        }
    }
    s.lines.emplace_back(message);
    if (s.lines.size() > kMaxLines) s.lines.pop_front();
}

bool Log::openFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::uint64_t size = 0;
    const int fd = openForAppend(path, size);
    const int err = errno;
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    closeLocked(s);
    if (fd < 0) {
        std::fprintf(stderr, "%s [warning] cannot open log file %s: %s\n", timestamp().c_str(),
                     path.c_str(),
                     err == EINVAL  ? "not a regular file"
                     : err == ELOOP ? "a symbolic link, which is not followed"
                                    : std::strerror(err));
        return false;
    }
    s.fd = fd;
    s.path = path;
    s.size = size;
    return true;
}

void Log::closeFile() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    closeLocked(s);
}

void Log::setStderrLevel(LogLevel level) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = level;
}

std::vector<std::string> Log::lines() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

bool Log::contains(std::string_view fragment) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& line : s.lines) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::clearLines() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

}  // namespace orbiclast
