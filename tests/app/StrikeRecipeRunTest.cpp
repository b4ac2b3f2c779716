// Recipes and Continue through the game as a player runs it: what one run exports, another run
// at another window size plays back to the same damage.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

// India in the default view, then a laser stroke beside it and an undo and redo of that stroke.
constexpr const char* kSession =
    "0 key 3\n5 press 535 245\n6 release 535 245\n"
    "100 key 4\n110 press 700 400\n111 move 710 405\n112 move 720 410\n120 release 720 410\n"
    "130 key Ctrl+Z\n140 key Ctrl+Y\n"
    "148 click Settings\n150 click Export\n";

nlohmann::json dumpOf(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

TEST(StrikeRecipeRun, AnExportedRecipeReplaysTheSameDamageAtAnotherWindowSize) {
    test::TempDir dir;
    const std::string root = dir.path().string();
    std::ofstream(root + "/session.txt") << kSession;
    const test::GameRun made =
        test::runGame("--headless --frames 180 --script " + root + "/session.txt --data-dir " +
                      root + "/a --dump-state " + root + "/a.json");
    ASSERT_EQ(made.status, 0) << made.output;
    const nlohmann::json a = dumpOf(root + "/a.json");
    ASSERT_EQ(a["history"]["actions"], 2) << a["history"].dump();
    ASSERT_EQ(a["history"]["position"], 2);
    ASSERT_FALSE(a["countries"].empty());

    const test::GameRun played = test::runGame(
        "--headless --frames 3 --width 360 --height 640 --recipe " + root +
        "/a/data/exported.recipe --data-dir " + root + "/b --dump-state " + root + "/b.json");
    ASSERT_EQ(played.status, 0) << played.output;
    const nlohmann::json b = dumpOf(root + "/b.json");
    for (const char* field : {"planet", "quality", "mesh", "markers", "countries", "board"}) {
        EXPECT_EQ(a[field], b[field]) << field;
    }

    // The first run's own save comes back with Continue.
    std::ofstream(root + "/continue.txt") << "5 click Continue\n";
    const test::GameRun continued =
        test::runGame("--headless --frames 10 --script " + root + "/continue.txt --data-dir " +
                      root + "/a --dump-state " + root + "/c.json");
    ASSERT_EQ(continued.status, 0) << continued.output;
    const nlohmann::json c = dumpOf(root + "/c.json");
    for (const char* field : {"planet", "quality", "mesh", "markers", "countries", "history"}) {
        EXPECT_EQ(a[field], c[field]) << field;
    }
}

TEST(StrikeRecipeRun, ABadRecipeStopsTheStartWithItsFileAndLine) {
    test::TempDir dir;
    const std::string path = (dir.path() / "bad.recipe").string();
    std::ofstream(path) << "orbiclast-recipe 1\nplanet 2\nquality high\naction ROCKET\n"
                           "crater 0 0 1 5 0.04 nan\nend\n";
    const test::GameRun run = test::runGame("--headless --frames 3 --recipe " + path +
                                            " --data-dir " + dir.path().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(path + ":5: 'crater' has a bad number"), std::string::npos)
        << run.output;
}

// Valid grammar, far past 4 KB, more distinct names than a history can index: the start stops
// once with the line, as for any refused recipe.
TEST(StrikeRecipeRun, ARecipeWithTooManyNamesStopsTheStartOnce) {
    test::TempDir dir;
    const std::string path = (dir.path() / "names.recipe").string();
    {
        std::ofstream out(path);
        out << "orbiclast-recipe 1\nplanet 2\nquality high\naction ROCKET\n";
        for (int i = 0; i < 70'000; ++i) out << "marker m" << i << " 0.1 0.2 0\n";
        out << "end\n";
    }
    const test::GameRun run = test::runGame("--headless --frames 60 --recipe " + path +
                                            " --data-dir " + dir.path().string());
    EXPECT_EQ(run.status, 1);
    const std::string expected = path + ":260: more than 256 distinct tool and marker names";
    const size_t at = run.output.find(expected);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(expected, at + 1), std::string::npos) << run.output;
}

// A saved history cut short by a crash: set aside at the start with a notice, Continue not
// offered, and the temporary file of the killed save gone.
TEST(StrikeRecipeRun, ADamagedSavedHistoryIsSetAsideAndTheDumpShowsTheNotice) {
    test::TempDir dir;
    const std::string root = dir.path().string();
    std::filesystem::create_directories(root + "/data");
    std::ofstream(root + "/data/history.recipe")
        << "orbiclast-recipe 1\nplanet 2\nquality high\naction ROCKET\nrepa";
    std::ofstream(root + "/data/history.recipe.tmp-Ab12Cd") << "orbiclast-recipe 1\n";
    const test::GameRun run = test::runGame("--headless --frames 3 --data-dir " + root +
                                            " --dump-state " + root + "/d.json");
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json d = dumpOf(root + "/d.json");
    const std::string notice = d["history"]["notice"];
    EXPECT_NE(notice.find("history.recipe.damaged-"), std::string::npos) << notice;
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(root + "/data")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("history.recipe", 0) == 0) files.push_back(name);
    }
    ASSERT_EQ(files.size(), 1u) << testing::PrintToString(files);
    EXPECT_EQ(files[0].rfind("history.recipe.damaged-", 0), 0u) << files[0];
    std::ofstream(root + "/continue.txt") << "5 click Continue\n";
    const test::GameRun continued = test::runGame("--headless --frames 10 --script " + root +
                                                  "/continue.txt --data-dir " + root);
    EXPECT_EQ(continued.status, 1) << "Continue was offered";
}

}  // namespace
}  // namespace orbiclast
