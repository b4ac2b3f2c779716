// Recipes and the saved history: the damage of a session written down and made again.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "assets/TempFolder.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "session/StrikeSession.h"
#include "state/StrikeRecipe.h"
#include "ui/HistoryUi.h"

namespace orbiclast {
namespace {

using test::difference;
using test::PlanetState;

constexpr std::string_view kHead = "orbiclast-recipe 1\nplanet 2\nquality high\n";

TEST(StrikeRecipe, WritingAndReadingBackGivesTheSameRecipe) {
    const std::string text = std::string(kHead) +
                             "action ROCKET\n"
                             "clear 0.41200003 -0.108 0 0.3 dmg_prefab_laser\n"
                             "crater 0.1 -0.05 0.99 1234 0.04 0.016666668\n"
                             "marker dmg_rocket 0.412 -0.108 0\n"
                             "country 0.61 0.72\n"
                             "action -\n"
                             "repair 7\n"
                             "clear 1e-07 2 3 0.1\n"
                             "end\n";
    std::string error;
    const auto recipe = StrikeRecipe::parse(text, "a.recipe", error);
    ASSERT_TRUE(recipe) << error;
    EXPECT_EQ(recipe->write(), text);
    ASSERT_EQ(recipe->actions.size(), 2u);
    EXPECT_EQ(recipe->actions[0].steps[1].step.triangle, 1234);
    EXPECT_EQ(recipe->actions[0].steps[1].step.dt, 0.016666668f);
    EXPECT_EQ(recipe->actions[1].tool, "");
}

struct Malformed {
    std::string text;
    int line;
    std::string message;
};
void PrintTo(const Malformed& m, std::ostream* os) {
    *os << "line " << m.line << ": " << m.message;
}

class MalformedRecipe : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedRecipe, IsRefusedWithItsFileAndLine) {
    const Malformed& c = GetParam();
    std::string error;
    EXPECT_FALSE(StrikeRecipe::parse(c.text, "bad.recipe", error));
    const std::string where = "bad.recipe:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.substr(0, where.size()), where) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

const std::string kH(kHead);

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, MalformedRecipe, ::testing::Values(
    Malformed{"", 0, "empty file"},
    Malformed{"# only a comment\n", 1, "empty file"},
    Malformed{"{\"json\": 1}\n", 1, "not a strike recipe"},
    Malformed{"orbiclast-recipe 2\n", 1, "version 2 is not known"},
    Malformed{"orbiclast-recipe 1\nplanet 13\n", 2, "planet must be a number 0..12"},
    Malformed{"orbiclast-recipe 1\nplanet -1\n", 2, "planet must be"},
    Malformed{"orbiclast-recipe 1\nplanet 2\nplanet 3\n", 3, "given twice"},
    Malformed{"orbiclast-recipe 1\nplanet 2\nquality medium\n", 3, "low or high"},
    Malformed{"orbiclast-recipe 1\nplanet 2\naction ROCKET\n", 3, "come before actions"},
    Malformed{kH + "crater 0 0 1 5 0.04 0.016\n", 4, "before the first 'action'"},
    Malformed{kH + "action\n", 4, "one tool name"},
    Malformed{kH + "action ROCKET LASER\n", 4, "one tool name"},
    Malformed{kH + "action ../../etc\n", 4, "one tool name"},
    Malformed{kH + "action A\ncrater 0 0 1 5 0.04\n", 5, "takes DX DY DZ"},
    Malformed{kH + "action A\ncrater 0 nan 1 5 0.04 0.01\n", 5, "bad number"},
    Malformed{kH + "action A\ncrater 0 inf 1 5 0.04 0.01\n", 5, "bad number"},
    Malformed{kH + "action A\ncrater 0 0 1 -5 0.04 0.01\n", 5, "bad number"},
    Malformed{kH + "action A\ncrater 0 0 1 5 0.04 9\n", 5, "out of range"},
    Malformed{kH + "action A\ncrater 0 0 1 5 0.04 0.01x\n", 5, "bad number"},
    Malformed{kH + "action A\nrepair 1.5\n", 5, "bad triangle"},
    Malformed{kH + "action A\nrepair 99999999999\n", 5, "bad triangle"},
    Malformed{kH + "action A\nmarker ../x 0 0 0\n", 5, "TEMPLATE X Y Z"},
    Malformed{kH + "action A\nclear 0 0 0 50\n", 5, "bad number"},
    Malformed{kH + "action A\ncountry 0.5\n", 5, "takes U V"},
    Malformed{kH + "action A\nexplode 1 2\n", 5, "unknown line 'explode'"},
    Malformed{kH + "action A\nrepair 1\n", 5, "ends without 'end'"},
    Malformed{kH + "action A\nrepair 1\nend\nrepair 2\n", 7, "nothing may follow 'end'"},
    Malformed{kH + "action A\nrep\x01" "air 1\n", 5, "control character"},
    Malformed{kH + "action A\nquality low\n", 5, "after the first action"}),
    [](const testing::TestParamInfo<Malformed>& param) {
        // "7_LineGivenTwice": the case's place in the table and the error it must give.
        std::string name = std::to_string(param.index) + "_Line" + std::to_string(param.param.line);
        bool upper = true;
        for (char c : param.param.message) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
                upper = true;
                continue;
            }
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        }
        return name;
    });
