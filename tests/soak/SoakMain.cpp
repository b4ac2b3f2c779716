// Plays a long random game headless and checks that nothing drifted: the game finishes in
// time (a freeze or a runaway cost shows as a timeout), every marker lies on the plane
// z = 0 inside the marker plane's bounds, the planet mesh has as many vertices as a fresh start of
// the same planet and quality (unless the skull has taken it over), and no number in the state
// dump is NaN or infinite.
//
//     orbiclast_soak --game PATH --work DIR [--seed N] [--frames N] [--timeout SECONDS]
//     orbiclast_soak --print-script [--seed N] [--frames N]
//
// The game runs at --fixed-dt 0.02, so 30000 frames are ten minutes of game time.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "SoakScript.h"
#include "app/ReplayScript.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Options {
    std::string game;
    std::string work;
    std::uint64_t seed = 1;
    std::int64_t frames = 30000;
    double timeoutSeconds = 300.0;
    bool printScript = false;
};

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--game")
            o.game = value();
        else if (a == "--work")
            o.work = value();
        else if (a == "--seed")
            o.seed = std::stoull(value());
        else if (a == "--frames")
            o.frames = std::stoll(value());
        else if (a == "--timeout")
            o.timeoutSeconds = std::stod(value());
        else if (a == "--print-script")
            o.printScript = true;
        else
            return false;
    }
    return o.printScript || (!o.game.empty() && !o.work.empty() && o.frames > 200);
}

