// The strike record on its own, without a scene: how steps group into actions, which
// checkpoints it keeps, and what it reports to the text a save keeps between saves.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "state/StrikeRecord.h"

namespace orbiclast {
namespace {

StrikeRecord::Step repairStep(int32_t triangle) {
    StrikeRecord::Step s;
    s.kind = StrikeRecord::StepKind::Repair;
    s.triangle = triangle;
    return s;
}

// Actions made one step each, outside any bracket.
void addActions(StrikeRecord& record, size_t count) {
    for (size_t i = 0; i < count; ++i) record.record(repairStep(static_cast<int32_t>(i)), 0.0f);
}

// The positions of the checkpoints kept: each is the nearest one for its own position.
std::vector<size_t> keptPositions(const StrikeRecord& record) {
    std::set<size_t> kept;
    for (size_t p = 0; p <= record.actions(); ++p) {
        if (const StrikeRecord::Checkpoint* c = record.checkpointFor(p)) kept.insert(c->position);
    }
    return {kept.begin(), kept.end()};
}

TEST(StrikeRecord, BracketsMakeOneActionNamedByTheOutermostTool) {
    StrikeRecord record;
    record.record(repairStep(1), 0.5f);  // outside: an action of its own
    record.actionBegin("ROCKET");
    record.actionBegin("inner");
    record.record(repairStep(2), 1.0f);
    record.actionEnd();
    record.record(repairStep(3), 1.25f);
    record.actionEnd();
    record.actionEnd();  // one end too many changes nothing
    record.record(repairStep(4), 2.0f);
    record.record(repairStep(5), 2.5f);

    const std::vector<StrikeRecord::Action>& actions = record.actionList();
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(record.position(), 4u);
    EXPECT_EQ(record.name(actions[0].tool), "");
    EXPECT_EQ(record.name(actions[1].tool), "ROCKET");
    EXPECT_EQ(record.firstStepOf(1), 1u);
    EXPECT_EQ(record.firstStepOf(2), 3u);
    EXPECT_EQ(record.firstStepOf(4), 5u) << "past the last action: the end of the steps";
    EXPECT_FLOAT_EQ(record.gapBefore(1), 0.5f);
    EXPECT_FLOAT_EQ(record.gapBefore(3), 0.5f);
    EXPECT_FLOAT_EQ(record.gapBefore(4), 0.0f);

    // A rewind inside an open bracket: its next step starts an action of its own.
    record.actionBegin("laser");
    record.record(repairStep(6), 3.0f);
    record.splitAction();
    record.record(repairStep(7), 3.5f);
    record.actionEnd();
    EXPECT_EQ(record.actions(), 6u);
    EXPECT_EQ(record.name(record.actionList()[5].tool), "laser");
}

TEST(StrikeRecord, CheckpointsFallEveryEightActionsAndThinByDoublingPastThirtyTwo) {
    StrikeRecord record;
    std::vector<size_t> taken;
    record.takeCheckpoint = [&taken](StrikeRecord::Checkpoint& c) { taken.push_back(c.position); };
    addActions(record, 256);
    EXPECT_EQ(record.checkpoints(), 32u);
    EXPECT_EQ(record.spacing(), 8u);
    EXPECT_EQ(taken.size(), 32u);
    EXPECT_EQ(taken[1], 8u);
    addActions(record, 1);  // the 33rd checkpoint, at 256
    EXPECT_EQ(record.spacing(), 16u);
    EXPECT_EQ(record.checkpoints(), 17u);
    const std::vector<size_t> kept = keptPositions(record);
    EXPECT_EQ(kept.front(), 0u);
    EXPECT_EQ(kept[1], 16u);
    EXPECT_EQ(kept.back(), 256u);
}

// A recipe captures only the checkpoints its plan names: the plan must be what recording keeps.
TEST(StrikeRecord, PlannedCheckpointsAreThoseRecordingKeeps) {
    for (const size_t start : {0u, 5u, 250u, 700u}) {
        for (const size_t count : {0u, 1u, 7u, 300u, 1500u}) {
            SCOPED_TRACE("from " + std::to_string(start) + ", " + std::to_string(count) + " more");
            StrikeRecord record;
            addActions(record, start);
            const std::vector<size_t> plan = record.plannedCheckpoints(count);
            addActions(record, count);
            EXPECT_EQ(plan, keptPositions(record));
        }
    }
}

TEST(StrikeRecord, ReportsFromWhichActionTheSavedTextMustBeMadeAgain) {
    StrikeRecord record;
    EXPECT_EQ(record.takeChangedFrom(), SIZE_MAX);
    addActions(record, 5);
    EXPECT_EQ(record.changes(), 5u);
    EXPECT_EQ(record.takeChangedFrom(), SIZE_MAX) << "appending changes no written action";
    record.setPosition(3);
    record.setPosition(2);
    record.setPosition(2);
    EXPECT_EQ(record.changes(), 7u) << "a save writes the actions up to the position";
    EXPECT_EQ(record.takeChangedFrom(), SIZE_MAX) << "a rewind drops nothing yet";
    addActions(record, 1);
    EXPECT_EQ(record.actions(), 3u);
    addActions(record, 2);
    record.setPosition(4);
    addActions(record, 1);
    EXPECT_EQ(record.takeChangedFrom(), 2u) << "the lowest dropped since the last call";
    EXPECT_EQ(record.takeChangedFrom(), SIZE_MAX);
    const uint64_t before = record.changes();
    record.clear();
    EXPECT_EQ(record.changes(), before + 1);
    EXPECT_EQ(record.takeChangedFrom(), 0u);
    record.clear();
    EXPECT_EQ(record.changes(), before + 1) << "clearing an empty history changes nothing saved";
}

}  // namespace
}  // namespace orbiclast
