#include "platform/Log.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>

namespace orbiclast {
namespace {

constexpr size_t kMaxLines = 4096;

struct LogState {
    std::mutex mutex;  // audio callbacks may log from their own thread
    std::deque<std::string> lines;
    std::FILE* file = nullptr;
    LogLevel stderrLevel = LogLevel::Info;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view message) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (level >= s.stderrLevel) {
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()),
                     message.data());
    }
    if (s.file) {
        if (std::fprintf(s.file, "[%s] %.*s\n", levelName(level),
                         static_cast<int>(message.size()), message.data()) < 0) {
            std::fclose(s.file);
            s.file = nullptr;
            std::fprintf(stderr, "[warning] log file write failed; logging to stderr only\n");
        } else {
            std::fflush(s.file);
        }
    }
    s.lines.emplace_back(message);
    if (s.lines.size() > kMaxLines) s.lines.pop_front();
}

bool Log::openFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "a");
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = f;
    if (!f) std::fprintf(stderr, "[warning] cannot open log file %s\n", path.c_str());
    return f != nullptr;
}

void Log::closeFile() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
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