bool logMentions(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Runs the game with `arguments`; false (and a message) when it fails, crashes or is still
// running after `timeoutSeconds`, in which case it is killed.
bool runGame(const Options& o, const std::vector<std::string>& arguments, double timeoutSeconds,
             const std::string& what) {
    std::vector<std::string> all{o.game};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string logPath = o.work + "/" + what + ".log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", all[0].c_str(), std::strerror(spawned));
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == pid) {
            std::printf("%s: finished in %.1f s\n", what.c_str(), elapsed);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                // UBSan reports and carries on unless told otherwise; its report still fails.
                if (!logMentions(logPath, "runtime error:")) return true;
                std::fprintf(stderr, "%s: the sanitizer reported undefined behaviour (log: %s)\n",
                             what.c_str(), logPath.c_str());
                return false;
            }
            std::fprintf(stderr, "%s: the game %s %d (log: %s)\n", what.c_str(),
                         WIFEXITED(status) ? "exited with" : "was killed by signal",
                         WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status),
                         logPath.c_str());
            return false;
        }
        if (elapsed > timeoutSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            std::fprintf(stderr,
                         "%s: TIMEOUT: the game was still running after %.0f s and was killed; "
                         "it froze or became far too slow (log: %s)\n",
                         what.c_str(), timeoutSeconds, logPath.c_str());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool readJson(const std::string& path, json& out) {
    std::ifstream in(path);
    out = json::parse(in, nullptr, false);
    if (out.is_discarded()) {
        std::fprintf(stderr, "%s: missing or not JSON\n", path.c_str());
        return false;
    }
    return true;
}

// NaN and infinities are written as null by the dump, so a null is one of them, except in the
// fields the README documents as null when there is nothing to name.
bool mayBeNull(const std::string& pattern) {
    return pattern == "dump.ads.showing" || pattern == "dump.audio[].clip";
}

// `pattern` is `where` with array indices left out, for mayBeNull.
void findBadNumbers(const json& value, const std::string& where, const std::string& pattern,
                    std::vector<std::string>& bad) {
    if (value.is_null() ? !mayBeNull(pattern)
                        : value.is_number_float() && !std::isfinite(value.get<double>())) {
        bad.push_back(where);
    } else if (value.is_object()) {
        for (const auto& [key, item] : value.items())
            findBadNumbers(item, where + "." + key, pattern + "." + key, bad);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            findBadNumbers(value[i], where + "[" + std::to_string(i) + "]", pattern + "[]", bad);
    }
}

// Texture coordinates 0..1 map into the marker plane at x -2.35..2.35 and y -2.27..2.27 at
// high quality (low quality's mapping lies inside that); a little room for rounding.
constexpr double kMarkerReachX = 2.36;
constexpr double kMarkerReachY = 2.28;

int failures = 0;
void expect(bool ok, const std::string& message) {
    if (ok) return;
    std::fprintf(stderr, "FAILED: %s\n", message.c_str());
    ++failures;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // keep the order of stdout and stderr in logs
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s --game PATH --work DIR [--seed N] [--frames N>200] "
                     "[--timeout SECONDS]\n       %s --print-script [--seed N] [--frames N]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::string script = orbiclast::soak::randomScript(o.seed, o.frames);
    if (o.printScript) {
        std::fputs(script.c_str(), stdout);
        return 0;
    }

    // The generator must only ever write scripts the game accepts.
    const auto parsed = orbiclast::ReplayScript::parse(script, "soak.txt");
    if (!parsed) {
        std::fprintf(stderr, "the generated script is invalid: %s\n", parsed.error.c_str());
        return 1;
    }
    expect(parsed.script->lastFrame() < o.frames, "the script runs past the last frame");

    std::error_code ec;
    fs::remove_all(o.work, ec);
    fs::create_directories(o.work, ec);
    const std::string scriptPath = o.work + "/soak.txt";
    std::ofstream(scriptPath) << script;
    const std::string dumpPath = o.work + "/soak.json";
    const std::vector<std::string> common{"--headless", "--fixed-dt", "0.02", "--data-dir",
                                          o.work + "/data"};

    std::printf("seed %llu: %zu events over %lld frames (%s)\n",
                static_cast<unsigned long long>(o.seed), parsed.script->events().size(),
                static_cast<long long>(o.frames), scriptPath.c_str());
    std::vector<std::string> soak = common;
    soak.insert(soak.end(), {"--frames", std::to_string(o.frames), "--seed", std::to_string(o.seed),
                             "--script", scriptPath, "--dump-state", dumpPath});
    if (!runGame(o, soak, o.timeoutSeconds, "soak")) return 1;
    json dump;
    if (!readJson(dumpPath, dump)) return 1;

    std::vector<std::string> bad;
    findBadNumbers(dump, "dump", "dump", bad);
    for (const auto& where : bad) expect(false, where + " is NaN, infinite or null");

    const json& markers = dump["markers"];
    expect(markers.is_array(), "the dump has no markers list");
    if (markers.is_array()) {
        for (size_t i = 0; i < markers.size(); ++i) {
            const json& p = markers[i]["position"];
            const std::string name = "marker " + std::to_string(i) + " at " + p.dump();
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
                !p[2].is_number()) {
                expect(false, name + " has no position");
                continue;
            }
            const double x = p[0], y = p[1], z = p[2];
            expect(std::fabs(z) < 1e-4, name + " is off the plane z = 0");
            expect(std::fabs(x) <= kMarkerReachX && std::fabs(y) <= kMarkerReachY,
                   name + " is outside the marker plane");
        }
        std::printf("%zu markers\n", markers.size());
    }

    // A fresh start of the planet and quality the game ended on.
    const json& planet = dump["planet"];
    // A planet the skull has turned into itself carries the skull's mesh until the next reload.
    const bool skull = dump["isSkull"].is_boolean() && dump["isSkull"].get<bool>();
    if (skull) {
        std::printf("the skull holds the planet: its mesh is not compared\n");
    } else if (planet.is_object() && planet["index"].is_number_integer() &&
               dump["quality"].is_string()) {
        const std::string freshDump = o.work + "/fresh.json";
        std::vector<std::string> fresh = common;
        fresh.insert(fresh.end(),
                     {"--frames", "1", "--planet", std::to_string(int(planet["index"])),
                      "--quality", std::string(dump["quality"]), "--dump-state", freshDump});
        json start;
        if (runGame(o, fresh, 120.0, "fresh") && readJson(freshDump, start)) {
            expect(start["mesh"]["vertices"] == dump["mesh"]["vertices"],
                   "the mesh has " + dump["mesh"]["vertices"].dump() + " vertices, a fresh start " +
                       start["mesh"]["vertices"].dump());
        } else {
            ++failures;
        }
    } else {
        expect(false, "the dump names no planet or quality");
    }

    if (failures == 0) std::printf("soak passed\n");
    return failures == 0 ? 0 : 1;
}
