#pragma once

#include <string>

namespace orbiclast {

struct StrikeRecipe;
class SInitializer;
class Scene;
class StrikeHistory;

// The strike history of the game scene and its "Undo", "Redo" and "History" buttons in the row
// of top buttons on the game's canvas ("Canvas"; without one, only the history is added).
// "History" opens a panel ("HistoryPanel") whose "History slider" rewinds over the actions,
// "Play" runs them forward at their recorded pace and "Close" (or Escape) closes it.
//
// "Continue" beside them brings back the planet of the saved history (its quality, then a
// planet reload, then every saved step). It is offered while a saved history that loads
// exists, the setting "offer_continue" is not "0", and nothing has been done on this run yet.
// A saved history that does not load is set aside when the scene is built (see SavedHistory)
// or when Continue finds it so, and the notice says so. A long recipe plays behind a loading
// bar ("LoadingCanvas", modal). The history is saved at `savePath` (empty: nowhere).
StrikeHistory* addStrikeHistory(Scene& scene, SInitializer* initializer = nullptr,
                                const std::string& savePath = {});

// The "History" panel's state for the state dump: whether it is open and playing, and the
// number of actions its slider shows (-1 without a panel).
struct HistoryPanelState {
    bool open = false;
    bool playing = false;
    int slider = -1;
};
HistoryPanelState historyPanelState(const Scene& scene);

// A recipe the next game scene plays on its planet in its first frame (`--recipe`).
void setStartupRecipe(StrikeRecipe recipe);

// Where "Export" writes the history and "Import" reads a recipe: a file in the data folder.
std::string recipeExchangePath();

// Loads the recipe at `path` and plays it on its planet (quality, reload, then its steps,
// in slices when long); false with `error` ("FILE:LINE: what" or "FILE: what") when it is
// refused, and then nothing changes. A recipe for a planet the player has not unlocked is
// refused (`locked` set): unlocking is the planet menu's, advertisement first.
bool continueFrom(StrikeHistory& history, SInitializer& initializer, const std::string& path,
                  std::string& error, bool* locked = nullptr);

// The one-line notice the history shows the player ("HistoryNotice": a damaged saved history
// set aside, a refused import or continue), empty when none is shown.
std::string historyNotice(const Scene& scene);

}  // namespace orbiclast
