/*
 * Checks whether the saved history can be continued. `inspect` reads and parses the file; the
 * parsed recipe serves only to prove that it loads and to give its planet, then it is dropped, so
 * playing it means loading it again. A failure other than an absent file ends in `setAside`, which
 * builds the result for the player.
 */
#include "session/SavedHistory.h"

#include <filesystem>

#include "platform/Files.h"
#include "platform/Log.h"
#include "state/StrikeRecipe.h"

namespace orbiclast {

SavedHistory SavedHistory::inspect(const std::string& path) {
    SavedHistory found;
    if (path.empty()) return found;
    Files::removeStaleTemporaries(path);
    // Read first, so that a file that is not there is told apart from one that does not load.
    const FileRead read = Files::read(path, StrikeRecipe::kMaxBytes);
    // With no file there is nothing to continue and nothing to report: not ready, and no notice.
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
    std::string error;
    out.damagedCopy = Files::keepAsDamaged(path, false, error);
    if (!out.damagedCopy.empty()) {
        Log::warning("saved history: " + problem + "; the file was moved to " + out.damagedCopy);
        out.notice = "The saved planet was damaged and cannot be continued (kept as " +
                     std::filesystem::path(out.damagedCopy).filename().string() + ")";
    } else {
        // When the move fails `error` holds why, and the notice names no copy.
        Log::error("saved history: " + problem + "; " + error +
                   "; the next save replaces the file");
        out.notice = "The saved planet was damaged and cannot be continued";
    }
    return out;
}

}  // namespace orbiclast
