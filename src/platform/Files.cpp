#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

namespace orbiclast {
namespace {

std::string reason(std::string_view what, const std::string& path, int err) {
    std::string out(what);
    out += ' ';
    out += path;
    out += ": ";
    out += std::strerror(err);
    return out;
}

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

Files::FaultHook& faultHook() {
    static Files::FaultHook hook;
    return hook;
}

Files::WriteListener& writeListener() {
    static Files::WriteListener listener;
    return listener;
}

// The file is in place, whether its folder then syncs or not.
bool written(const std::string& path, bool synced) {
    if (writeListener()) writeListener()(path);
    return synced;
}

// The errno a test wants `step` to fail with, or 0.
int injectedFault(std::string_view step) {
    const Files::FaultHook& hook = faultHook();
    return hook ? hook(step) : 0;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        if (const int err = injectedFault("write")) {
            errno = err;
            return false;
        }
        const std::size_t chunk = std::min(data.size(), Files::kWriteChunkBytes);
        const ssize_t n = ::write(fd, data.data(), chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Creates `<prefix>XXXXXX` exclusively. Unlike mkostemp (always 0600) the file gets `mode`
// less the umask, as any file the program creates would.
int createTemporary(const std::string& prefix, mode_t mode, std::string& name) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random(std::random_device{}() ^
                                        static_cast<std::uint64_t>(::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        std::uint64_t bits = random();
        for (int i = 0; i < 6; ++i, bits /= 62) name += kLetters[bits % 62];
        int fd;
        do {
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes and syncs `content` into a new temporary file beside `path`, named in `tempPath`;
// `mode` (when not null) is given to it. On failure nothing is left behind.
bool writeTemporary(const std::string& path, std::initializer_list<std::string_view> content,
                    const mode_t* mode, std::string& tempPath, std::string* error) {
    int fd = -1;
    if (const int err = injectedFault("open")) {
        errno = err;
    } else {
        fd = createTemporary(Files::temporaryPrefix(path), 0644, tempPath);
    }
    if (fd < 0) {
        setError(error, reason("cannot create a temporary file beside", path, errno));
        return false;
    }
    auto fail = [&](std::string_view step, int err) {
        setError(error, reason(step, tempPath, err));
        ::unlink(tempPath.c_str());
        return false;
    };
    auto failOpen = [&](std::string_view step) {
        const int err = errno;
        ::close(fd);
        return fail(step, err);
    };
    if (mode) {
        if (const int err = injectedFault("chmod")) {
            errno = err;
            return failOpen("cannot set the mode of");
        }
        if (::fchmod(fd, *mode) != 0) return failOpen("cannot set the mode of");
    }
    for (const std::string_view piece : content) {
        if (!writeAll(fd, piece)) return failOpen("cannot write");
    }
    if (const int err = injectedFault("sync")) {
        errno = err;
        return failOpen("cannot sync");
    }
    if (::fsync(fd) != 0) return failOpen("cannot sync");
    if (const int err = injectedFault("close")) {
        ::close(fd);
        return fail("cannot close", err);
    }
    if (::close(fd) != 0) return fail("cannot close", errno);
    return true;
}

// Without this a rename may not survive a power cut.
bool syncFolder(const std::string& folder, std::string* error) {
    int syncErr = injectedFault("sync folder");
    if (syncErr == 0) {
        const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0 || ::fsync(dirFd) != 0) syncErr = errno;
        if (dirFd >= 0) ::close(dirFd);
    }
    if (syncErr != 0) {
        setError(error, reason("cannot sync folder", folder, syncErr));
        return false;
    }
    return true;
}

std::string folderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Renames unless `to` exists; 0 or the errno. renameat2 with RENAME_NOREPLACE where the C
// library has it (Linux), else a hard link, which refuses an existing name just as atomically.
int moveNoReplace(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // The file system cannot refuse atomically; check first (a race here is harmless in a
    // single-player game's own folder).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

void Files::setFaultHook(FaultHook hook) {
    faultHook() = std::move(hook);
}

void Files::setWriteListener(WriteListener listener) {
    writeListener() = std::move(listener);
}

FileRead Files::read(const std::string& path, std::size_t maxBytes) {
    FileRead result;
    auto fail = [&](std::string why) {
        result.reason = std::move(why);
        result.error = "cannot read " + path + ": " + result.reason;
        result.content.clear();
        return result;
    };
    auto failErrno = [&](int err) {
        result.missing = err == ENOENT;
        return fail(err == ENOENT ? "no such file" : std::strerror(err));
    };
    const std::string tooLarge = "larger than " + sizeText(maxBytes);

    // Checked before opening, so that a FIFO or device is never opened at all, and again on
    // the open descriptor, in case the path was swapped in between.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return failErrno(errno);
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return fail(tooLarge);
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failErrno(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) return failErrno(errno);
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return fail(tooLarge);

    result.content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failErrno(errno);
        }
        if (n == 0) break;
        if (result.content.size() + static_cast<std::size_t>(n) > maxBytes) return fail(tooLarge);
        result.content.append(buffer, static_cast<std::size_t>(n));
    }
    result.ok = true;
    return result;
}

bool Files::writeAtomically(const std::string& path, std::string_view content, std::string* error) {
    return writeAtomically(path, {content}, error);
}

bool Files::writeAtomically(const std::string& path,
                            std::initializer_list<std::string_view> content, std::string* error) {
    const std::string folder = folderOf(path);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    struct stat existing;
    const bool keepMode = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    const mode_t mode = existing.st_mode & 0777;
    std::string tempPath;
    if (!writeTemporary(path, content, keepMode ? &mode : nullptr, tempPath, error)) return false;
    int renameErr = injectedFault("rename");
    if (renameErr == 0 && ::rename(tempPath.c_str(), path.c_str()) != 0) renameErr = errno;
    if (renameErr != 0) {
        ::unlink(tempPath.c_str());
        setError(error, reason("cannot rename a temporary file over", path, renameErr));
        return false;
    }
    return written(path, syncFolder(folder, error));
}

std::string Files::numberedName(const std::string& path, int n) {
    if (n <= 1) return path;
    const std::filesystem::path p(path);
    std::filesystem::path name = p.stem();
    name += " (" + std::to_string(n) + ")";
    name += p.extension();
    return (p.parent_path() / name).string();
}

std::string Files::writeNew(const std::string& path, std::string_view content, std::string* error) {
    const std::string folder = folderOf(path);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string tempPath;
    if (!writeTemporary(path, {content}, nullptr, tempPath, error)) return "";
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const std::string name = numberedName(path, n);
        int err = injectedFault("rename");
        if (err == 0) err = moveNoReplace(tempPath, name);
        if (err == EEXIST) continue;
        if (err != 0) {
            ::unlink(tempPath.c_str());
            setError(error, reason("cannot move a temporary file to", name, err));
            return "";
        }
        return written(name, syncFolder(folder, error)) ? name : "";
    }
    ::unlink(tempPath.c_str());
    setError(error, reason("cannot find a free name for", path, EEXIST));
    return "";
}

bool Files::renameNoReplace(const std::string& from, const std::string& to, std::string* error) {
    if (const int err = moveNoReplace(from, to)) {
        setError(error, reason("cannot move " + from + " to", to, err));
        return false;
    }
    return true;
}

void Files::removeStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string prefix = temporaryPrefix(file.filename().string());
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

std::string Files::keepAsDamaged(const std::string& path, bool keepOriginal, std::string& error) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = path + ".damaged-" + stamp;
    std::string target = base;
    for (int attempt = 1; attempt <= kMaxNumberedNames; ++attempt) {
        if (keepOriginal) {
            if (::link(path.c_str(), target.c_str()) == 0) return target;
            if (errno != EEXIST) {
                error = "cannot keep a copy as " + target + ": " + std::strerror(errno);
                return {};
            }
        } else {
            if (renameNoReplace(path, target, &error)) return target;
            std::error_code ec;
            if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec))) return {};
        }
        target = base + "-" + std::to_string(attempt);
    }
    error = "cannot find a free name beside " + base;
    return {};
}

}  // namespace orbiclast
