#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orbiclast {

struct FileRead {
    bool ok = false;
    bool missing = false;  // the path does not exist (ENOENT); `ok` is false too
    std::string content;
    std::string reason;  // why it failed, without the path ("no such file", "not a regular file")
    std::string error;   // "cannot read <path>: <reason>" when !ok
};

// Small POSIX file helpers shared by the stores and loaders. They report failures as values,
// never throw, and retry interrupted system calls.
class Files {
public:
    // The default read limit: far above any file the game writes or ships.
    static constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;

    // Reads the whole file as bytes. Only a regular file is read (a symlink to one is fine);
    // a folder, FIFO, socket or device is refused without blocking, and so is a file larger
    // than `maxBytes` (also when it grows past the limit while it is read).
    static FileRead read(const std::string& path, std::size_t maxBytes = kMaxReadBytes);

    // Replaces `path` with `content` so that a crash at any moment leaves either the old or the
    // new file: a temporary file `<path>.tmp-XXXXXX` in the same folder is written and fsynced,
    // renamed over `path`, and the folder is fsynced. The new file keeps the permission bits of
    // the file it replaces; a new file gets 0644 less the umask. Creates the folder if needed.
    // On failure the temporary file is removed and `error` (if given) names the step and
    // reason; a folder that cannot be synced is a failure too, although the new file is then
    // already in place.
    static bool writeAtomically(const std::string& path, std::string_view content,
                                std::string* error = nullptr);
    // The same for content in pieces, written one after the other.
    static bool writeAtomically(const std::string& path,
                                std::initializer_list<std::string_view> content,
                                std::string* error = nullptr);

    // Writes `content` as a new file, the same way as writeAtomically but never replacing
    // anything: at `path`, or when something (a file, a link, a folder) is already there, at
    // `<stem> (2)<extension>`, `<stem> (3)<extension>` ... up to kMaxNumberedNames. The
    // temporary file is moved into place with a rename that refuses an existing name, so two
    // writers never take the same name. Returns the path written, or "" with `error` set.
    static std::string writeNew(const std::string& path, std::string_view content,
                                std::string* error = nullptr);
    static constexpr int kMaxNumberedNames = 1000;
    // `path` with " (n)" before its extension; `path` itself for n = 1.
    static std::string numberedName(const std::string& path, int n);

    // Renames `from` to `to` unless `to` exists; an existing `to` is never replaced.
    static bool renameNoReplace(const std::string& from, const std::string& to,
                                std::string* error = nullptr);

    // Prefix of the temporary files writeAtomically leaves behind when killed mid-save.
    static std::string temporaryPrefix(const std::string& path) { return path + ".tmp-"; }
    // Removes those left beside `path`; meant for start-up, before anything saves there.
    static void removeStaleTemporaries(const std::string& path);

    // Puts a damaged file out of the way under a free `<path>.damaged-<UTC time>[-N]`, never
    // replacing anything: moved there, or with `keepOriginal` linked there (a second name for
    // the same bytes, which the caller then rewrites). Returns the new name, or "" with
    // `error` set.
    static std::string keepAsDamaged(const std::string& path, bool keepOriginal,
                                     std::string& error);

    // Fault injection for tests of crashes and full disks. When set, writeAtomically calls
    // `hook(step)` before each of its system calls: "open", "chmod", "write" (once per chunk of
    // at most kWriteChunkBytes), "sync", "close", "rename", "sync folder"; writeNew calls it
    // with the same steps ("rename" once per name tried). A non-zero result
    // makes that step fail with that errno. An empty function restores normal operation. Set it
    // only while no other thread writes.
    using FaultHook = std::function<int(std::string_view step)>;
    static void setFaultHook(FaultHook hook);
    static constexpr std::size_t kWriteChunkBytes = std::size_t{64} << 10;

    // Told of every file that writeAtomically or writeNew put in place, on the writer's
    // thread, so that a file system kept elsewhere (the browser's storage) can copy it out.
    // Set it once at start, before any other thread writes; an empty function removes it.
    using WriteListener = std::function<void(const std::string& path)>;
    static void setWriteListener(WriteListener listener);
};

}  // namespace orbiclast
