#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/BackgroundWriter.h"

namespace orbiclast {

class StrikeRecord;
class StrikeRecipeText;

// Keeps a strike record in a file, for Continue on a later start (see SavedHistory): written
// atomically once per kSaveSeconds of play after a change (a step, or an undo, redo or seek:
// Continue brings back the planet as it was left), when no bracket is open, and when the
// history ends. A save writes the first `position` actions with the planet and quality
// they belong to, as StrikeRecipe::of does, but only what changed since the last save is made
// again. A history longer than a saved one may be keeps its longest start that loads, warned
// once.
//
// The text is made on the main thread; the file is written on a writer thread (see
// BackgroundWriter): a save in play (`save` with `wait` false) returns at once, and the
// newest text wins over one not yet written. A failed write is logged on the main thread, at
// the next `due` or waiting save. The saver's end waits for the last write. Main thread only.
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
    // Saves `record` now; false when `whole` is false (half a recipe played is not the history
    // the file should keep) or, with `wait`, when the write failed (logged). With `wait` it
    // returns once the file is in place, else as soon as the text is handed to the writer.
    bool save(StrikeRecord& record, bool whole, bool wait = true);
    // Waits for the writes handed over; false when the last one failed (logged).
    bool finish();
    // The record has changed since it was last saved.
    bool unsaved(const StrikeRecord& record) const;

    // The planet the steps belong to, as the save writes it.
    static int planet();

private:
    // Logs the writes that failed since the last report.
    bool report();

    std::string path_;
    float sinceSave_ = 0.0f;
    uint64_t savedChanges_ = 0;
    bool warnedCut_ = false;
    // The saved text, kept between saves (made on the first).
    std::unique_ptr<StrikeRecipeText> text_;
    // Declared last: its end (waiting for the last write) comes first.
    BackgroundWriter writer_;
};

}  // namespace orbiclast
