#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/StrikeRecord.h"
#include "state/planets/PlanetList.h"

namespace orbiclast {

// A strike history as a small text file: the planet, the quality and every applied step, so
// the damage can be made again on another day or another screen. It holds no screen
// coordinates. Example:
//
//     orbiclast-recipe 1
//     planet 2
//     quality high
//     action ROCKET
//     clear 0.412 -0.108 0 0.3 dmg_prefab_laser
//     crater 0.1 -0.05 0.99 1234 0.04 0.0166667
//     marker dmg_rocket 0.412 -0.108 0
//     country 0.61 0.72
//     action laser
//     crater 0.12 -0.04 0.99 1240 0.0005 0.0166667
//     repair 1240
//     end
//
// Lines: `#` starts a comment, blank lines are skipped. The first line names the format and its
// version. `planet` (0..kMaxPlanet) and `quality` (low or high) come once each, before the
// first action. Then `action TOOL` opens an action; the steps that follow belong to it:
// `crater DX DY DZ TRIANGLE DMGSCALE DT` (world-space direction, triangle index, strength,
// frame time in seconds), `repair TRIANGLE`, `marker TEMPLATE X Y Z` (a marker of that
// template at that point of the marker plane), `clear X Y Z RADIUS [KEPT]` (markers within
// RADIUS removed, those whose names contain KEPT left), `country U V` (the country under that
// texture coordinate is hit). `end` closes the file; nothing may follow it. Numbers are finite
// decimals; names are single words of letters, digits, '_' and '-'.
//
// The limits come from what play can make, so that a file within them plays in seconds and
// keeps memory to what the planet shows; saving writes the longest start of the history that
// fits them, so no file the game wrote is ever refused:
// - kMaxSteps: a held beam makes at most a crater, a marker, a clear and a country step a
//   frame; 600,000 steps are 40 minutes of a beam held without a pause at 60 frames a second.
// - kMaxActions: an action is one rocket's impact or one stroke; 100,000 are one every half
//   second for 14 hours.
// - kMaxMarkers: each marker made is an object on the marker plane; a beam lays at most one a
//   frame, so 200,000 are 55 minutes of one held beam.
// - kMaxNames: tools and marker kinds are named once each (about twenty names); the history
//   keeps names as 16-bit indices, so a recipe may not name more than 256 distinct things.
// - kMaxBytes: 80 bytes a step (a crater line at full precision is about 65) for kMaxSteps.
struct StrikeRecipe {
    static constexpr int kVersion = 1;
    static constexpr int kMaxPlanet = PlanetList::kCount - 1;
    static constexpr size_t kMaxSteps = 600'000;
    static constexpr size_t kMaxActions = 100'000;
    static constexpr size_t kMaxMarkers = 200'000;
    static constexpr size_t kMaxNames = 256;
    static constexpr size_t kMaxBytes = 48u * 1024u * 1024u;

    struct Step {
        StrikeRecord::Step step;
        std::string name;  // marker: template; clear: the kind kept
    };
    struct Action {
        std::string tool;
        std::vector<Step> steps;
    };

    int planet = 0;
    std::string quality = "high";
    std::vector<Action> actions;

    std::string write() const;

    // The recipe of `text`, or the first problem as "FILE:LINE: what" in `error`.
    static std::optional<StrikeRecipe> parse(std::string_view text, std::string_view fileName,
                                             std::string& error);
    // Reads `path` (bounded by kMaxBytes) and parses it.
    static std::optional<StrikeRecipe> load(const std::string& path, std::string& error);
    // The first `position` actions of `history`, stopping before the first action that would
    // take the recipe past a limit (then `cut`, if given, is set).
    static StrikeRecipe of(const StrikeRecord& history, int planet, std::string quality,
                           bool* cut = nullptr);
};

// The text of a growing history for saving it again and again: the lines of actions that can
// no longer change are kept from one call to the next, so a save costs what changed since the
// last one, not the whole history. The owner reports actions it drops or replaces.
class StrikeRecipeText {
public:
    // The actions from index `first` on were dropped (and may be made anew).
    void changedFrom(size_t first) { valid_ = std::min(valid_, first); }
    // The same text as StrikeRecipe::of(history, planet, quality, cut).write().
    std::string write(const StrikeRecord& history, int planet, const std::string& quality,
                      bool* cut = nullptr);

private:
    // What the kept lines hold up to the start of an action.
    struct Mark {
        size_t bytes = 0;
        size_t steps = 0;
        size_t markers = 0;
        size_t names = 0;
    };
    std::string body_;             // the lines of the kept actions
    std::vector<Mark> marks_;      // before each kept action, and after the last
    std::vector<uint16_t> names_;  // named by the kept actions, in order of first use
    size_t valid_ = 0;             // actions before this index are as they were kept
};

}  // namespace orbiclast
