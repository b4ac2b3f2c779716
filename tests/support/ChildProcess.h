#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace orbiclast::test {

// What became of a forked child.
struct ChildResult {
    bool finished = false;  // exited on its own in time
    int exitCode = -1;      // when finished
    int signal = 0;         // when it was killed by a signal (not by the time limit)
};

// Runs `body` in a forked child and waits at most `seconds` for it; a child still running then
// is killed. Lets a test survive code that would block forever or eat all memory.
inline ChildResult runInChild(const std::function<int()>& body, double seconds = 10.0) {
    ChildResult result;
    const pid_t child = ::fork();
    if (child < 0) return result;
    if (child == 0) ::_exit(body());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) {
        result.finished = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace orbiclast::test
