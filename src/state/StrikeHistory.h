#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/Ref.h"
#include "state/StrikeObserver.h"

namespace orbiclast {

class CountryFinder;
class GameObject;
class DamageMarkers;
class MakeHole;
class StrikeRecipeText;
struct StrikeRecipe;
struct Template;

// The list of what the player did to the current planet, for undo and redo.
//
// While it lives it is the strike observer: every applied step of a tool (a crater step with
// its direction, triangle, strength and frame time; a repair step; a marker made or markers
// cleared; a country hit) is kept, in order, grouped into actions as the tools bracket them.
// What the planet looks like after the first k actions is a function of those steps alone, so
// `seek(k)` puts back the nearest kept state at or before k (a checkpoint: positions, colours,
// markers in child order, hits) and makes the steps after it again, unheard. Checkpoints are
// taken every `spacing()` actions; when more than kMaxCheckpoints would be kept, the spacing
// doubles and every other one goes, so memory stays bounded by the steps themselves. A recipe
// played captures only the checkpoints that schedule still keeps at its end.
//
// Playing a recipe is all or nothing at its start: `canPlay` checks everything that could
// stop it halfway, and a refused recipe leaves the history as it was. A long recipe plays in
// slices, one per frame (`update`), so the window keeps drawing and a stop request is seen;
// while it plays undo, redo and seek do nothing and nothing is saved (a run stopped midway
// keeps the saved file it had). A planet reload or a quality change stops it.
//
// A step after an undo drops the actions that could have been redone. A fresh copy of the base
// mesh (a planet reload, a quality change) or a replaced working mesh starts a new history.
//
// `start` takes the MakeHole and CountryFinder of the object tagged "hole_maker" and the
// marker plane of "DamagePrefabParent". Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo.
// Two fingers that touch and lift within kSeconds, neither travelling more than kTravel pixels
// (a third finger, a cancel or a slow lift is no tap).
class TwoFingerTap {
public:
    static constexpr float kSeconds = 0.3f;
    static constexpr float kTravel = 24.0f;
    // One frame's touches and its length; true on the frame a tap completes.
    bool feed(const std::vector<Touch>& touches, float dt);
    // A gesture is under way (some finger of it is down).
    bool active() const { return active_; }

private:
    std::array<std::pair<int64_t, glm::vec2>, 2> fingers_{};
    int seen_ = 0;
    float elapsed_ = 0.0f;
    bool active_ = false;
    bool spoiled_ = false;
};

class StrikeHistory : public Component, public StrikeObserver {
public:
    static constexpr std::string_view kHistoryFile = "history.recipe";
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
    // had done it. Markers of templates nobody registered are left out, logged once. `play`
    // makes them all now; `beginPlay` makes what fits in kSliceSeconds now and the rest in
    // the frames after. Both refuse (false, `error` saying why, nothing changed) what
    // `canPlay` refuses.
    bool play(const StrikeRecipe& recipe, std::string* error = nullptr);
    bool beginPlay(std::shared_ptr<const StrikeRecipe> recipe, std::string* error = nullptr);
    // Empty when `recipe` can be played here, else why not.
    std::string canPlay(const StrikeRecipe& recipe) const;
    // Plays on for at most `maxSteps` steps and `maxSeconds` of wall time; true while steps are
    // left.
    bool playSome(size_t maxSteps, double maxSeconds);
    // A recipe is being played, and how much of it is made (0..1).
    bool loading() const { return playing_ != nullptr; }
    float loadProgress() const;
    static constexpr double kSliceSeconds = 0.025;
    // The wall time a frame's slice may take (a few dozen steps are made at the least).
    double sliceSeconds = kSliceSeconds;
    // The markers a slice may make: the frame then draws them, which the slice's clock does not
    // see (a laser mark is some 3,000 pixels of the damage texture; 1,000 of them take about
    // 10 ms on two cores of a software rasterizer).
    static constexpr size_t kSliceMarkers = 1000;
    size_t sliceMarkers = kSliceMarkers;