// clang-format on

class SavedHistoryTest : public test::StrikeSession {
protected:
    test::TempFolder folder;
};

TEST_F(SavedHistoryTest, ARecipeReplaysTheSessionThatWroteItExactly) {
    std::mt19937 rng(21);
    const std::vector<PlanetState> states = session(rng, 12);
    history().setSavePath(folder.file("history.recipe"));
    ASSERT_TRUE(history().saveNow());
    // Something else on another planet at the other quality, then back by the file.
    init().setQuality("low");
    init().loadNextPlanet();
    t.step();
    session(rng, 2);
    std::string error;
    ASSERT_TRUE(continueFrom(history(), init(), history().savePath(), error)) << error;
    t.step();
    EXPECT_EQ(GameInstance::getInstance().quality, "high");
    EXPECT_EQ(GameInstance::getInstance().selectedPlanet->index, 2);
    EXPECT_EQ(difference(state(), states.back()), "");
    // The continued history undoes like the one that was saved.
    EXPECT_EQ(history().actions(), 12u);
    ASSERT_TRUE(history().undo());
    t.step();
    EXPECT_EQ(difference(state(), states[11]), "");
}

// Saves keep the lines of what cannot change; each must still write the whole history as it
// stands, through undos, dropped redos, a stroke still under way and a new history.
TEST_F(SavedHistoryTest, EverySaveWritesTheHistoryAsItStandsNow) {
    // Saved only here: the saves of play in between would hide a change not reported.
    const std::string path = folder.file("history.recipe");
    history().setSavePath({});
    const auto expectSaved = [this, &path](const std::string& where) {
        history().setSavePath(path);
        ASSERT_TRUE(history().saveNow()) << where;
        history().setSavePath({});
        const std::string whole =
            StrikeRecipe::of(history().record(), 2, GameInstance::getInstance().quality).write();
        EXPECT_EQ(Files::read(path, StrikeRecipe::kMaxBytes).content, whole) << where;
    };
    std::mt19937 rng(5);
    session(rng, 6);
    expectSaved("after six actions");
    session(rng, 3);
    expectSaved("after three more");
    ASSERT_TRUE(history().undo());
    ASSERT_TRUE(history().undo());
    t.step();
    expectSaved("after two undos");
    ASSERT_TRUE(history().redo());
    t.step();
    expectSaved("after a redo");
    history().seek(2);
    t.step();
    session(rng, 2);  // drops what could have been redone
    expectSaved("after strikes that dropped the redos");

    tools().selectTool("LASER");
    glm::vec2 p{560, 480};
    press(p);
    for (int i = 0; i < 4; ++i) {
        p.x += 6.0f;
        frameWith([p](InputState& s) { s.mouseMove(p.x, 720 - p.y); });
    }
    expectSaved("while a stroke is under way");
    for (int i = 0; i < 4; ++i) {
        p.y += 6.0f;
        frameWith([p](InputState& s) { s.mouseMove(p.x, 720 - p.y); });
    }
    release(p);
    t.step();
    expectSaved("after the stroke");

    init().reload();
    t.step();
    session(rng, 2);
    expectSaved("in the history after a reload");
}

