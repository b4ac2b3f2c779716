#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace orbiclast::test {

struct GameRun {
    int status = -1;     // exit code; 124 when the run had to be stopped by the timeout
    std::string output;  // stdout and stderr together
};

// Runs the game executable through the shell with `environment` (words for env(1): "-u NAME"
// or "NAME=value") and `args`. A run that does not end within a minute is stopped, so a hang
// fails the test instead of stalling the suite.
inline GameRun runGameWith(const std::string& environment, const std::string& args) {
    GameRun r;
    // Runs share one cache, so the game's assets are made once for the whole suite.
    const std::string command = "timeout 60 env " + environment +
                                " ORBICLAST_CACHE_DIR=" + ORBICLAST_TEST_CACHE + " " +
                                ORBICLAST_BINARY + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        r.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline GameRun runGame(const std::string& args) {
    return runGameWith("", args);
}

}  // namespace orbiclast::test
