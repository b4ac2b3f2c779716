#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace orbiclast {

class StrikeRecord;
class StrikeRecipeText;

// Keeps a strike record in a file, for Continue on a later start (see SavedHistory): written
// atomically once per kSaveSeconds of play after a change (a step, or an undo, redo or seek:
// Continue brings back the planet as it was left), when no bracket is open, and when the
// history ends. A save writes the first `position` actions with the planet and quality
// they belong to, as StrikeRecipe::of does, but only what changed since the last save is made
// again. A history longer than a saved one may be keeps its longest start that loads, warned
// once. Main thread only.
class HistorySaver {
public:
    // The file's name in the game's data folder.
    static constexpr std::string_view kHistoryFile = "history.recipe";
    static constexpr float kSaveSeconds = 2.0f;

    explicit HistorySaver(std::string path = {});
    ~HistorySaver();

    // Where the history is kept (empty: nowhere).
    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    // One frame of `dt` seconds of play has passed: true when a save is due now.
    bool due(const StrikeRecord& record, float dt);
    // Writes `record` now; false on failure (logged) or when `whole` is false (half a recipe
    // played is not the history the file should keep).
    bool save(StrikeRecord& record, bool whole);
    // The record has changed since it was last saved.
    bool unsaved(const StrikeRecord& record) const;

    // The planet the steps belong to, as the save writes it.
    static int planet();

private:
    std::string path_;
    float sinceSave_ = 0.0f;
    uint64_t savedChanges_ = 0;
    bool warnedCut_ = false;
    // The saved text, kept between saves (made on the first).
    std::unique_ptr<StrikeRecipeText> text_;
};

}  // namespace orbiclast
