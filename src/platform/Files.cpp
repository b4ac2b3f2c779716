#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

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

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

FileRead Files::read(const std::string& path) {
    FileRead result;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.missing = errno == ENOENT;
        result.error = reason("cannot open", path, errno);
        return result;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = reason("cannot read", path, errno);
            result.content.clear();
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        result.content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.ok = true;
    return result;
}

bool Files::writeAtomically(const std::string& path, std::string_view content, std::string* error) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::create_directories(folder, ec);

    std::string tempPath = temporaryPrefix(path) + "XXXXXX";
    std::vector<char> name(tempPath.begin(), tempPath.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, reason("cannot create a temporary file beside", path, errno));
        return false;
    }
    tempPath = name.data();

    auto fail = [&](std::string_view step, int err) {
        setError(error, reason(step, tempPath, err));
        ::unlink(tempPath.c_str());
        return false;
    };
    if (!writeAll(fd, content)) {
        const int err = errno;
        ::close(fd);
        return fail("cannot write", err);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("cannot sync", err);
    }
    if (::close(fd) != 0) return fail("cannot close", errno);
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tempPath.c_str());
        setError(error, reason("cannot rename a temporary file over", path, err));
        return false;
    }
    // Without this the rename itself may not survive a power cut.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        const int err = errno;
        if (dirFd >= 0) ::close(dirFd);
        setError(error, reason("cannot sync folder", folder.string(), err));
        return false;
    }
    ::close(dirFd);
    return true;
}

bool Files::renameNoReplace(const std::string& from, const std::string& to, std::string* error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        setError(error, reason("cannot move " + from + " to", to, errno));
        return false;
    }
    // The file system cannot refuse atomically; check first (a race here is harmless in a
    // single-player game's own folder).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        setError(error, reason("cannot move " + from + " to", to, EEXIST));
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        setError(error, reason("cannot move " + from + " to", to, errno));
        return false;
    }
    return true;
}

}  // namespace orbiclast
