#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbiclast {

// Persistent text values by key, kept in one JSON object file (default
// `Paths::configDir()/settings.json`). The file is read once, when the store is constructed;
// changes stay in memory until `save()`.
//
// Reading never fails: a missing file is an empty store. A file that cannot be read, is not a
// regular file (a folder, FIFO or device), is larger than kMaxFileBytes or is not a JSON object
// (bad syntax, another type, nesting too deep) is moved aside to
// `<path>.damaged-<UTC timestamp>[-N]` (never replacing an existing file), the move is reported
// in the engine log with the new path, and the store starts empty. In an object, a value that
// is not a string (a number, null, an array...) is left out, so whoever reads that key gets
// its default, and the other keys are kept: the original file is kept under a damaged name as
// above, the store saves what it kept at once (so the next start finds a clean file) and one
// warning names the keys left out. Temporary files left by a save that was killed midway are
// removed.
//
// Saving replaces the file atomically (see Files::writeAtomically): after a crash at any
// moment the file holds either the previous or the new content, and the file keeps its
// permission bits. Keys and values are any text; bytes that are not valid UTF-8 are saved as
// U+FFFD; values that would make the file larger than kMaxFileBytes are not saved. Main thread
// only.
class SettingsStore {
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

    // Empty when no folder for the game's configuration can be found (see Paths).
    static std::string defaultPath();

    // Earlier versions kept the file in `Paths::dataDir()`: moves it to `defaultPath()` unless a
    // file is there already (see moveOldFile). Call before the default store is constructed.
    static void moveFromDataDir();
    // Moves `oldPath` to `newPath`, atomically and keeping its content and permission bits,
    // unless something already exists at `newPath`, which is never replaced (the old file is
    // then left alone). Across file systems the file is copied under a temporary name, moved
    // into place the same way and then removed. Logs what it did; nothing when `oldPath` does
    // not exist or both paths are one.
    static void moveOldFile(const std::string& oldPath, const std::string& newPath);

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

    // Where a damaged file found at construction was moved or kept (see above); empty when
    // there was none or that failed.
    const std::string& damagedCopyPath() const { return damagedCopyPath_; }

private:
    void load();
    void setAside(std::string_view problem);
    void keepDamagedCopy(const std::vector<std::string>& wrongTyped);

    std::string path_;
    std::map<std::string, std::string, std::less<>> values_;
    std::string damagedCopyPath_;
};

}  // namespace orbiclast
