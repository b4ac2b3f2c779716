#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "orbiclast/Version.h"
#include "platform/Scene.h"
#include "scenes/GameScene.h"

namespace orbiclast {
namespace {

constexpr int kBadCommandLine = 2;

// CLI11's own conversions let out-of-range text into 64-bit fields (strtoll clamps, strtoull
// wraps "-1"), so whole numbers are checked on their text first.
template <typename T>
CLI::Validator wholeNumber(T min, T max) {
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [min, max, range](const std::string& text) -> std::string {
            T value{};
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) {
                return "must be a whole number from " + range + ", got " + text;
            }
            return {};
        },
        "");
}

// CLI::Range lets NaN through (every comparison with it is false), so the frame time is checked
// by hand.
std::string checkFixedDt(const std::string& text) {
    // An empty value would reach the field as 0.
    if (text.empty()) return "frame time must be above 0 and at most 1 second, got nothing";
    double value = 0.0;
    if (!CLI::detail::lexical_cast(text, value)) return {};  // the conversion reports it
    if (!std::isfinite(value) || value <= 0.0 || value > 1.0) {
        return "frame time must be above 0 and at most 1 second, got " + text;
    }
    return {};
}

// A value that starts with '-' is almost always the next flag swallowed as this one's value
// ("--scene --headless"); a file of such a name can still be given as ./-name.
std::string checkText(const std::string& text) {
    if (text.empty()) return "must not be empty";
    if (text.front() == '-') {
        return "got '" + text + "', which looks like an option: the flag needs a value " +
               "(a file name starting with '-' is written ./" + text + ")";
    }
    return {};
}

// CLI::IsMember would append its set to the type name in --help ("low|high:{low,high}").
CLI::Validator oneOf(std::vector<std::string> choices) {
    return CLI::Validator(
        [choices](const std::string& text) -> std::string {
            for (const std::string& choice : choices) {
                if (text == choice) return {};
            }
            std::string known;
            for (const std::string& choice : choices) known += (known.empty() ? "" : ", ") + choice;
            return "must be one of " + known + ", got " + text;
        },
        "");
}

// The scenes registered with the engine, so the flag never names one that cannot be built.
std::string knownScenes() {
    std::string known;
    for (const std::string& name : Scene::builderNames())
        known += (known.empty() ? "" : ", ") + name;
    return known;
}

std::string checkScene(const std::string& text) {
    if (std::string problem = checkText(text); !problem.empty()) return problem;
    if (Scene::hasBuilder(text)) return {};
    return "no scene named '" + text + "'; known scenes: " + knownScenes();
}

std::string failureMessage(const CLI::App* app, const CLI::Error& e) {
    return app->get_name() + ": " + e.what() + "\nRun with --help for more information.\n";
}

}  // namespace