    // Where the history is kept while playing (empty: nowhere). It is written atomically once
    // per kSaveSeconds of play after a change, and when the history ends.
    std::string savePath = defaultSavePath;
    // What new histories take as `savePath`; the game sets it to a file in its data folder.
    static inline std::string defaultSavePath;
    static constexpr float kSaveSeconds = 2.0f;
    // Written with the history: the planet and quality the steps belong to.
    int savedPlanet() const;
    // Writes the saved history now; false on failure (logged).
    bool saveNow();
    bool unsaved() const { return unsaved_; }

    size_t actions() const { return actions_.size(); }
    size_t position() const { return position_; }
    size_t checkpoints() const { return checkpoints_.size(); }
    size_t steps() const { return steps_.size(); }
    size_t spacing() const { return spacing_; }
    // Steps made again by the last seek, undo or redo (what it cost).
    size_t lastReplayed() const { return lastReplayed_; }
    const std::vector<Step>& stepList() const { return steps_; }
    const std::vector<Action>& actionList() const { return actions_; }
    const std::string& name(uint16_t index) const { return names_[index]; }
    // Seconds between the beginnings of actions `k - 1` and `k` (0 for the first, for actions
    // played from a recipe, and past the end).
    float gapBefore(size_t k) const;
    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < actions_.size(); }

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
    struct Marker {
        uint16_t tmpl;
        glm::vec3 position;
    };
    struct Checkpoint {
        size_t position = 0;
        bool hollow = false;  // due while rebuilding but expected to be thinned: not captured
        std::vector<glm::vec3> vertices;
        std::vector<glm::vec4> colors;
        std::vector<Marker> markers;
        std::vector<int32_t> hits;
    };

    void findTargets();
    bool ours(const CraterDeformation& hole) const;
    // Opens the action a step belongs to (dropping redoable ones, checkpointing when due).
    void beforeStep();
    void record(const Step& step);
    uint16_t intern(std::string_view text);
    void capture(Checkpoint& into) const;
    void restore(const Checkpoint& from);
    void restoreMarkers(DamageMarkers& plane, const std::vector<Marker>& kept);
    std::optional<uint16_t> templateOf(const GameObject& marker) const;
    void replay(size_t fromAction, size_t toAction);
    void apply(const Step& step);
    void thin();
    // The checkpoint positions kept once `count` more actions have opened from here.
    std::vector<size_t> plannedCheckpoints(size_t count) const;
    // Whether a recipe's marker template is known (registering it from the marker plane's
    // list); warns once for the unknown.
    bool knownTemplate(uint16_t name, const std::string& text);
    void noteTemplate(const Template& tmpl, uint16_t name);

    Ref<MakeHole> hole_;
    Ref<CountryFinder> finder_;
    Ref<DamageMarkers> plane_;

    std::vector<Step> steps_;
    std::vector<Action> actions_;
    std::vector<Checkpoint> checkpoints_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, uint16_t> nameIndex_;
    // Marker templates by index to names, and by the name their instances carry.
    std::unordered_map<uint16_t, const Template*> templates_;
    // A handful (one per marker template), walked for every marker a checkpoint keeps.
    std::vector<std::pair<std::string, uint16_t>> templateOfObject_;
    mutable const std::string* lastMarkerName_ = nullptr;
    mutable uint16_t lastMarkerTemplate_ = 0;

    size_t position_ = 0;
    size_t spacing_ = kFirstSpacing;
    size_t lastReplayed_ = 0;
    int depth_ = 0;          // open brackets
    bool inAction_ = false;  // the open bracket already has its action
    uint16_t pendingTool_ = 0;
    bool replaying_ = false;
    bool unsaved_ = false;
    float sinceSave_ = 0.0f;
    TwoFingerTap tap_;
    size_t positionAtTouch_ = 0;  // before the tap's first finger could strike
    // A recipe being played, and where it is.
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
    std::unique_ptr<Playing> playing_;
    // Ends the play in progress (closing its bracket) and drops its hollow checkpoints.
    void stopPlaying();
    bool warnedUnknownTemplate_ = false;
    bool warnedCut_ = false;
    // The saved text, kept between saves (made on the first).
    std::shared_ptr<StrikeRecipeText> savedText_;
};

}  // namespace orbiclast
