// Start-up time of the real game in a window: from launch to the first game frame on screen,
// cold (empty data and cache folders) and warm (the folders a first session filled), for the
// start-up the game uses and for the old serial one (ORBICLAST_SERIAL_START=1: window first,
// then every asset) in the same run, taken in turns so a drifting machine moves both alike.
// Then the warm start without Mesa's own shader cache (MESA_SHADER_CACHE_DISABLE=true: a
// software driver compiles every shader state it meets at the first frame), beside the same
// start of another build of the game when --baseline names one:
//   warm start (shader cache off): N ms (baseline M ms, R x faster)
//
//   bench_startup [--runs N] [--exe PATH] [--baseline PATH]
//
// Without a DISPLAY it starts Xvfb on a display of its own. Pin it to measure a small
// machine: `taskset -c 0,1 bench_startup` (the game inherits the processors).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    double firstFrameMs = 0.0;  // as the game logs it, from the start of main
    double wholeMs = 0.0;       // launch to exit, seen from here
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the game for two frames; nullopt (reported) when it fails or logs no first frame.
std::optional<Run> runGame(const std::string& exe, const std::string& dataDir, bool serial,
                           bool shaderCacheOff = false) {
    const std::string out = dataDir + "/bench-output.txt";
    const auto started = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        if (serial) {
            setenv("ORBICLAST_SERIAL_START", "1", 1);
        } else {
            unsetenv("ORBICLAST_SERIAL_START");
        }
        if (shaderCacheOff) setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        FILE* sink = std::freopen(out.c_str(), "w", stdout);
        if (!sink || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(126);
        // --verbose: the first-frame line is an info line, on stderr only then.
        execl(exe.c_str(), exe.c_str(), "--frames", "2", "--verbose", "--data-dir", dataDir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Run run;
    run.wholeMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    const std::string text = readAll(out);
    std::smatch match;
    static const std::regex line("first game frame shown ([0-9]+) ms");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::regex_search(text, match, line)) {
        std::fprintf(stderr, "the game run failed (status %d):\n%s\n", status, text.c_str());
        return std::nullopt;
    }
    run.firstFrameMs = std::stod(match[1].str());
    return run;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Series {
    std::vector<double> first;
    std::vector<double> whole;
    void add(const Run& r) {
        first.push_back(r.firstFrameMs);
        whole.push_back(r.wholeMs);
    }
};

// An X server of our own while we run, when there is none.
class OwnDisplay {
public:
    OwnDisplay() {
        if (std::getenv("DISPLAY")) return;
        const int number = 90 + static_cast<int>(getpid() % 100);
        const std::string name = ":" + std::to_string(number);
        pid_ = fork();
        if (pid_ == 0) {
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 200 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~OwnDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    // The benchmarks are built in bench/ beside the game.
    std::error_code ec;
    std::string exe =
        (fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "orbiclast").string();
    std::string baseline;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (flag == "--exe") exe = argv[i + 1];
        if (flag == "--baseline") baseline = argv[i + 1];
    }
    if (!fs::exists(exe)) {
        std::fprintf(stderr, "no game at %s (give --exe PATH)\n", exe.c_str());
        return 2;
    }
    if (!baseline.empty() && !fs::exists(baseline)) {
        std::fprintf(stderr, "no baseline game at %s\n", baseline.c_str());
        return 2;
    }
    OwnDisplay display;
    std::printf(
        "start-up of %s, %d runs each, medians (the game logs the first frame from the "
        "start of main; whole = launch to exit)\n",
        exe.c_str(), runs);
    std::fflush(stdout);  // before the forks copy the buffer

    Series cold[2], warm[2];  // [0] the game's start, [1] the serial one
    Series uncached[2];       // warm, shader cache off: [0] this game, [1] the baseline
    const fs::path root = fs::temp_directory_path() / ("bench_startup_" + std::to_string(getpid()));
    for (int r = 0; r < runs; ++r) {
        for (int mode = 0; mode < 2; ++mode) {
            const fs::path dir = root / (std::to_string(r) + "_" + std::to_string(mode));
            fs::remove_all(dir);
            fs::create_directories(dir);
            const auto c = runGame(exe, dir.string(), mode == 1);
            // A first start stopped after two frames leaves the later planets unmade (their
            // work is dropped at exit), which a player's first session would have made and
            // kept; the serial start makes everything before its window, so it fills them.
            const auto filled = c && mode == 0 ? runGame(exe, dir.string(), true) : c;
            const auto w = filled ? runGame(exe, dir.string(), mode == 1) : std::nullopt;
            if (!c || !w) return 1;
            cold[mode].add(*c);
            warm[mode].add(*w);
            if (mode == 0) {
                // From the same warm folders, in turns with the baseline.
                const auto u = runGame(exe, dir.string(), false, true);
                if (!u) return 1;
                uncached[0].add(*u);
                if (!baseline.empty()) {
                    const auto b = runGame(baseline, dir.string(), false, true);
                    if (!b) return 1;
                    uncached[1].add(*b);
                }
            }
            fs::remove_all(dir);
        }
    }
    fs::remove_all(root);

    auto line = [](const char* what, const Series& now, const Series& old) {
        const double a = median(now.first);
        const double b = median(old.first);
        std::printf(
            "%s first frame: %.0f ms (serial %.0f ms, %.2fx faster); whole run %.0f ms "
            "(serial %.0f ms)\n",
            what, a, b, a > 0.0 ? b / a : 0.0, median(now.whole), median(old.whole));
    };
    line("cold start", cold[0], cold[1]);
    line("warm start", warm[0], warm[1]);
    const double u = median(uncached[0].first);
    if (baseline.empty()) {
        std::printf("warm start (shader cache off): %.0f ms\n", u);
    } else {
        const double b = median(uncached[1].first);
        std::printf("warm start (shader cache off): %.0f ms (baseline %.0f ms, %.2fx faster)\n", u,
                    b, u > 0.0 ? b / u : 0.0);
    }
    return 0;
}
