/*
 * Checks the saved strike history before it is offered for continuing. inspect sweeps away
 * leftover temporary files, reads the file and parses it. A missing file gives an empty result, a
 * good one the planet to continue, and an unusable one goes through setAside, which moves it out
 * of the way and words the notice.
 */
#include "state/SavedHistory.h"

#include <ctime>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Log.h"
#include "state/StrikeRecipe.h"

namespace orbiclast {
namespace {

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

void removeStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string prefix = Files::temporaryPrefix(file.filename().string());
    fs::path folder = file.parent_path();
    // A bare file name has no parent path; the iterator needs a folder to open.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    // An error ends the sweep quietly, and a folder that cannot be opened gives no rounds at all.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace

SavedHistory SavedHistory::inspect(const std::string& path) {
    SavedHistory found;
    if (path.empty()) return found;
    removeStaleTemporaries(path);
    // Read first, so that a file that is not there is told apart from one that does not load.
    const FileRead read = Files::read(path, StrikeRecipe::kMaxBytes);
    if (read.missing) return found;
    if (!read.ok) return setAside(path, read.error);
    std::string error;
    const auto recipe = StrikeRecipe::parse(read.content, path, error);
    if (!recipe) return setAside(path, error);
    found.ready = true;
    found.planet = recipe->planet;
    return found;
}

SavedHistory SavedHistory::setAside(const std::string& path, const std::string& problem) {
    SavedHistory out;
    const std::string base = path + ".damaged-" + utcStamp();
    std::string target = base;
    std::string error;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        if (Files::renameNoReplace(path, target, &error)) {
            out.damagedCopy = target;
            break;
        }
        std::error_code ec;
        // If the rename failed although the target name is free, the cause lies elsewhere and
        // other names would not help. A taken name, even a dangling link, which symlink_status
        // still sees, leads on to base-1, then base-2.
        if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec))) break;
        target = base + "-" + std::to_string(attempt);
    }
    if (!out.damagedCopy.empty()) {
        Log::warning("saved history: " + problem + "; the file was moved to " + out.damagedCopy);
        out.notice = "The saved planet was damaged and cannot be continued (kept as " +
                     std::filesystem::path(out.damagedCopy).filename().string() + ")";
    } else {
        Log::error("saved history: " + problem + "; " + error +
                   "; the next save replaces the file");
        out.notice = "The saved planet was damaged and cannot be continued";
    }
    return out;
}

}  // namespace orbiclast
