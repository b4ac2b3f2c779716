// Undo and redo through the real tools of the game scene: every state the history puts back
// must be the one the player saw, to the byte.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "countries/CountryFinder.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "platform/Camera.h"
#include "platform/RaycastHit.h"
#include "platform/ui/Ui.h"
#include "session/SInitializer.h"
#include "session/StrikeHistory.h"
#include "session/StrikeSession.h"
#include "state/StrikeRecipe.h"
#include "state/StrikeObserver.h"
#include "state/StrikeRecord.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

using test::difference;
using test::PlanetState;
using test::sameBytes;

// Records the planet's state after each action and compares it with what undo, redo, seek and a
// played recipe put back. The recorded lists are indexed by history position: entry 0 is taken
// before the first action, so position k must match entry k. The first tests draw their actions
// from random tool sessions, while the later ones call the mesh and marker components directly,
// which makes long histories cheap and lets a test choose what falls inside one action.
class StrikeHistoryTest : public test::StrikeSession {};

TEST_F(StrikeHistoryTest, UndoThenRedoPutsBackEveryStateOfRandomSessionsExactly) {
    for (const unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Starts each seed from an empty history, so the action count below is that of this
        // session alone and states[0] is position 0.
        init().reload();
        t.step();
        std::mt19937 rng(seed);
        const std::vector<PlanetState> states = session(rng, 20);
        ASSERT_EQ(history().actions(), 20u);
        // The session reached every part the history keeps.
        const PlanetState& last = states.back();
        EXPECT_FALSE(last.markers.empty());
        EXPECT_FALSE(last.board.empty());
        EXPECT_NE(difference(last, states.front()), "");
        // With several checkpoints in 20 actions, the walks below cross from one checkpoint's
        // stretch into another's instead of replaying everything from a single one.
        EXPECT_GE(history().checkpoints(), 3u);
        // Twenty actions give 21 states, so k runs from 20 down to 1 and the last undo lands on
        // states[0].
        for (size_t k = states.size() - 1; k > 0; --k) {
            ASSERT_TRUE(history().undo());
            expectState(states[k - 1], "after undo to " + std::to_string(k - 1));
        }
        // At position 0 there is nothing left to undo, and the call must say so by returning
        // false; redo does the same at the far end.
        EXPECT_FALSE(history().undo());
        for (size_t k = 1; k < states.size(); ++k) {
            ASSERT_TRUE(history().redo());
            expectState(states[k], "after redo to " + std::to_string(k));
        }
        EXPECT_FALSE(history().redo());
        // Jumps in any order land on the same states.
        std::uniform_int_distribution<size_t> any(0, states.size() - 1);
        for (int i = 0; i < 8; ++i) {
            const size_t k = any(rng);
            history().seek(k);
            expectState(states[k], "after seek to " + std::to_string(k));
        }
    }
}

TEST_F(StrikeHistoryTest, KeysAndButtonsUndoAndRedo) {
    std::mt19937 rng(3);
    const std::vector<PlanetState> states = session(rng, 3);
    struct Case {
        std::function<void(InputState&)> press;
        size_t position;
    };
    // The cases run in order and build on each other: keys stay down until a later case lifts
    // them, and each position follows from the one before. From 3 the path is 2, 1, 2, 3, 3, with
    // Ctrl held until the last case.
    const std::vector<Case> cases = {
        {[](InputState& s) {
             s.keyDown(Key::Ctrl);
             s.keyDown(Key::Z);
         },
         2},
        {[](InputState& s) {
             // Z is still down from the case before, so it is lifted first to make this a new
             // press.
             s.keyUp(Key::Z);
             s.keyDown(Key::Z);
         },
         1},
        {[](InputState& s) {
             s.keyUp(Key::Z);
             s.keyDown(Key::Y);
         },
         2},
        {[](InputState& s) {
             s.keyUp(Key::Y);
             s.keyDown(Key::Shift);
             s.keyDown(Key::Z);
         },
         3},
        // Z alone, without Ctrl, is no undo.
        {[](InputState& s) {
             s.keyUp(Key::Z);
             s.keyUp(Key::Shift);
             s.keyUp(Key::Ctrl);
             s.keyDown(Key::Z);
         },
         3},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        frameWith(cases[i].press);
        EXPECT_EQ(history().position(), cases[i].position) << "case " << i;
        expectState(states[cases[i].position], "case " + std::to_string(i));
    }
    // Lifts the last held key so that the buttons alone move the position, from 3 to 2 and back.
    frameWith([](InputState& s) { s.keyUp(Key::Z); });
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Undo"));
    EXPECT_EQ(history().position(), 2u);
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Redo"));
    EXPECT_EQ(history().position(), 3u);
    expectState(states[3], "after the buttons");
}

