#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace orbiclast {
namespace {

std::string& rootOverride() {
    static std::string root;
    return root;
}

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

// $HOME, else the password database: a service or a cron job may run without HOME.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); isAbsolute(home)) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        isAbsolute(found->pw_dir) && std::string(found->pw_dir) != "/") {
        return found->pw_dir;
    }
    return {};
}

std::string xdg(const char* variable, const char* fallbackUnderHome) {
    // The XDG rules ignore relative paths in these variables.
    if (const char* v = std::getenv(variable); isAbsolute(v)) return std::string(v) + "/orbiclast";
    const std::string home = homeFolder();
    if (home.empty()) return {};
    return home + "/" + fallbackUnderHome + "/orbiclast";
}

}  // namespace

void Paths::setRoot(const std::string& root) {
    rootOverride() = root;
}
void Paths::reset() {
    rootOverride().clear();
}

std::string Paths::configDir() {
    if (!rootOverride().empty()) return rootOverride() + "/data";
    return xdg("XDG_CONFIG_HOME", ".config");
}

std::string Paths::dataDir() {
    if (!rootOverride().empty()) return rootOverride() + "/data";
    return xdg("XDG_DATA_HOME", ".local/share");
}

std::string Paths::stateDir() {
    if (!rootOverride().empty()) return rootOverride() + "/state";
    return xdg("XDG_STATE_HOME", ".local/state");
}

std::string Paths::cacheDir() {
    // Lets several runs (the executable's tests) share one cache of generated assets.
    if (const char* v = std::getenv("ORBICLAST_CACHE_DIR"); v && *v) return v;
    if (!rootOverride().empty()) return rootOverride() + "/cache";
    return xdg("XDG_CACHE_HOME", ".cache");
}

std::string Paths::unavailable() {
    if (!configDir().empty() && !dataDir().empty() && !stateDir().empty() && !cacheDir().empty())
        return {};
    return "no home folder for the game's files: HOME is not set and the account has none; "
           "set HOME (or XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME and XDG_CACHE_HOME) or "
           "pass --data-dir DIR";
}

std::string Paths::ensure(const std::string& dir) {
    if (dir.empty()) return dir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace orbiclast