// Continue brings back the planet as it was left: an undo with no strike after it is saved
// too, in play and at exit.
TEST_F(SavedHistoryTest, AnUndoIsSavedSoContinueLeavesTheUndoneActionsOut) {
    const std::string path = folder.file("history.recipe");
    history().setSavePath(path);
    std::mt19937 rng(6);
    session(rng, 3);
    ASSERT_TRUE(history().saveNow());
    ASSERT_TRUE(history().undo());
    EXPECT_TRUE(history().unsaved());
    for (int i = 0; i < 150; ++i) t.step();  // 2.5 s of play
    EXPECT_FALSE(history().unsaved()) << "saved in play";
    ASSERT_TRUE(history().finishSaving());  // written behind the frames
    std::string error;
    auto saved = StrikeRecipe::load(path, error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->actions.size(), 2u) << "saved in play";

    ASSERT_TRUE(history().undo());
    t.scene().destroy(&history().gameObject());
    t.step();
    saved = StrikeRecipe::load(path, error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->actions.size(), 1u) << "saved when the history ends";
}

// The saves of play go to a writer thread; a slow disk (each write held 30 ms) makes them
// queue up behind each other.
class SlowDisk {
public:
    SlowDisk() {
        Files::setFaultHook([this](std::string_view step) {
            if (step == "write") std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (step == "rename") ++renames;
            return step == std::string_view(failAt.load()) ? EIO : 0;
        });
    }
    ~SlowDisk() { Files::setFaultHook({}); }
    std::atomic<int> renames{0};
    std::atomic<const char*> failAt{""};
};

size_t logLinesWith(std::string_view fragment) {
    size_t n = 0;
    for (const std::string& line : Log::lines()) n += line.find(fragment) != std::string::npos;
    return n;
}

TEST_F(SavedHistoryTest, SavesWrittenBehindThePlayEndWithWhatTheHistoryHolds) {
    const std::string path = folder.file("history.recipe");
    history().setSavePath(path);
    SlowDisk disk;
    std::mt19937 rng(12);
    // Strikes 2 s of play apart: each one's save is handed over while the last is written.
    int handed = 0;
    for (int i = 0; i < 8; ++i) {
        session(rng, 1);
        for (int f = 0; f < 125 && history().unsaved(); ++f) t.step();
        handed += !history().unsaved();
    }
    ASSERT_TRUE(history().finishSaving());
    EXPECT_EQ(handed, 8);
    EXPECT_GE(disk.renames, 1);
    const std::string whole =
        StrikeRecipe::of(history().record(), 2, GameInstance::getInstance().quality).write();
    EXPECT_EQ(Files::read(path, StrikeRecipe::kMaxBytes).content, whole);
}

TEST_F(SavedHistoryTest, QuittingRightAfterAStrikeLeavesTheWholeHistoryInTheFile) {
    const std::string path = folder.file("history.recipe");
    history().setSavePath(path);
    SlowDisk disk;
    std::mt19937 rng(13);
    session(rng, 3);
    for (int f = 0; f < 150 && history().unsaved(); ++f) t.step();
    ASSERT_FALSE(history().unsaved()) << "no save in play";
    // Quit while that save may still be written, with one more strike not saved at all.
    session(rng, 1);
    const std::string whole =
        StrikeRecipe::of(history().record(), 2, GameInstance::getInstance().quality).write();
    t.scene().destroy(&history().gameObject());
    t.step();
    EXPECT_EQ(Files::read(path, StrikeRecipe::kMaxBytes).content, whole);
}

