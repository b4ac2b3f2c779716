#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbiclast {

enum class LogLevel { Debug, Info, Warning, Error };

// The engine log. Every line goes to the log file once one is opened, into an in-memory ring
// that tests read back, and to stderr when it is at or above the stderr threshold (warnings and
// errors unless setStderrLevel says otherwise). In the file and on stderr a line reads
// "2026-03-01T14:05:09.042+01:00 [info] message": local time with milliseconds and the UTC
// offset (ISO 8601), then the level. Logging never throws and never stops the game: a log file
// that cannot be written is dropped with one warning on stderr.
class Log {
public:
    static void write(LogLevel level, std::string_view message);
    static void debug(std::string_view message) { write(LogLevel::Debug, message); }
    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void error(std::string_view message) { write(LogLevel::Error, message); }

    // Appends to `path` from now on (creating its folder); false when it cannot be opened or
    // is not a regular file (a symlink there is not followed). When a line would take the file
    // past kRotateBytes, the file is renamed to `<path>.1` (replacing the previous one) and a
    // new file is started (or, when the rename fails, the file is emptied), so the log never
    // takes more than about twice that.
    static bool openFile(const std::string& path);
    static constexpr std::uint64_t kRotateBytes = std::uint64_t{1} << 20;
    static void closeFile();

    // Lines below this level are not printed to stderr (they still reach file and ring). The
    // default is LogLevel::Warning.
    static void setStderrLevel(LogLevel level);

    // The most recent messages (without level prefix), oldest first; at most 4096 kept.
    static std::vector<std::string> lines();
    static bool contains(std::string_view fragment);
    static void clearLines();

    static const char* levelName(LogLevel level);
};

}  // namespace orbiclast
