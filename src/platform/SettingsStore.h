#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orbiclast {

// Persistent text values by key, kept in one JSON object file (default
// `Paths::dataDir()/settings.json`). The file is read once, when the store is constructed;
// changes stay in memory until `save()`.
//
// Reading never fails: a missing file is an empty store. A file that cannot be read, is not a
// regular file (a folder, FIFO or device), is larger than kMaxFileBytes or is not a JSON object
// of strings (bad syntax, another type, a non-string value, nesting too deep) is
// moved aside to `<path>.damaged-<UTC timestamp>[-N]` (never replacing an existing file), the
// move is reported in the engine log with the new path, and the store starts empty. Temporary
// files left by a save that was killed midway are removed.
//
// Saving replaces the file atomically (see Files::writeAtomically): after a crash at any
// moment the file holds either the previous or the new content, and the file keeps its
// permission bits. Keys and values are any text; bytes that are not valid UTF-8 are saved as
// U+FFFD; values that would make the file larger than kMaxFileBytes are not saved. Main thread
// only.
class SettingsStore {
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

    // Empty when no folder for the game's data can be found (see Paths).
    static std::string defaultPath();

    SettingsStore();
    // An empty path keeps the values in memory only: nothing is read, `save` writes nothing.
    explicit SettingsStore(std::string path);

    std::optional<std::string> get(std::string_view key) const;
    bool has(std::string_view key) const;
    void set(std::string_view key, std::string_view value);
    // True when the key was present.
    bool deleteKey(std::string_view key);
    // Writes the values to the file; false (and an error in the log) when that fails.
    bool save();

    // The calls game code uses.
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    void setString(std::string_view key, std::string_view value) { set(key, value); }

    const std::string& path() const { return path_; }
    std::size_t size() const { return values_.size(); }
    const std::map<std::string, std::string, std::less<>>& values() const { return values_; }

    // Where a damaged file found at construction was moved; empty when there was none or the
    // move failed.
    const std::string& damagedCopyPath() const { return damagedCopyPath_; }

private:
    void load();
    void setAside(std::string_view problem);
    void removeStaleTemporaries() const;

    std::string path_;
    std::map<std::string, std::string, std::less<>> values_;
    std::string damagedCopyPath_;
};

}  // namespace orbiclast
