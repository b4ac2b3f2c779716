#pragma once

namespace orbiclast {

class Scene;
class StrikeHistory;

// The strike history of the game scene and its "Undo" and "Redo" buttons in the row of top
// buttons on the game's canvas ("Canvas"; without one, only the history is added).
StrikeHistory* addStrikeHistory(Scene& scene);

}  // namespace orbiclast
