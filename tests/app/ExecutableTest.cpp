#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "GameRun.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

using test::GameRun;
using test::runGame;

TEST(Executable, HelpAndVersionPrintAndExitZero) {
    const GameRun help = runGame("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* flag :
         {"--headless", "--frames", "--fixed-dt", "--script", "--seed", "--data-dir", "--width",
          "--height", "--fullscreen", "--verbose", "--version"}) {
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    }
    const GameRun version = runGame("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.output.find("orbiclast "), std::string::npos);
}

// Every line, stamped with its time, goes to the log file; stderr gets warnings and errors,
// and the rest only with --verbose.
TEST(Executable, HeadlessRunLogsAllToTheStateFolderAndWarningsToStderr) {
    const std::regex stamped(
        R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}[+-]\d{2}:\d{2} \[(debug|info|warning|error)\] )");
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "default");
        test::TempDir dir;
        std::filesystem::create_directories(dir.path() / "data");
        std::ofstream(dir.path() / "data/settings.json") << R"({"ui_scale":120})";
        const GameRun r = runGame(std::string(verbose ? "--verbose " : "") +
                                  "--headless --frames 120 --fixed-dt 0.016667 --data-dir " +
                                  dir.path().string());
        EXPECT_EQ(r.status, 0) << r.output;
        std::ifstream log(dir.path().string() + "/state/orbiclast.log");
        const std::string text((std::istreambuf_iterator<char>(log)), {});
        EXPECT_NE(text.find("[info] Orbiclast stopped after 120 frames"), std::string::npos)
            << text;
        EXPECT_NE(text.find("[warning] settings: "), std::string::npos) << text;

        EXPECT_NE(r.output.find("[warning] settings: "), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("[info] Orbiclast stopped after") != std::string::npos, verbose)
            << r.output;
        EXPECT_EQ(r.output.find("[info]") != std::string::npos, verbose) << r.output;
        for (const std::string* lines : {&text, &r.output}) {
            std::istringstream in(*lines);
            for (std::string line; std::getline(in, line);)
                EXPECT_TRUE(std::regex_search(line, stamped)) << line;
        }
    }
}

TEST(Executable, BadFlagsAndBadScriptsStopBeforeTheGameStarts) {
    test::TempDir dir;
    EXPECT_EQ(runGame("--frobnicate").status, 2);
    EXPECT_EQ(runGame("--headless --frames -3").status, 2);
    EXPECT_EQ(
        runGame("--headless --frames 3 --screenshot " + dir.path().string() + "/x.png").status, 2);
    const std::string script = dir.path().string() + "/bad.txt";
    std::ofstream(script) << "# a replay\n0 press 10 10\n\n4 release ten 10\n";
    const GameRun r =
        runGame("--headless --data-dir " + dir.path().string() + " --script " + script);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("bad.txt:4:"), std::string::npos) << r.output;
    EXPECT_EQ(runGame("--headless --data-dir " + dir.path().string() + " --script " +
                      dir.path().string() + "/none.txt")
                  .status,
              1);
}

