#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace orbiclast {
namespace {

std::string& rootOverride() {
    static std::string root;
    return root;
}

std::string xdg(const char* variable, const char* fallbackUnderHome) {
    if (const char* v = std::getenv(variable); v && *v) return std::string(v) + "/orbiclast";
    const char* home = std::getenv("HOME");
    std::string base = (home && *home) ? home : "/tmp";
    return base + "/" + fallbackUnderHome + "/orbiclast";
}

}  // namespace

void Paths::setRoot(const std::string& root) { rootOverride() = root; }
void Paths::reset() { rootOverride().clear(); }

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

std::string Paths::ensure(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace orbiclast
