#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "session/HistoryInput.h"
#include "session/HistorySaver.h"
#include "session/RecipePlayer.h"
#include "state/StrikeObserver.h"
#include "state/StrikeRecord.h"
#include "session/StrikeTargets.h"

namespace orbiclast {

struct StrikeRecipe;

// The list of what the player did to the current planet, for undo and redo: the one strike
// observer while it lives, and the face the rest of the game uses. It puts together
//   StrikeRecord   the steps, grouped into actions as the tools bracket them, and the
//                  schedule of checkpoints;
//   StrikeTargets  the planet they are made on: checkpoints filled and put back, steps made
//                  again;
//   RecipePlayer   a recipe's steps made and recorded, in slices;
//   HistorySaver   the saved file Continue brings back;
//   HistoryInput   the keys and the two-finger tap.
//
// Every applied step of a tool (a crater step with its direction, triangle, strength and frame
// time; a repair step; a marker made or markers cleared; a country hit) is kept, in order.
// What the planet looks like after the first k actions is a function of those steps alone, so
// `seek(k)` puts back the nearest kept state at or before k and makes the steps after it again,
// unheard. A step after an undo drops the actions that could have been redone. A fresh copy of
// the base mesh (a planet reload, a quality change) or a replaced working mesh starts a new
// history.
//
// A long recipe plays in slices, one per frame (`update`), so the window keeps drawing and a
// stop request is seen; while it plays undo, redo and seek do nothing and nothing is saved (a
// run stopped midway keeps the saved file it had). A planet reload or a quality change stops
// it.
//
// `start` finds the targets and becomes the strike observer. Each frame (`update`) plays the
// next slice of a recipe; otherwise it saves when due, then reads the keys and the tap.
class StrikeHistory : public Component, public StrikeObserver {
public:
    using StepKind = StrikeRecord::StepKind;
    using Step = StrikeRecord::Step;
    using Action = StrikeRecord::Action;

    StrikeHistory();
    ~StrikeHistory() override;

    void start() override;
    void update() override;
    void onDestroy() override;

    // Back one action / forward one; false when there is nothing to take back / bring back.
    bool undo();
    bool redo();
    // The state after the first `position` actions (clamped to the recorded ones).
    void seek(size_t position);
    // The same as seek, but always from the history's first checkpoint: the plain rebuild
    // that checkpoints save, kept for measuring them.
    void seekFromStart(size_t position);
    // Forgets everything; the next step starts a new history from the state then.
    void clear();
    // Makes every step of `recipe` on the planet as it is now and records it, as if the player
    // had done it (see RecipePlayer). `play` makes them all now; `beginPlay` makes what fits in
    // `sliceSeconds` now and the rest in the frames after. Both refuse (false, `error` saying
    // why, nothing changed) what `canPlay` refuses.
    bool play(const StrikeRecipe& recipe, std::string* error = nullptr);
    bool beginPlay(std::shared_ptr<const StrikeRecipe> recipe, std::string* error = nullptr);
    // Empty when `recipe` can be played here, else why not.
    std::string canPlay(const StrikeRecipe& recipe) const;
    // Plays on for at most `maxSteps` steps and `maxSeconds` of wall time; true while steps are
    // left.
    bool playSome(size_t maxSteps, double maxSeconds);
    // A recipe is being played, and how much of it is made (0..1).
    bool loading() const { return player_.playing(); }
    float loadProgress() const { return player_.progress(); }
    // The wall time a frame's slice may take.
    double sliceSeconds = RecipePlayer::kSliceSeconds;

    // Where the history is kept while playing (empty: nowhere; see HistorySaver).
    const std::string& savePath() const { return saver_.path(); }
    void setSavePath(std::string path) { saver_.setPath(std::move(path)); }
    // Written with the history: the planet the steps belong to.
    int savedPlanet() const { return HistorySaver::planet(); }
    // Writes the saved history now and waits for the file; false on failure (logged) and while
    // a recipe plays. The saves of play (each kSaveSeconds) write behind the frame instead.
    bool saveNow();
    // Saves what is unsaved and waits until every save handed over is in its file: before the
    // game quits. False when the last write failed (logged).
    bool finishSaving();
    bool unsaved() const { return saver_.unsaved(record_); }

    // What is recorded (for writing it as a recipe).
    const StrikeRecord& record() const { return record_; }
    size_t actions() const { return record_.actions(); }
    size_t position() const { return record_.position(); }
    size_t checkpoints() const { return record_.checkpoints(); }
    size_t steps() const { return record_.steps(); }
    size_t spacing() const { return record_.spacing(); }
    // Steps made again by the last seek, undo or redo (what it cost).
    size_t lastReplayed() const { return lastReplayed_; }
    const std::vector<Step>& stepList() const { return record_.stepList(); }
    const std::vector<Action>& actionList() const { return record_.actionList(); }
    const std::string& name(uint16_t index) const { return record_.name(index); }
    float gapBefore(size_t k) const { return record_.gapBefore(k); }
    bool canUndo() const { return position() > 0; }
    bool canRedo() const { return position() < actions(); }

    // StrikeObserver
    void actionBegin(std::string_view tool) override;
    void actionEnd() override;
    void crater(const CraterDeformation& hole, const glm::vec3& direction, int32_t triangle,
                float dmgScale, float dt) override;
    void repair(const CraterDeformation& hole, int32_t triangle) override;
    void meshReset(const CraterDeformation& hole) override;
    void markerMade(const DamageMarkers& plane, const Template& tmpl,
                    const glm::vec3& position) override;
    void markersCleared(const DamageMarkers& plane, const glm::vec3& point, float radius,
                        std::string_view excluding) override;
    void countryHit(const CountryFinder& finder, glm::vec2 textureCoord) override;

private:
    bool ours(const CraterDeformation& hole) const;
    void keep(const Step& step);
    // Makes the steps of actions [fromAction, toAction) again.
    void replay(size_t fromAction, size_t toAction);

    StrikeRecord record_;
    StrikeTargets targets_{record_};
    RecipePlayer player_{record_, targets_};
    HistorySaver saver_;
    HistoryInput input_;
    size_t lastReplayed_ = 0;
};

}  // namespace orbiclast
