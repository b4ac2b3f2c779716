#include "platform/Resources.h"

#include <cstdlib>
#include <filesystem>

#include "orbiclast/BuildPaths.h"
#include "platform/Files.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

std::string& assetsOverride() {
    static std::string dir;
    return dir;
}

std::string executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool isDirectory(const std::string& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir, ec);
}

}  // namespace

void Resources::setAssetsDir(std::string dir) {
    assetsOverride() = std::move(dir);
}

std::vector<std::string> Resources::searchedAssetsDirs() {
    std::vector<std::string> dirs;
    if (const std::string exe = executableDir(); !exe.empty()) {
        dirs.push_back(exe + "/assets");
        dirs.push_back(
            (fs::path(exe) / ".." / "share" / "orbiclast" / "assets").lexically_normal());
    }
    for (const char* built : {kInstalledAssetsDir, kSourceTreeAssetsDir}) {
        if (*built) dirs.emplace_back(built);
    }
    return dirs;
}

std::string Resources::checkExplicitAssetsDir() {
    std::string dir = assetsOverride();
    std::string origin;
    if (dir.empty()) {
        const char* env = std::getenv("ORBICLAST_ASSETS_DIR");
        if (!env || !*env) return {};
        dir = env;
        origin = " (from $ORBICLAST_ASSETS_DIR)";
    }
    if (!isDirectory(dir)) return "the assets folder " + dir + origin + " does not exist";
    for (const char* part : {"resources", "shaders"}) {
        const std::string needed = dir + "/" + part;
        if (!isDirectory(needed)) {
            return "the assets folder " + dir + origin + " has no " + part + "/ folder (" + needed +
                   " is missing)";
        }
    }
    return {};
}

std::string Resources::assetsDir() {
    if (!assetsOverride().empty()) return assetsOverride();
    if (const char* env = std::getenv("ORBICLAST_ASSETS_DIR"); env && *env) return env;
    for (const std::string& dir : searchedAssetsDirs()) {
        if (isDirectory(dir)) return dir;
    }
    return {};
}

bool Resources::isValidName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

TextResource Resources::loadText(std::string_view name) {
    TextResource result;
    const std::string quoted = "resource \"" + std::string(name) + "\"";
    if (!isValidName(name)) {
        result.error = quoted + " refused: names must be relative and stay inside resources/";
        return result;
    }
    const std::string dir = assetsDir();
    if (dir.empty()) {
        result.error = quoted + " not found: no assets folder; looked in";
        for (const std::string& d : searchedAssetsDirs()) result.error += ' ' + d;
        result.error += "; set ORBICLAST_ASSETS_DIR";
        return result;
    }
    const std::string base = dir + "/resources/" + std::string(name);
    std::string looked;
    for (const std::string& candidate : {base + ".json", base + ".txt", base}) {
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) {
            looked += (looked.empty() ? " " : ", ") + candidate;
            continue;
        }
        FileRead read = Files::read(candidate);
        if (!read.ok) {
            result.error = quoted + ": " + read.error;
            return result;
        }
        result.ok = true;
        result.text = std::move(read.content);
        result.path = candidate;
        return result;
    }
    result.error = quoted + " not found; looked in" + looked;
    return result;
}

}  // namespace orbiclast