TEST_F(SavedHistoryTest, AWriteThatFailsBehindThePlayIsReportedOnce) {
    const std::string path = folder.file("history.recipe");
    history().setSavePath(path);
    std::mt19937 rng(14);
    session(rng, 2);
    ASSERT_TRUE(history().saveNow());
    const std::string kept = Files::read(path).content;
    SlowDisk disk;
    disk.failAt = "rename";
    session(rng, 1);
    for (int f = 0; f < 150 && history().unsaved(); ++f) t.step();
    ASSERT_FALSE(history().unsaved());
    // Reported on the main thread, at a later frame or when the game waits for its saves.
    for (int f = 0; f < 30; ++f) t.step();
    EXPECT_FALSE(history().finishSaving());
    EXPECT_EQ(logLinesWith("the strike history was not saved"), 1u);
    EXPECT_EQ(Files::read(path).content, kept);
    // A save made now waits for its write and says how it went.
    session(rng, 1);
    EXPECT_FALSE(history().saveNow());
    EXPECT_EQ(logLinesWith("the strike history was not saved"), 2u);
    disk.failAt = "";
    session(rng, 1);
    EXPECT_TRUE(history().saveNow());
    EXPECT_NE(Files::read(path).content, kept);
}

TEST_F(SavedHistoryTest, ARefusedRecipeChangesNothing) {
    std::mt19937 rng(4);
    session(rng, 3);
    const PlanetState before = state();
    const std::string path = folder.file("broken.recipe");
    std::ofstream(path) << kHead << "action ROCKET\ncrater 0 0 1 5 0.04 0.016\n";  // cut short
    std::string error;
    EXPECT_FALSE(continueFrom(history(), init(), path, error));
    EXPECT_EQ(error, path + ":5: the file ends without 'end' (cut short?)");
    t.step();
    EXPECT_EQ(difference(state(), before), "");
    EXPECT_EQ(history().actions(), 3u);
}

// A child saves the history and is killed at each step of the atomic write in turn: the file
// is then the old save or the new one, whole, never a torn one.
TEST_F(SavedHistoryTest, KilledWhileSavingLeavesTheOldOrTheNewHistory) {
    std::mt19937 rng(8);
    session(rng, 2);
    const std::string path = folder.file("history.recipe");
    history().setSavePath(path);
    ASSERT_TRUE(history().saveNow());
    const std::string older = Files::read(path).content;
    session(rng, 2);
    std::vector<std::string> steps;
    Files::setFaultHook([&](std::string_view step) {
        steps.emplace_back(step);
        return 0;
    });
    ASSERT_TRUE(history().saveNow());
    Files::setFaultHook({});
    const std::string newer = Files::read(path).content;
    ASSERT_NE(older, newer);
    ASSERT_TRUE(Files::writeAtomically(path, older));

    std::set<std::string> seen;
    for (size_t killAt = 0; killAt < steps.size(); ++killAt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            size_t calls = 0;
            Files::setFaultHook([&](std::string_view) {
                if (calls++ == killAt) ::kill(::getpid(), SIGKILL);
                return 0;
            });
            history().saveNow();
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "killed at " << steps[killAt];
        const std::string now = Files::read(path).content;
        ASSERT_TRUE(now == older || now == newer) << "torn file after a kill at " << steps[killAt];
        seen.insert(now == older ? "old" : "new");
        std::string error;
        EXPECT_TRUE(StrikeRecipe::parse(now, path, error)) << error;
        ASSERT_TRUE(Files::writeAtomically(path, older));
    }
    // Kills before the rename keep the old file, the one after it shows the new one.
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace orbiclast
