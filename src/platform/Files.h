#pragma once

#include <string>
#include <string_view>

namespace orbiclast {

struct FileRead {
    bool ok = false;
    bool missing = false;  // the path does not exist (ENOENT); `ok` is false too
    std::string content;
    std::string error;  // names the path and the reason when !ok
};

// Small POSIX file helpers shared by the stores and loaders. They report failures as values,
// never throw, and retry interrupted system calls.
class Files {
public:
    // Reads the whole file as bytes.
    static FileRead read(const std::string& path);

    // Replaces `path` with `content` so that a crash at any moment leaves either the old or the
    // new file: a temporary file `<path>.tmp-XXXXXX` in the same folder is written and fsynced,
    // renamed over `path`, and the folder is fsynced. Creates the folder if needed. On failure
    // the temporary file is removed and `error` (if given) names the step and reason; a folder
    // that cannot be synced is a failure too, although the new file is then already in place.
    static bool writeAtomically(const std::string& path, std::string_view content,
                                std::string* error = nullptr);

    // Renames `from` to `to` unless `to` exists; an existing `to` is never replaced.
    static bool renameNoReplace(const std::string& from, const std::string& to,
                                std::string* error = nullptr);

    // Prefix of the temporary files writeAtomically leaves behind when killed mid-save.
    static std::string temporaryPrefix(const std::string& path) { return path + ".tmp-"; }
};

}  // namespace orbiclast