TEST_F(StrikeHistoryTest, AStrikeAfterAnUndoDropsWhatCouldHaveBeenRedone) {
    std::mt19937 rng(11);
    const std::vector<PlanetState> states = session(rng, 4);
    history().undo();
    history().undo();
    ASSERT_EQ(history().position(), 2u);
    // Recorded at position 2, this action becomes the third; the old third and fourth are dropped,
    // which leaves 3 actions and nothing to redo.
    const std::vector<PlanetState> more = session(rng, 1);
    EXPECT_EQ(history().actions(), 3u);
    EXPECT_FALSE(history().redo());
    // Undoing the new action must lead to the state it was made on, which both branches share.
    history().undo();
    expectState(states[2], "the branch point");
}

TEST_F(StrikeHistoryTest, AReloadOrAQualitySwitchStartsANewHistory) {
    struct Case {
        const char* name;
        std::function<void(SInitializer&)> change;
    };
    const std::vector<Case> cases = {
        {"reload", [](SInitializer& i) { i.reload(); }},
        {"quality", [](SInitializer& i) { i.setQuality("low"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(5);
        session(rng, 2);
        c.change(init());
        t.step();
        EXPECT_EQ(history().actions(), 0u);
        EXPECT_EQ(history().position(), 0u);
        EXPECT_FALSE(history().undo());
        // Taken after the change, since this is the state that position 0 of the new history
        // stands for.
        const PlanetState fresh = state();
        session(rng, 1);
        ASSERT_TRUE(history().undo());
        // Back to the planet as the change left it, not to the damage before it.
        expectState(fresh, "undo after the change");
        EXPECT_FALSE(history().undo());
    }
}

TEST_F(StrikeHistoryTest, CheckpointsStayBoundedAndLongHistoriesStillRewindExactly) {
    // Craters outside any tool's bracket: each is an action of its own.
    const auto triangles = static_cast<int32_t>(hole().workingMesh()->triangles().size() / 3);
    std::mt19937 rng(9);
    std::uniform_int_distribution<int32_t> anyTriangle(0, triangles - 1);
    // Only vertices are kept, as craters are all this test makes; shapes[k] is the mesh after k
    // craters.
    std::vector<std::vector<glm::vec3>> shapes{hole().workingVertices()};
    // Three times what the full number of checkpoints covers at the first spacing, so the record
    // can stay within its limit only by widening the spacing.
    const size_t count = StrikeRecord::kMaxCheckpoints * StrikeRecord::kFirstSpacing * 3;
    for (size_t i = 0; i < count; ++i) {
        RaycastHit hit;
        hit.triangleIndex = anyTriangle(rng);
        hole().reMesh({0.3f, -0.2f, 1.0f}, hit, 0.04f);
        shapes.push_back(hole().workingVertices());
    }
    EXPECT_EQ(history().actions(), count);
    EXPECT_LE(history().checkpoints(), StrikeRecord::kMaxCheckpoints);
    EXPECT_GT(history().spacing(), StrikeRecord::kFirstSpacing);
    // Mostly backward jumps, then one from the very start to the very end, where replaying every
    // crater would break the bound on replayed actions.
    for (const size_t k : {count - 1, count / 2 + 3, size_t{1}, size_t{0}, count}) {
        history().seek(k);
        EXPECT_TRUE(sameBytes(hole().workingVertices(), shapes[k])) << "at " << k;
        EXPECT_LE(history().lastReplayed(), history().spacing()) << "at " << k;
    }
}

// Checkpoints of a planet covered in markers keep about one copy of them, and still put back
// each state exactly: strokes of markers laid, some erased, a crater now and then.
TEST_F(StrikeHistoryTest, CheckpointsShareTheMarkersThatDidNotChange) {
    DamageMarkers& plane = *DamageMarkers::of(*t.scene().findWithTag("DamagePrefabParent"));
    const TemplateRef laser = DamageMarkers::templateNamed(DamageMarkers::kLaserMarker);
    ASSERT_NE(laser, nullptr);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> x(-2.0f, 2.0f), y(-1.9f, 1.9f), turn(-0.3f, 0.3f);
    std::vector<PlanetState> states{state()};
    for (int a = 0; a < 40; ++a) {
        // The bracket makes the 100 markers, the erasing and the crater one action, so states[a +
        // 1] is the planet after stroke a.
        strikeActionBegin("LASER");
        // A stroke: its markers follow one another across the plane.
        glm::vec3 p{x(rng), y(rng), 0.0f};
        // Starting headings are spread evenly over a full turn: stroke 10 of 40 sets out at a
        // quarter turn.
        float heading = 6.2831853f * static_cast<float>(a) / 40.0f;
        for (int i = 0; i < 100; ++i) {
            heading += turn(rng);
            p += 0.012f * glm::vec3(std::cos(heading), std::sin(heading), 0.0f);
            plane.create(*laser, p);
        }
        // Every fifth stroke also erases, and every ninth, from stroke 8 on, adds a crater, so
        // checkpoints have to cope with markers removed from the middle and with vertices that
        // changed.
        if (a % 5 == 4) plane.destroyWithin({x(rng), y(rng), 0.0f}, 0.15f);
        if (a % 9 == 8) {
            RaycastHit hit;
            hit.triangleIndex = 100 * a;
            hole().reMesh({0.3f, -0.2f, 1.0f}, hit, 0.04f);
        }
        strikeActionEnd();
        t.step();
        states.push_back(state());
    }
    const StrikeRecord& record = history().record();
    const StrikeRecord::Checkpoint* before = record.checkpointFor(24);
    const StrikeRecord::Checkpoint* last = record.checkpointFor(32);
    // Two different checkpoints are needed, or the sharing measured below would be that of one
    // with itself.
    ASSERT_NE(before, last);
    // The checkpoint's own position picks the state to compare with, so this holds even if it lies
    // before 32.
    EXPECT_EQ(last->markers.size(), states[last->position].markers.size());
    // Between the two, 800 markers laid, a few erased and a crater: most chunks are shared.
    EXPECT_GT(before->markers.chunks(), 10u);
    // At least 70 percent of the earlier marker chunks, in whole numbers to avoid rounding: of 20
    // chunks, 14 must be shared. The vertices must share 80 percent.
    EXPECT_GE(last->markers.sharedWith(before->markers) * 10, before->markers.chunks() * 7);
    EXPECT_GE(last->vertices.sharedWith(before->vertices) * 10, last->vertices.chunks() * 8);
    // Positions 8 and 17 lie just before a stroke with a crater, so its dent must be gone there;
    // the final jump goes forward over all the craters.
    for (const size_t k : {size_t{39}, size_t{17}, size_t{8}, size_t{3}, size_t{40}}) {
        history().seek(k);
        t.step();
        expectState(states[k], "after seek to " + std::to_string(k));
    }
}

TEST_F(StrikeHistoryTest, ALongRecipePlayedInOneGoKeepsTheCheckpointsRecordingKeeps) {
    // Craters, markers and clearings outside any bracket, enough for the spacing to double a
    // few times; playing them back as a recipe captures only the checkpoints that stay.
    const TemplateRef rocket = DamageMarkers::templateNamed(DamageMarkers::kRocketMarker);
    const TemplateRef laser = DamageMarkers::templateNamed(DamageMarkers::kLaserMarker);
    ASSERT_TRUE(rocket && laser);
    DamageMarkers& plane = *DamageMarkers::of(*t.scene().findWithTag("DamagePrefabParent"));
    const auto triangles = static_cast<int32_t>(hole().workingMesh()->triangles().size() / 3);
    std::mt19937 rng(17);
    std::uniform_int_distribution<int32_t> anyTriangle(0, triangles - 1);
    std::uniform_real_distribution<float> across(-2.0f, 2.0f);
    std::vector<PlanetState> states{state()};
    const size_t count = StrikeRecord::kMaxCheckpoints * StrikeRecord::kFirstSpacing * 3 + 5;
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3 p(across(rng), across(rng), 0.0f);
        if (i % 3 == 0) {
            plane.create(i % 2 ? *rocket : *laser, p);
        } else if (i % 3 == 1) {
            // Clearings alternate between one kind of marker and another filter, and some may
            // reach no marker at all; the count asserted after the loop still expects each call to
            // be one action.
            plane.destroyWithin(p, 0.6f, i % 2 ? DamageMarkers::kLaserMarker : "");
        } else {
            RaycastHit hit;
            hit.triangleIndex = anyTriangle(rng);
            hole().reMesh({0.3f, -0.2f, 1.0f}, hit, 0.04f);
        }
        // No frame is stepped here, so erased markers may still hang in the scene; the snapshot
        // skips those already destroyed.
        states.push_back(state());
    }
    ASSERT_EQ(history().actions(), count);
    // These and the recipe are taken before the reload, which starts a new, empty history.
    const size_t checkpoints = history().checkpoints();
    const size_t spacing = history().spacing();
    const StrikeRecipe recipe =
        StrikeRecipe::of(history().record(), 2, GameInstance::getInstance().quality);

    init().reload();
    t.step();
    // Plays onto a freshly reloaded planet, so the end state can come only from the recipe.
    history().play(recipe);
    expectState(states.back(), "after playing the recipe");
    // The spacing widened step by step while recording, but playing knows the whole length at
    // once; both must end with the same number of checkpoints at the same spacing.
    EXPECT_EQ(history().checkpoints(), checkpoints);
    EXPECT_EQ(history().spacing(), spacing);
    // A right end state does not prove the checkpoints captured on the way, so jumps across the
    // whole length check those too, each within one spacing of replay.
    for (const size_t k : {count - 1, count / 2 + 3, count / 3, size_t{9}, size_t{0}, count}) {
        history().seek(k);
        expectState(states[k], "after seek to " + std::to_string(k));
        EXPECT_LE(history().lastReplayed(), history().spacing()) << "at " << k;
    }
}

}  // namespace
}  // namespace orbiclast