CommandLineResult parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err) {
    AppOptions options;
    CLI::App app("Orbiclast: crater, scorch and repair a planet.", "orbiclast");
    app.set_version_flag("--version", std::string("orbiclast ") + kApplicationVersion,
                         "Print the version and exit");
    app.failure_message(failureMessage);

    app.add_flag("--headless", options.headless,
                 "Run without a window or GPU, with a fixed frame time and scripted input");
    CLI::Option* frames =
        app.add_option("--frames", options.frames,
                       "Stop after N frames; 0 runs until the window closes or Quit is "
                       "pressed, so a headless run needs N above 0 (default: 1 with --headless, "
                       "0 otherwise)")
            ->type_name("N")
            ->check(wholeNumber<std::int64_t>(0, std::numeric_limits<std::int64_t>::max()));
    CLI::Option* fixedDt = app.add_option("--fixed-dt", options.fixedDt,
                                          "Seconds per frame, above 0 and at most 1 (default: "
                                          "1/60)")
                               ->type_name("S")
                               ->check(checkFixedDt);
    app.add_option("--script", options.script, "Replay script that drives input by frame")
        ->type_name("FILE")
        ->check(checkText);
    app.add_option("--recipe", options.recipe,
                   "Strike recipe (written by Export) played on its planet at the start")
        ->type_name("FILE")
        ->check(checkText);
    app.add_option("--seed", options.seed, "Seed of the random generator, for reproducible runs")
        ->type_name("N")
        ->check(wholeNumber<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max()));
    app.add_option("--data-dir", options.dataDir,
                   "Keep settings, logs, cache and analytics under DIR instead of the XDG "
                   "directories")
        ->type_name("DIR")
        ->check(checkText);
    app.add_option("--assets-dir", options.assetsDir,
                   "Read the game's data files (resources/, shaders/) from DIR and nowhere "
                   "else. Without it: $ORBICLAST_ASSETS_DIR, else the first of assets/ next "
                   "to the program, the install prefix, the source tree")
        ->type_name("DIR")
        ->check(checkText);
    app.add_option("--width", options.width, "Window width in pixels, 16 to 16384 (default: 1280)")
        ->type_name("W")
        ->check(wholeNumber(AppOptions::kMinSize, AppOptions::kMaxSize));
    app.add_option("--height", options.height,
                   "Window height in pixels, 16 to 16384 (default: 720)")
        ->type_name("H")
        ->check(wholeNumber(AppOptions::kMinSize, AppOptions::kMaxSize));
    app.add_flag("--fullscreen", options.fullscreen, "Fill the screen");
    app.add_flag("--no-frame-limit", options.noFrameLimit,
                 "Draw as many frames as the machine can; by default a window without vsync is "
                 "held to the display's refresh rate (replays and --fixed-dt runs never are)");
    app.add_option("--quality", options.quality,
                   "Rendering quality at start: low or high (default)")
        ->type_name("low|high")
        ->check(oneOf({"low", "high"}));
    constexpr int kLastPlanet = PlanetList::kCount - 1;
    app.add_option("--planet", options.planet,
                   "Planet shown at start, 0 to " + std::to_string(kLastPlanet) +
                       " (default: " + std::to_string(PlanetList::kEarth) + ", " +
                       PlanetList::find(PlanetList::kEarth)->name + ")")
        ->type_name("ID")
        ->check(wholeNumber(0, kLastPlanet));
    registerScenes();
    app.add_option("--scene", options.scene,
                   "Scene to run: one of " + knownScenes() + " (default: " + kGameSceneName + ")")
        ->type_name("NAME")
        ->check(checkScene);
    app.add_option("--dump-state", options.dumpState,
                   "Write a JSON summary of the game to FILE when it exits")
        ->type_name("FILE")
        ->check(checkText);
    app.add_option("--screenshot", options.screenshot,
                   "Write the last frame as PNG to FILE; needs a window and --frames N")
        ->type_name("FILE")
        ->check(checkText);
    app.add_option("--ads", options.ads,
                   "Simulated advertising: normal (default), off (start-up fails), no-fill "
                   "(every load fails) or slow (loads take 10 s)")
        ->type_name("normal|off|no-fill|slow")
        ->check(oneOf({"normal", "off", "no-fill", "slow"}));
    app.add_flag("--verbose", options.verbose,
                 "Print the whole log on stderr, not only warnings and errors");
    app.add_option("--export-sounds", options.exportSounds,
                   "Write every sound of the game as a WAV file into DIR, then exit")
        ->type_name("DIR")
        ->check(checkText);

    static const char* const kNoArguments[] = {"orbiclast"};
    if (argc < 1 || !argv || !argv[0]) {
        argc = 1;
        argv = kNoArguments;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out, err);
        return {std::nullopt, code == 0 ? 0 : kBadCommandLine};
    } catch (const std::exception& e) {
        err << "orbiclast: " << e.what() << "\nRun with --help for more information.\n";
        return {std::nullopt, kBadCommandLine};
    }

    options.framesGiven = frames->count() > 0;
    options.fixedDtGiven = fixedDt->count() > 0;
    // A screenshot is taken from the last frame of a window run, so it needs both.
    std::string problem;
    if (!options.screenshot.empty()) {
        if (options.headless) {
            problem = "--screenshot needs a window; it cannot be used with --headless";
        } else if (!options.framesGiven || options.frames == 0) {
            problem = "--screenshot needs --frames N (N above 0): the picture is of the last frame";
        }
    }
    // Nothing but a signal could end such a run.
    if (problem.empty() && options.headless && options.framesGiven && options.frames == 0) {
        problem = "--frames 0 runs until the window closes; with --headless give N above 0";
    }
    if (!problem.empty()) {
        err << "orbiclast: " << problem << "\nRun with --help for more information.\n";
        return {std::nullopt, kBadCommandLine};
    }
    if (!options.framesGiven) options.frames = options.headless ? 1 : 0;
    return {options, 0};
}

CommandLineResult parseCommandLine(int argc, const char* const* argv) {
    return parseCommandLine(argc, argv, std::cout, std::cerr);
}

}  // namespace orbiclast
