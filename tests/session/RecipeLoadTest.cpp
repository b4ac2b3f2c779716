// Loading recipes and the saved history as an attacker would feed them: refused whole or played
// whole, long ones in slices, damaged saves set aside, locked planets left locked.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "assets/TempFolder.h"
#include "deformation/DamageMarkers.h"
#include "menu/MenuController.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/ui/Ui.h"
#include "session/StrikeSession.h"
#include "state/StrikeRecipe.h"
#include "ui/HistoryUi.h"

namespace orbiclast {
namespace {

using test::difference;
using test::PlanetState;

constexpr std::string_view kHead = "orbiclast-recipe 1\nplanet 2\nquality high\n";

// A recipe in valid grammar: one action holding `markers` markers, the i-th named by `name(i)`.
std::string markerRecipe(size_t markers, const std::function<std::string(size_t)>& name) {
    std::string text(kHead);
    text += "action ROCKET\n";
    for (size_t i = 0; i < markers; ++i) text += "marker " + name(i) + " 0.1 0.2 0\n";
    return text + "end\n";
}

// The action's tool counts as a name too, so the recipe holds count + 1 distinct names.
std::string manyNames(size_t count) {
    return markerRecipe(count, [](size_t i) { return "m" + std::to_string(i); });
}

// Counts lines, not occurrences: a line holding the fragment twice adds one. Callers clear the log
// first, so that older messages do not count.
size_t logLinesWith(std::string_view fragment) {
    size_t n = 0;
    for (const std::string& line : Log::lines()) n += line.find(fragment) != std::string::npos;
    return n;
}

// One limit of the parser. The text is a function, so the recipes of several hundred thousand
// lines are built when their case runs and not when the suite is registered.
struct Limit {
    const char* name;
    std::function<std::string()> text;
    int line;
    std::string message;
};
// GoogleTest finds this by the argument's type and prints the name instead of the struct's raw
// bytes.
void PrintTo(const Limit& l, std::ostream* os) {
    *os << l.name;
}

class RecipeLimit : public ::testing::TestWithParam<Limit> {};

TEST_P(RecipeLimit, IsRefusedAtTheLineThatGoesPastIt) {
    const Limit& c = GetParam();
    std::string error;
    EXPECT_FALSE(StrikeRecipe::parse(c.text(), "big.recipe", error));
    EXPECT_EQ(error, "big.recipe:" + std::to_string(c.line) + ": " + c.message);
}

// Takes the text by value and appends to that copy, then closes the recipe with its "end" line.
std::string repeated(std::string text, const std::string& line, size_t count) {
    for (size_t i = 0; i < count; ++i) text += line;
    return text + "end\n";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, RecipeLimit, ::testing::Values(
    // ROCKET and 256 markers: the last marker is one name too many.
    Limit{"Names", [] { return manyNames(256); }, 4 + 256,
          "more than 256 distinct tool and marker names"},
    Limit{"KeptNames", [] {
              std::string text = std::string(kHead) + "action A\n";
              for (int i = 0; i < 300; ++i) text += "clear 0 0 0 0.1 k" + std::to_string(i) + "\n";
              return text + "end\n";
          }, 4 + 256, "more than 256 distinct tool and marker names"},
    Limit{"Actions", [] { return repeated(std::string(kHead), "action A\n", 100'001); },
          3 + 100'001, "more than 100000 actions"},
    Limit{"Markers", [] {
              // One marker name throughout, so the limit on names stays out of the way, and
              // 200,001 steps are well below the limit on steps. Only the limit on markers can
              // refuse this.
              return repeated(std::string(kHead) + "action A\n", "marker dmg_rocket 0 0 0\n",
                              200'001);
          }, 4 + 200'001, "more than 200000 markers"},
    Limit{"Steps", [] { return repeated(std::string(kHead) + "action A\n", "repair 1\n", 600'001); },
          4 + 600'001, "more than 600000 steps"}),
    [](const testing::TestParamInfo<Limit>& param) { return std::string(param.param.name); });
// clang-format on

TEST(StrikeRecipe, RecipesAtTheLimitsAreRead) {
    std::string error;
    // 255 marker names and ROCKET make exactly 256, the largest number accepted.
    EXPECT_TRUE(StrikeRecipe::parse(manyNames(255), "a.recipe", error)) << error;
    EXPECT_TRUE(
        StrikeRecipe::parse(repeated(std::string(kHead), "action A\n", 100'000), "a.recipe", error))
        << error;
}

class RecipeLoadTest : public test::StrikeSession {
protected:
    MenuController& menu() { return *t.scene().findObjectOfType<MenuController>(true); }

    test::TempFolder folder;
};

// More names than the history can index, in a file far past 4 KB: refused at its line, once,
// and the history goes on recording, saving and undoing as before.
TEST_F(RecipeLoadTest, ARecipeWithMoreNamesThanTheHistoryHoldsIsRefusedAndChangesNothing) {
    const std::string path = folder.file("names.recipe");
    const std::string text = manyNames(70'000);
    ASSERT_GT(text.size(), 4096u);
    std::ofstream(path) << text;
    history().setSavePath(folder.file("history.recipe"));
    std::mt19937 rng(3);
    session(rng, 2);
    const PlanetState before = state();
    // Cleared after the session, so the count of log lines further down covers only the refused
    // recipes.
    Log::clearLines();

    std::string error;
    EXPECT_FALSE(continueFrom(history(), init(), path, error));
    EXPECT_EQ(error, path + ":260: more than 256 distinct tool and marker names");
    t.step();
    EXPECT_EQ(difference(state(), before), "");
    EXPECT_EQ(history().actions(), 2u);

    // The same names handed to the history directly (not through the parser).
    StrikeRecipe big;
    // Built in memory, this recipe has not met the parser's limit, so play() has to refuse it by a
    // check of its own before anything reaches the planet.
    big.actions.push_back({"ROCKET", {}});
    for (int i = 0; i < 70'000; ++i) {
        StrikeRecipe::Step s;
        s.step.kind = StrikeHistory::StepKind::Marker;
        s.name = "m" + std::to_string(i);
        big.actions.back().steps.push_back(s);
    }
    EXPECT_FALSE(history().play(big, &error));
    EXPECT_NE(error.find("more than the"), std::string::npos) << error;
    // One message for the whole recipe, not one for each of its 70,000 unknown names.
    EXPECT_EQ(logLinesWith("things this session has not seen"), 1u);
    EXPECT_FALSE(history().loading());
    t.step();
    EXPECT_EQ(difference(state(), before), "");

    // The next rocket is one action of its own, undone alone, and is saved.
    rocket({560.0f, 480.0f});
    t.step();
    EXPECT_EQ(history().actions(), 3u);
    rocket({580.0f, 470.0f});
    t.step();
    EXPECT_EQ(history().actions(), 4u);
    // Saving trails the strikes by some frames. Once unsaved() is false the writing may still be
    // under way, so finishSaving() has to come before the file is read back.
    for (int i = 0; i < 150; ++i) t.step();
    EXPECT_FALSE(history().unsaved());
    ASSERT_TRUE(history().finishSaving());  // written behind the frames
    std::string saved;
    const auto reread = StrikeRecipe::load(history().savePath(), saved);
    ASSERT_TRUE(reread) << saved;
    // Two actions from the session and the two rockets; nothing of the refused recipes is among
    // them.
    EXPECT_EQ(reread->actions.size(), 4u);
    ASSERT_TRUE(history().undo());
    EXPECT_EQ(history().position(), 3u);
}

// A long recipe plays over frames behind the loading bar; the result is the one-go result,
// and nothing the player does in between reaches the history.
TEST_F(RecipeLoadTest, ALongRecipePlaysInSlicesToTheSameStateAsInOneGo) {
    // Three indices make a triangle. The count is needed to keep the crater steps below on
    // triangles the mesh has.
    const auto triangles = static_cast<int32_t>(hole().workingMesh()->triangles().size() / 3);
    StrikeRecipe recipe;
    recipe.planet = 2;
    // 400 actions of five craters and five markers each make 4,000 steps, enough to need many
    // slices.
    for (int a = 0; a < 400; ++a) {
        recipe.actions.push_back({a % 2 ? "ROCKET" : "LASER", {}});
        for (int k = 0; k < 5; ++k) {
            StrikeRecipe::Step s;
            s.step.kind = StrikeHistory::StepKind::Crater;
            s.step.vector = {0.3f, -0.2f, 1.0f};
            // Spreads the craters over the mesh, and the remainder keeps each index in range
            // whatever the mesh's size: action 1, crater 2 asks for 131 + 34 = 165 before the
            // remainder is taken.
            s.step.triangle = (a * 131 + k * 17) % triangles;
            s.step.dmgScale = 0.04f;
            s.step.dt = 1.0f / 60.0f;
            recipe.actions.back().steps.push_back(s);
            StrikeRecipe::Step m;
            m.step.kind = StrikeHistory::StepKind::Marker;
            m.name = std::string(DamageMarkers::kRocketMarker);
            // x runs from -0.5 to 0.49 and starts again every 100 actions; y takes five rows from
            // 0 to 0.4.
            m.step.vector = {0.01f * static_cast<float>(a % 100) - 0.5f, 0.1f * k, 0.0f};
            recipe.actions.back().steps.push_back(m);
        }
    }
    // Both plays start from a freshly loaded planet; damage left from before would make the two
    // results incomparable.
    init().reload();
    t.step();
    ASSERT_TRUE(history().play(recipe));
    t.step();
    // The state and the number of checkpoints after the play in one go are the reference for the
    // play in slices.
    const PlanetState whole = state();
    const size_t checkpoints = history().checkpoints();

    // Set only now, after the play in one go, with a text no save would write. If it is still
    // there after loading, nothing was saved over it.
    history().setSavePath(folder.file("history.recipe"));
    ASSERT_TRUE(Files::writeAtomically(history().savePath(), "kept\n"));
    init().reload();
    t.step();
    // A slice of a few dozen steps a frame, so the play takes frames however fast the machine is.
    history().sliceSeconds = 0.0;
    ASSERT_TRUE(history().beginPlay(std::make_shared<const StrikeRecipe>(recipe)));
    int frames = 0;
    float last = -1.0f;
    // The bound on frames makes a load that hangs fail the test instead of blocking it.
    while (history().loading() && frames < 2000) {
        // Progress may stand still but not go back; the start at -1 lets the first reading be 0.
        EXPECT_GE(history().loadProgress(), last);
        last = history().loadProgress();
        EXPECT_FALSE(history().undo());
        EXPECT_FALSE(history().saveNow());
        // The first pass looks before any frame has run since beginPlay(), so the loading bar is
        // expected from the second on.
        if (frames > 0) {
            EXPECT_NE(t.scene().find("LoadingCanvas", true), nullptr);
        }
        ++frames;
        t.step();
    }
    EXPECT_GT(frames, 10);
    EXPECT_FALSE(history().loading());
    t.step();
    EXPECT_EQ(t.scene().find("LoadingCanvas", true), nullptr);
    EXPECT_EQ(difference(state(), whole), "");
    EXPECT_EQ(history().actions(), 400u);
    EXPECT_EQ(history().checkpoints(), checkpoints);
    EXPECT_EQ(Files::read(history().savePath()).content, "kept\n") << "saved while loading";
    // Going back and forward again rebuilds the state from what was recorded during the slices,
    // which the comparison above alone would not test.
    history().seek(123);
    history().seek(400);
    expectState(whole, "after seeking back to the end");

    // A reload while it plays stops it, and the history records again.
    ASSERT_TRUE(history().beginPlay(std::make_shared<const StrikeRecipe>(recipe)));
    // The reload below has something to stop only if the play is still under way here.
    ASSERT_TRUE(history().loading()) << "the slice took it all";
    init().reload();
    t.step();
    EXPECT_FALSE(history().loading());
    EXPECT_EQ(history().actions(), 0u);
    rocket({560.0f, 480.0f});
    EXPECT_EQ(history().actions(), 1u);
}

// However fast the steps go, a slice makes at most 1,000 markers: the frame has to draw them.
TEST_F(RecipeLoadTest, ASliceMakesAtMostAThousandMarkers) {
    StrikeRecipe recipe;
    recipe.planet = 2;
    recipe.actions.push_back({"LASER", {}});
    for (int i = 0; i < 2500; ++i) {
        StrikeRecipe::Step m;
        m.step.kind = StrikeHistory::StepKind::Marker;
        m.name = std::string(DamageMarkers::kLaserMarker);
        // Each marker gets its own place, from x = -1 to 1.499.
        m.step.vector = {0.001f * static_cast<float>(i) - 1.0f, 0.3f, 0.0f};
        recipe.actions.back().steps.push_back(m);
    }
    init().reload();
    t.step();
    GameObject* parent = t.scene().findWithTag("DamagePrefabParent");
    ASSERT_NE(parent, nullptr);
    // A time budget no slice can use up, so the marker limit alone ends the slices.
    history().sliceSeconds = 1e6;
    ASSERT_TRUE(history().beginPlay(std::make_shared<const StrikeRecipe>(recipe)));
    std::vector<int> shown;
    // The count is read before each step. beginPlay() has already played the first slice, which
    // gives 1000; one step later it is 2000; the second step adds the last 500 and ends the
    // loading, so 2500 is not in the list.
    for (int frame = 0; frame < 5 && history().loading(); ++frame) {
        shown.push_back(parent->transform().childCount());
        t.step();
    }
    EXPECT_EQ(shown, (std::vector<int>{1000, 2000}));
    EXPECT_FALSE(history().loading());
    EXPECT_EQ(parent->transform().childCount(), 2500);
}

TEST_F(RecipeLoadTest, SavingKeepsTheLongestStartOfTheHistoryThatLoadsAgain) {
    // One clearing per action, each keeping another kind by name: past the names a recipe
    // may hold.
    DamageMarkers& plane = *DamageMarkers::of(*t.scene().findWithTag("DamagePrefabParent"));
    // Every call is recorded as an action and brings one new name, so the 300 actions go 44 names
    // past the limit of 256.
    for (int i = 0; i < 300; ++i) {
        plane.destroyWithin({0.0f, 0.0f, 0.0f}, 0.1f, "kind" + std::to_string(i));
    }
    ASSERT_EQ(history().actions(), 300u);
    history().setSavePath(folder.file("history.recipe"));
    // Saving succeeds although not all of it fits: the file is cut after 256 whole actions, and
    // loading it shows that what was kept is a valid recipe.
    ASSERT_TRUE(history().saveNow());
    std::string error;
    const auto saved = StrikeRecipe::load(history().savePath(), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->actions.size(), 256u);
}

// A way to spoil the saved history. `make` gets the path and a good recipe's text, and runs before
// the scene starts.
struct Damage {
    const char* name;
    // Makes the damaged file at `path` from a good one.
    std::function<void(const std::string& path, const std::string& good)> make;
    bool regular;  // the damaged copy keeps its bytes
};
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DamagedSave : public test::StrikeSession, public ::testing::WithParamInterface<Damage> {
protected:
    // All files and historyPath must be in place before the base class's SetUp, because the test
    // expects the start of the scene to have dealt with them already.
    void SetUp() override {
        path = folder.file("history.recipe");
        const std::string good = std::string(kHead) + "action ROCKET\nrepair 7\nend\n";
        GetParam().make(path, good);
        // Kept now because the file will have another name later. Only for regular cases: reading
        // the FIFO could wait for a writer, /dev/zero has no end, and the sparse file would fill a
        // gigabyte of memory.
        if (GetParam().regular) damaged = Files::read(path).content;
        // Temporary files a killed save left.
        std::ofstream(path + ".tmp-a1B2c3") << "half";
        std::ofstream(path + ".tmp-ZZZZZZ") << "";
        historyPath = path;
        Log::clearLines();
        test::StrikeSession::SetUp();
    }
    // Sorted, since a directory is listed in no particular order.
    std::vector<std::string> folderFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.str())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder folder;
    std::string path;
    std::string damaged;
};

TEST_P(DamagedSave, IsSetAsideWithANoticeAndContinueIsNotOffered) {
    const std::vector<std::string> files = folderFiles();
    // SetUp left three files, the save and two temporary ones. One remains, so the temporary files
    // were removed and the save was renamed, not copied.
    ASSERT_EQ(files.size(), 1u) << "the file stayed or a temporary file was left";
    // Finding the prefix at position 0 means the name starts with it; what follows the dash is
    // left open.
    EXPECT_EQ(files[0].rfind("history.recipe.damaged-", 0), 0u) << files[0];
    if (GetParam().regular) {
        EXPECT_EQ(Files::read(folder.file(files[0])).content, damaged);
    }
    EXPECT_EQ(Ui::findButton(t.scene(), "Continue"), nullptr);
    const std::string notice = historyNotice(t.scene());
    EXPECT_NE(notice.find("damaged"), std::string::npos) << notice;
    EXPECT_NE(notice.find(files[0]), std::string::npos) << notice;
    EXPECT_EQ(notice.find('\n'), std::string::npos);
    EXPECT_EQ(logLinesWith("was moved to"), 1u);
    // The notice goes after a few seconds; the first strike starts a new file.
    for (int i = 0; i < 7 * 60; ++i) t.step();
    EXPECT_EQ(historyNotice(t.scene()), "");
    rocket({560.0f, 480.0f});
    ASSERT_TRUE(history().saveNow());
    // The damaged file set aside earlier and the new save: a new history does not remove the old
    // evidence.
    EXPECT_EQ(folderFiles().size(), 2u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DamagedSave, ::testing::Values(
    Damage{"Truncated", [](const std::string& p, const std::string& good) {
        // Cuts the "end" line and the newline before it. The text then stops after "repair 7", so
        // every step is readable and only the missing end tells that the file is incomplete.
        std::ofstream(p) << good.substr(0, good.size() - 5);
    }, true},
    Damage{"BitFlipped", [](const std::string& p, const std::string& good) {
        std::string bad = good;
        // Flips one bit of the "p" in "repair", 0x70 to 0x60, which makes the step an unknown word
        // of the same length.
        bad[good.find("repair") + 2] ^= 0x10;
        std::ofstream(p) << bad;
    }, true},
    Damage{"Garbage", [](const std::string& p, const std::string&) {
        // The length is given because the text holds zero bytes; without it the string would end
        // at the first one, after 8 bytes.
        std::ofstream(p) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }, true},
    Damage{"Empty", [](const std::string& p, const std::string&) { std::ofstream{p}; }, true},
    Damage{"Fifo", [](const std::string& p, const std::string&) {
        // Opening a FIFO to read normally waits until someone writes, so a start that simply
        // opened the save would hang here.
        ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    }, false},
    Damage{"LinkToDevZero", [](const std::string& p, const std::string&) {
        std::filesystem::create_symlink("/dev/zero", p);
    }, false},
    Damage{"SparseGigabyte", [](const std::string& p, const std::string&) {
        std::ofstream{p};
        // 1 << 30 bytes in size with no data written, so the case costs hardly any disk space.
        std::filesystem::resize_file(p, std::uintmax_t{1} << 30);
    }, false}),
    [](const testing::TestParamInfo<Damage>& param) { return std::string(param.param.name); });
// clang-format on

class SavedHistoryOffer : public test::StrikeSession {
protected:
    void SetUp() override {
        path = folder.file("history.recipe");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the base class starts the scene.
        std::ofstream(path) << recipeText;
        historyPath = path;
        test::StrikeSession::SetUp();
    }
    MenuController& menu() { return *t.scene().findObjectOfType<MenuController>(true); }

    // Written by SetUp, so a derived fixture that wants another recipe has to change it in its
    // constructor.
    std::string recipeText = std::string(kHead) + "action ROCKET\nrepair 7\nend\n";
    test::TempFolder folder;
    std::string path;
};

TEST_F(SavedHistoryOffer, ASaveDamagedAfterTheStartIsSetAsideWhenContinueFindsIt) {
    ASSERT_NE(Ui::findButton(t.scene(), "Continue"), nullptr);
    // The save was good when the scene started, so Continue is on offer. Cutting it in the middle
    // of a word now means that only pressing the button can discover the damage.
    std::ofstream(path) << kHead << "action ROCKET\nrep";
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Continue"));
    t.step();
    EXPECT_EQ(Ui::findButton(t.scene(), "Continue"), nullptr);
    EXPECT_NE(historyNotice(t.scene()).find("damaged"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(history().actions(), 0u);
}

class LockedPlanetRecipe : public SavedHistoryOffer {
protected:
    LockedPlanetRecipe() {
        recipeText = "orbiclast-recipe 1\nplanet 10\nquality high\naction ROCKET\nrepair 7\nend\n";
    }
};

// The recipe names a planet that only the menu's advertisement unlocks: Continue and Import
// refuse it and say so; once the menu has unlocked the planet, the same file plays.
TEST_F(LockedPlanetRecipe, ContinueAndImportRefuseALockedPlanetUntilTheMenuUnlocksIt) {
    ASSERT_FALSE(menu().allowedPlanets.contains(10));
    struct Case {
        const char* how;
        std::function<bool(std::string&)> load;
    };
    // Each way of loading returns true if the locked planet got through. The button has no error
    // text to give, so the exact message is checked for the second case alone.
    const Case cases[] = {
        {"Continue",
         [this](std::string&) {
             EXPECT_TRUE(Ui::pressButton(t.scene(), "Continue"));
             return GameInstance::getInstance().selectedPlanet->index == 10;
         }},
        {"continueFrom (as Import)",
         [this](std::string& error) { return continueFrom(history(), init(), path, error); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::string error;
        EXPECT_FALSE(c.load(error));
        t.step();
        EXPECT_EQ(GameInstance::getInstance().selectedPlanet->index, 2);
        EXPECT_EQ(history().actions(), 0u);
        EXPECT_TRUE(std::filesystem::exists(path)) << "a locked planet is no damage";
        if (!error.empty()) {
            EXPECT_EQ(error, path + ": Mystery is locked; unlock it in the planet menu first");
        }
    }
    EXPECT_NE(historyNotice(t.scene()).find("locked"), std::string::npos);
    ASSERT_NE(Ui::findButton(t.scene(), "Continue"), nullptr) << "offered again after unlocking";

    // The file has not been touched since SetUp; the unlocking alone makes the same button play
    // it.
    menu().addAllowedPlanet(10);
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Continue"));
    t.step();
    EXPECT_EQ(GameInstance::getInstance().selectedPlanet->index, 10);
    EXPECT_EQ(history().actions(), 1u);
}

}  // namespace
}  // namespace orbiclast
