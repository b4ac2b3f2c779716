// The executable over longer plays: runs that must end, projectiles that must land, and a
// stop request from outside.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace orbiclast {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The game with `args`, its output into `log`; the pid, or -1.
pid_t startGame(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> argv{ORBICLAST_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    // Runs share one cache, so the game's assets are made once for the whole suite.
    setenv("ORBICLAST_CACHE_DIR", ORBICLAST_TEST_CACHE, 1);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, raw[0], &files, nullptr, raw.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

struct Ended {
    bool ended = false;  // false: still running at the deadline, and killed
    bool exited = false;
    int code = -1;
    int signal = 0;
};

// Waits for `pid` up to `seconds`; a run still going then is killed, so a hang fails the
// test instead of stalling the suite.
Ended waitFor(pid_t pid, double seconds) {
    Ended e;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            e.ended = true;
            e.exited = WIFEXITED(status);
            e.code = e.exited ? WEXITSTATUS(status) : -1;
            e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return e;
}

bool waitForText(const std::string& path, const std::string& text, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(LongRun, RocketPlaysEndAndEveryRocketLands) {
    struct Case {
        const char* what;
        std::vector<int> tapFrames;  // presses at (640, 360), released a frame later
        int frames;
    };
    std::vector<int> quick;
    for (int i = 0; i < 10; ++i) quick.push_back(5 + 5 * i);
    // The second rocket of the first case is aimed while the first is in flight; the trail
    // of every rocket loops for the whole run.
    for (const Case& c : {Case{"two rockets, 36 s of play", {5, 60}, 1800},
                          Case{"ten rockets tapped quickly at one spot", quick, 900}}) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string root = dir.path().string();
        std::string script = "0 key 3\n";
        for (int f : c.tapFrames) {
            script += std::to_string(f) + " press 640 360\n" + std::to_string(f + 1) +
                      " release 640 360\n";
        }
        std::ofstream(root + "/s.txt") << script;
        const pid_t pid = startGame(
            {"--headless", "--fixed-dt", "0.02", "--frames", std::to_string(c.frames), "--script",
             root + "/s.txt", "--data-dir", root, "--dump-state", root + "/state.json"},
            root + "/out.txt");
        ASSERT_GT(pid, 0);
        const Ended e = waitFor(pid, 120.0);
        ASSERT_TRUE(e.ended) << "the run never ended\n" << readFile(root + "/out.txt");
        ASSERT_TRUE(e.exited && e.code == 0) << readFile(root + "/out.txt");
        const auto state = nlohmann::json::parse(readFile(root + "/state.json"));
        EXPECT_EQ(state["projectiles"]["missiles"], 0) << state.dump();
        EXPECT_EQ(state["projectiles"]["missileImpacts"], c.tapFrames.size()) << state.dump();
        // Each impact clears the marks close to its own: one mark at the spot.
        EXPECT_EQ(state["markers"].size(), 1u) << state.dump();
    }
}

TEST(LongRun, TermAndInterruptStopTheRunCleanly) {
    struct Case {
        const char* what;
        bool window;
        int signal;
    };
    for (const Case& c :
         {Case{"headless, SIGTERM", false, SIGTERM}, Case{"headless, SIGINT", false, SIGINT},
          Case{"window, SIGTERM", true, SIGTERM}, Case{"window, SIGINT", true, SIGINT}}) {
        SCOPED_TRACE(c.what);
        if (c.window && !std::getenv("DISPLAY")) {
            std::cout << "[ SKIPPED  ] " << c.what << ": needs a display\n";
            continue;
        }
        test::TempDir dir;
        const std::string root = dir.path().string();
        std::vector<std::string> args{"--frames",     "100000000",         "--fixed-dt",
                                      "0.02",         "--data-dir",        root,
                                      "--dump-state", root + "/state.json"};
        if (!c.window) args.insert(args.begin(), "--headless");
        const pid_t pid = startGame(args, root + "/out.txt");
        ASSERT_GT(pid, 0);
        // Asked once the game runs its frames (the ad line comes from the first frames).
        const bool running = waitForText(root + "/state/orbiclast.log", "Inter ADs", 60.0);
        kill(pid, c.signal);
        const Ended e = waitFor(pid, 30.0);
        ASSERT_TRUE(running) << readFile(root + "/out.txt");
        ASSERT_TRUE(e.ended) << "still running after the signal";
        EXPECT_TRUE(e.exited) << "ended by signal " << e.signal;
        EXPECT_EQ(e.code, 0);
        const std::string log = readFile(root + "/state/orbiclast.log");
        EXPECT_NE(log.find("stopping on signal " + std::to_string(c.signal)), std::string::npos)
            << log;
        EXPECT_NE(log.find("stopped after"), std::string::npos) << log;
        EXPECT_NE(readFile(root + "/state.json").find("\"selectedTool\""), std::string::npos);
    }
}

}  // namespace
}  // namespace orbiclast
