#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "state/SharedChunks.h"

namespace orbiclast {

// What the player did to the current planet, as plain data: every applied step in order,
// grouped into actions as the tools bracket them, the names the steps use, how many actions are
// in effect (`position`; the rest can be redone) and the checkpoints a rewind starts from. It
// knows nothing of the scene: its owner makes the steps on the planet and fills checkpoints.
//
// A step recorded while the position is short of the end drops the actions that could have
// been redone. Checkpoints are due every `spacing()` actions, at the position where an action
// opens; when more than kMaxCheckpoints would be kept, the spacing doubles and every other one
// goes (the first, the history's start, always stays), so memory is bounded by the steps.
// Main thread only.
class StrikeRecord {
public:
    static constexpr size_t kMaxCheckpoints = 32;
    static constexpr size_t kFirstSpacing = 8;

    enum class StepKind : uint8_t { Crater, Repair, Marker, Clear, Country };
    // One applied step. Unused fields stay zero.
    struct Step {
        StepKind kind = StepKind::Crater;
        uint16_t name = 0;  // Marker: its template; Clear: the kind left alone (index to names)
        int32_t triangle = -1;
        float dmgScale = 0.0f;   // Crater; Clear: the radius
        float dt = 0.0f;         // Crater
        glm::vec3 vector{0.0f};  // Crater: direction; Marker, Clear: the point
        glm::vec2 uv{0.0f};      // Country
    };
    struct Action {
        uint32_t firstStep = 0;
        uint16_t tool = 0;  // index to names ("" for changes outside a bracket)
        float time = 0.0f;  // game time it began at (replays run at this pace)
    };
    struct Marker {
        uint32_t tmpl;  // index to names; 32 bits, so that the struct has no padding
        glm::vec3 position;
    };
    static_assert(sizeof(Marker) == sizeof(uint32_t) + sizeof(glm::vec3));
    // The planet after the first `position` actions. Its mesh and markers share the chunks
    // that did not change with the checkpoint before (see SharedChunks), so a long history of
    // many markers keeps about one copy of them.
    struct Checkpoint {
        size_t position = 0;
        bool hollow = false;  // due while rebuilding but expected to be thinned: not captured
        SharedChunks<glm::vec3> vertices;
        SharedChunks<glm::vec4> colors;
        SharedChunks<Marker> markers;
        std::vector<int32_t> hits;
    };

    StrikeRecord();

    // Fills a checkpoint as it falls due (its position set), or marks it hollow. Called from
    // `record`, before the step is kept; without it checkpoints stay empty.
    std::function<void(Checkpoint&)> takeCheckpoint;

    // Brackets of one player action; they nest, and the outermost names the tool. Steps
    // inside one bracket are one action; steps outside any are an action each.
    void actionBegin(std::string_view tool);
    void actionEnd();
    int depth() const { return depth_; }
    // The open bracket's next step opens a new action (after a rewind, say).
    void splitAction() { inAction_ = false; }

    // Keeps `step` in the action it belongs to, opening one (begun at game time `time`) when
    // needed: first dropping what could have been redone, then taking a due checkpoint.
    void record(const Step& step, float time);
    // Forgets every step and checkpoint; the next step starts a new history.
    void clear();

    // The index of `text` among the names, added when new.
    uint16_t intern(std::string_view text);
    bool named(std::string_view text) const;
    size_t nameCount() const { return names_.size(); }
    const std::string& name(uint16_t index) const { return names_[index]; }

    size_t actions() const { return actions_.size(); }
    size_t position() const { return position_; }
    // Moves the position to `position` (at most actions()); the owner has made the planet so.
    // A save writes the actions up to the position, so a move is a change.
    void setPosition(size_t position);
    size_t steps() const { return steps_.size(); }
    const std::vector<Step>& stepList() const { return steps_; }
    const std::vector<Action>& actionList() const { return actions_; }
    // The index into stepList() of the first step of action `k` (the end past the last).
    size_t firstStepOf(size_t k) const;
    // Seconds between the beginnings of actions `k - 1` and `k` (0 for the first, for actions
    // played from a recipe, and past the end).
    float gapBefore(size_t k) const;

    // Counts every change of what would be saved (a step kept, the position moved, a history
    // with actions cleared).
    uint64_t changes() const { return changes_; }
    // The lowest index of an action dropped since the last call (SIZE_MAX when none): what a
    // text made of the actions must write again.
    size_t takeChangedFrom();

    size_t checkpoints() const { return checkpoints_.size(); }
    size_t spacing() const { return spacing_; }
    // The kept checkpoint nearest at or before `position`; null when none is kept yet.
    const Checkpoint* checkpointFor(size_t position) const;
    const Checkpoint* firstCheckpoint() const;
    // The latest kept checkpoint before `position` that was captured (not hollow); null when
    // none is. What a new checkpoint shares its chunks with.
    const Checkpoint* capturedBefore(size_t position) const;
    // The checkpoint positions kept once `count` more actions have opened from here.
    std::vector<size_t> plannedCheckpoints(size_t count) const;
    // Drops the hollow checkpoints (a plan that did not hold).
    void dropHollow();

private:
    // Opens the action a step belongs to (dropping redoable ones, checkpointing when due).
    void beforeStep(float time);
    void thin();

    std::vector<Step> steps_;
    std::vector<Action> actions_;
    std::vector<Checkpoint> checkpoints_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, uint16_t> nameIndex_;

    size_t position_ = 0;
    size_t spacing_ = kFirstSpacing;
    int depth_ = 0;          // open brackets
    bool inAction_ = false;  // the open bracket already has its action
    uint16_t pendingTool_ = 0;
    uint64_t changes_ = 0;
    size_t changedFrom_ = SIZE_MAX;
};

}  // namespace orbiclast
