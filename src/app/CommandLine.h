#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "state/planets/PlanetList.h"

namespace orbiclast {

// What the player (or a test harness) asked for on the command line. Every field holds a valid
// value after parseCommandLine succeeds; flags added later get a field here and an option in
// CommandLine.cpp.
struct AppOptions {
    static constexpr int kMinSize = 16;
    static constexpr int kMaxSize = 16384;
    static constexpr double kDefaultFixedDt = 1.0 / 60.0;

    // No window, no GPU, simulated audio clock.
    bool headless = false;
    // Frames to run; 0 = no limit. Without --frames: 1 when headless, 0 in a window.
    std::int64_t frames = 0;
    bool framesGiven = false;
    // Seconds per frame, in (0, 1].
    double fixedDt = kDefaultFixedDt;
    bool fixedDtGiven = false;
    // Replay script that feeds input; empty = none.
    std::string script;
    // Strike recipe played on its planet once the game starts; empty = none.
    std::string recipe;
    // Seed of the engine's random generator; none = the engine's own choice.
    std::optional<std::uint64_t> seed;
    // Root for data, state and cache; empty = the XDG directories.
    std::string dataDir;
    // Folder holding resources/ and shaders/, the only one used; empty = the usual search.
    std::string assetsDir;
    // Window size in pixels, kMinSize..kMaxSize each.
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Leave the window's frame rate unpaced (see WindowBackend::RunOptions::frameLimit).
    bool noFrameLimit = false;
    // Rendering quality at start: "high" (the game's default) or "low".
    std::string quality = "high";
    // Planet shown at start, a PlanetList id (Earth by default).
    int planet = PlanetList::kEarth;
    // Scene to run; "game" is the game itself.
    std::string scene = "game";
    // Write a JSON summary of the game to this file at exit.
    std::string dumpState;
    // Write the last frame of a window run as PNG to this file and exit; parsing refuses it
    // with --headless or without --frames N (N > 0).
    std::string screenshot;
    // How the simulated advertising network behaves: "normal", "off" (start-up fails),
    // "no-fill" (every load fails) or "slow" (loads take 10 s).
    std::string ads = "normal";
    // Write every synthesised sound as a WAV file into this folder and exit.
    std::string exportSounds;
    // Print info and debug lines of the log on stderr too (they always reach the log file).
    bool verbose = false;
};

// Either options to run with, or the process should exit with `exitCode` at once: 0 after
// --help or --version (printed to `out`), 2 after a bad command line (explained on `err`).
struct CommandLineResult {
    std::optional<AppOptions> options;
    int exitCode = 0;
};

CommandLineResult parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err);
// Prints to stdout and stderr.
CommandLineResult parseCommandLine(int argc, const char* const* argv);

}  // namespace orbiclast