TEST(Executable, AnUnknownSceneIsAUsageErrorBeforeAnythingStarts) {
    test::TempDir dir;
    const GameRun r = runGame("--headless --scene nosuch --data-dir " + dir.path().string());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("no scene named 'nosuch'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("marching-cubes"), std::string::npos) << r.output;
    // Nothing started: no log, no settings.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "state"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data"));
}

TEST(Executable, AStateDumpIntoAMissingFolderIsRefusedNotCreated) {
    test::TempDir dir;
    const std::filesystem::path folder = dir.path() / "no" / "such";
    const GameRun r = runGame("--headless --frames 2 --data-dir " + dir.path().string() +
                              " --dump-state " + (folder / "x.json").string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write the state dump"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find((dir.path() / "no" / "such").string() + " of "), std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

TEST(Executable, QuitAndCtrlQEndTheRunCleanly) {
    struct Case {
        const char* name;
        const char* script;
        const char* frames;  // the frame the run stops after
    };
    const Case cases[] = {
        {"Quit in the settings", "1 click Settings\n4 click Quit\n", "stopped after 5 frames"},
        {"Ctrl+Q", "3 key Ctrl+Q\n", "stopped after 4 frames"},
        // Q alone is no shortcut.
        {"Q", "3 key Q\n", "stopped after 60 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string script = dir.path().string() + "/quit.txt";
        std::ofstream(script) << c.script;
        const std::string dump = dir.path().string() + "/state.json";
        const GameRun r = runGame("--headless --frames 60 --data-dir " + dir.path().string() +
                                  " --script " + script + " --dump-state " + dump);
        EXPECT_EQ(r.status, 0) << r.output;
        std::ifstream log(dir.path().string() + "/state/orbiclast.log");
        const std::string text((std::istreambuf_iterator<char>(log)), {});
        EXPECT_NE(text.find(c.frames), std::string::npos) << text;
        EXPECT_TRUE(std::filesystem::exists(dump));
    }
}

TEST(Executable, HeadlessRocketReplayLeavesACraterAMarkerAndItsEvents) {
    test::TempDir dir;
    const std::string script = dir.path().string() + "/rocket.txt";
    // Key 3 picks the rocket; a tap a little left of and above the centre lands on Earth.
    std::ofstream(script) << "0 key 3\n5 press 560 300\n6 release 560 300\n";
    const std::string dump = dir.path().string() + "/state.json";
    const GameRun r = runGame("--headless --frames 300 --data-dir " + dir.path().string() +
                              " --script " + script + " --dump-state " + dump);
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dump);
    const std::string state((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(state.find("\"selectedTool\":\"ROCKET\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"name\":\"dmg_rocket(Clone)\""), std::string::npos) << state;
    EXPECT_EQ(state.find("\"maxDisplacement\":0.0"), std::string::npos) << state;
    EXPECT_NE(state.find("\"surfaceRadius\":1.0"), std::string::npos) << state;
    EXPECT_NE(state.find("\"amountOfReloads\":1"), std::string::npos) << state;
    std::ifstream events(dir.path().string() + "/data/analytics.jsonl");
    const std::string lines((std::istreambuf_iterator<char>(events)), {});
    const size_t start = lines.find("\"event\":\"Game Start\"");
    const size_t reload = lines.find("\"event\":\"Planet Reload 2\"");
    const size_t weapon = lines.find("\"event\":\"Weapon Choosen ROCKET\"");
    EXPECT_NE(start, std::string::npos) << lines;
    EXPECT_LT(start, reload);
    EXPECT_LT(reload, weapon);
}

TEST(Executable, ReplayScriptRunsToItsLastFrame) {
    test::TempDir dir;
    const std::string script = dir.path().string() + "/ok.txt";
    std::ofstream(script) << "0 press 10 10\n3 move 20 20\n9 release 20 20\n";
    const GameRun r =
        runGame("--headless --data-dir " + dir.path().string() + " --script " + script);
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream log(dir.path().string() + "/state/orbiclast.log");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("stopped after 10 frames"), std::string::npos) << text;
}

}  // namespace
}  // namespace orbiclast

namespace orbiclast {
namespace {

TEST(Executable, ExportSoundsWritesEveryClipAsWav) {
    test::TempDir dir;
    const std::string out = dir.path().string() + "/sounds";
    const GameRun r = runGame("--data-dir " + dir.path().string() + " --export-sounds " + out);
    ASSERT_EQ(r.status, 0) << r.output;
    int wavs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        if (entry.path().extension() == ".wav") ++wavs;
    }
    EXPECT_EQ(wavs, 20);  // 18 table clips, the laser hum and the music
    EXPECT_TRUE(std::filesystem::exists(out + "/12_explosion.wav"));
}

}  // namespace
}  // namespace orbiclast

namespace orbiclast {
namespace {

TEST(Executable, WindowRunWritesAScreenshotOfTheLastFrame) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command starts Xvfb)";
    test::TempDir dir;
    const std::string shot = dir.path().string() + "/shot.png";
    const GameRun r = runGame("--frames 5 --width 320 --height 200 --data-dir " +
                              dir.path().string() + " --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream png(shot, std::ios::binary);
    std::string magic(8, '\0');
    png.read(magic.data(), 8);
    EXPECT_EQ(magic, std::string("\x89PNG\r\n\x1a\n", 8));
    // An unwritable target is a failure, not a silent success.
    EXPECT_NE(runGame("--frames 2 --data-dir " + dir.path().string() +
                      " --screenshot /proc/no/such/dir/x.png")
                  .status,
              0);
}

}  // namespace
}  // namespace orbiclast
