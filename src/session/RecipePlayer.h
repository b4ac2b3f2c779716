#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbiclast {

class StrikeRecord;
class StrikeTargets;
struct StrikeRecipe;

// Makes the steps of a recipe on the planet and keeps them in the record, as if the player had
// done them, one slice at a time.
//
// Playing is all or nothing at its start: `canPlay` checks everything that could stop it
// halfway, and a refused recipe leaves the record as it was. Markers of templates nobody
// registered are left out, logged once. The actions a recipe opens are known before it plays,
// so only the checkpoints the record still keeps at its end are captured on the way
// (`skipsCheckpoint` tells the others); inside a bracket the player holds open, the recipe
// joins that action and no such plan is made. Main thread only.
class RecipePlayer {
public:
    // The wall time a frame's slice may take (a few dozen steps are made at the least).
    static constexpr double kSliceSeconds = 0.025;
    // The markers a slice may make: the frame then draws them, which the slice's clock does not
    // see (a laser mark is some 3,000 pixels of the damage texture; 1,000 of them take about
    // 10 ms on two cores of a software rasterizer).
    static constexpr size_t kSliceMarkers = 1000;

    // Both outlive this.
    RecipePlayer(StrikeRecord& record, StrikeTargets& targets);
    ~RecipePlayer();

    // Empty when `recipe` can be played here, else why not.
    std::string canPlay(const StrikeRecipe& recipe) const;
    // Takes `recipe` to play (no step made yet); false, `error` saying why and nothing changed
    // when `canPlay` refuses it.
    bool begin(std::shared_ptr<const StrikeRecipe> recipe, std::string* error = nullptr);
    // Plays on for at most `maxSteps` steps and `maxSeconds` of wall time; true while steps are
    // left. Whatever leaves a slice (a fault included) leaves the mesh shown and the record able
    // to record again.
    bool playSome(size_t maxSteps, double maxSeconds);
    bool playing() const { return playing_ != nullptr; }
    // How much of the recipe is made (0..1; 1 when none plays).
    float progress() const;
    // Whether the checkpoint due at `position` need not be captured: playing leaves it thinned.
    bool skipsCheckpoint(size_t position) const;
    // Ends the play in progress (closing its bracket) and drops its hollow checkpoints.
    void stop();
    // Drops the play in progress because the record was cleared under it, logged; a bracket
    // the player held open stays.
    void abandon();

private:
    struct Playing {
        std::shared_ptr<const StrikeRecipe> recipe;
        std::vector<uint16_t> names;  // by step, in recipe order
        // The checkpoints worth capturing; unused when the recipe joined an open action.
        std::vector<size_t> plan;
        bool planned = false;
        size_t action = 0;
        size_t step = 0;  // within the action
        size_t made = 0;  // steps in all
        size_t total = 0;
        bool open = false;  // the current action's bracket is open
    };

    StrikeRecord& record_;
    StrikeTargets& targets_;
    std::unique_ptr<Playing> playing_;
};

}  // namespace orbiclast
