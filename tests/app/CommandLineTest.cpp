#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "app/CommandLine.h"
#include "orbiclast/Version.h"

namespace orbiclast {
namespace {

struct Parsed {
    CommandLineResult result;
    std::string out;
    std::string err;
};

Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "orbiclast");
    std::ostringstream out;
    std::ostringstream err;
    Parsed p{parseCommandLine(static_cast<int>(args.size()), args.data(), out, err), {}, {}};
    p.out = out.str();
    p.err = err.str();
    return p;
}

struct GoodCase {
    std::vector<const char*> args;
    std::function<void(const AppOptions&)> check;
};

TEST(CommandLine, AcceptsGoodCommandLines) {
    const std::vector<GoodCase> cases = {
        {{},
         [](const AppOptions& o) {
             EXPECT_FALSE(o.headless);
             EXPECT_EQ(o.frames, 0);
             EXPECT_FALSE(o.framesGiven);
             EXPECT_DOUBLE_EQ(o.fixedDt, 1.0 / 60.0);
             EXPECT_FALSE(o.fixedDtGiven);
             EXPECT_TRUE(o.script.empty());
             EXPECT_FALSE(o.seed.has_value());
             EXPECT_TRUE(o.dataDir.empty());
             EXPECT_EQ(o.width, 1280);
             EXPECT_EQ(o.height, 720);
             EXPECT_FALSE(o.fullscreen);
             EXPECT_EQ(o.ads, "normal");
             EXPECT_EQ(o.planet, 2) << "Earth";
         }},
        {{"--planet", "12"}, [](const AppOptions& o) { EXPECT_EQ(o.planet, 12); }},
        {{"--planet=0"}, [](const AppOptions& o) { EXPECT_EQ(o.planet, 0); }},
        {{"--ads", "no-fill"}, [](const AppOptions& o) { EXPECT_EQ(o.ads, "no-fill"); }},
        {{"--ads=off"}, [](const AppOptions& o) { EXPECT_EQ(o.ads, "off"); }},
        {{"--headless"},
         [](const AppOptions& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(o.frames, 1);
         }},
        {{"--headless", "--frames", "120", "--fixed-dt", "0.016667"},
         [](const AppOptions& o) {
             EXPECT_EQ(o.frames, 120);
             EXPECT_TRUE(o.framesGiven);
             EXPECT_DOUBLE_EQ(o.fixedDt, 0.016667);
             EXPECT_TRUE(o.fixedDtGiven);
         }},
        {{"--frames=0"}, [](const AppOptions& o) { EXPECT_EQ(o.frames, 0); }},
        {{"--scene", "marching-cubes"},
         [](const AppOptions& o) { EXPECT_EQ(o.scene, "marching-cubes"); }},
        {{"--fixed-dt", "1"}, [](const AppOptions& o) { EXPECT_DOUBLE_EQ(o.fixedDt, 1.0); }},
        {{"--script", "taps.replay", "--seed", "42", "--data-dir", "/tmp/orbiclast", "--width",
          "640", "--height", "480", "--fullscreen"},
         [](const AppOptions& o) {
             EXPECT_EQ(o.script, "taps.replay");
             EXPECT_EQ(o.seed, 42u);
             EXPECT_EQ(o.dataDir, "/tmp/orbiclast");
             EXPECT_EQ(o.width, 640);
             EXPECT_EQ(o.height, 480);
             EXPECT_TRUE(o.fullscreen);
         }},
        {{"--screenshot", "./-shot.png", "--frames", "2", "--scene", "game", "--quality", "low"},
         [](const AppOptions& o) {
             EXPECT_EQ(o.screenshot, "./-shot.png");
             EXPECT_EQ(o.scene, "game");
             EXPECT_EQ(o.quality, "low");
         }},
        {{"--seed", "18446744073709551615", "--width", "16", "--height", "16384"},
         [](const AppOptions& o) {
             EXPECT_EQ(o.seed, 18446744073709551615u);
             EXPECT_EQ(o.width, 16);
             EXPECT_EQ(o.height, 16384);
         }},
    };
    for (const GoodCase& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        SCOPED_TRACE(line);
        const Parsed p = parse(c.args);
        ASSERT_TRUE(p.result.options.has_value()) << p.err;
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.err, "");
        c.check(*p.result.options);
    }
}

struct BadCase {
    std::vector<const char*> args;
    const char* fragment;  // expected in the message
};

TEST(CommandLine, RejectsBadCommandLinesWithAMessage) {
    const std::vector<BadCase> cases = {
        {{"--nope"}, "--nope"},
        {{"stray"}, "stray"},
        {{"--frames"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "abc"}, "--frames"},
        {{"--frames", "1.5"}, "--frames"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--fixed-dt", "0"}, "--fixed-dt"},
        {{"--fixed-dt", "-0.1"}, "--fixed-dt"},
        {{"--fixed-dt", "1.5"}, "--fixed-dt"},
        {{"--fixed-dt", "nan"}, "--fixed-dt"},
        {{"--fixed-dt", "inf"}, "--fixed-dt"},
        {{"--fixed-dt", "fast"}, "--fixed-dt"},
        {{"--fixed-dt", ""}, "--fixed-dt"},
        {{"--width", "0"}, "--width"},
        {{"--width", "15"}, "--width"},
        {{"--height", "16385"}, "--height"},
        {{"--height", "tall"}, "--height"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "x"}, "--seed"},
        {{"--script", ""}, "--script"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--headless=maybe"}, "--headless"},
        {{"--width", "1e3"}, "--width"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        // The next flag is not a value: "--scene --headless" must not run a scene of that name.
        {{"--scene", "--headless"}, "--scene"},
        {{"--dump-state", "--frames", "3"}, "--dump-state"},
        {{"--script", "-"}, "--script"},
        {{"--assets-dir", "--headless"}, "--assets-dir"},
        {{"--quality", "--headless"}, "--quality"},
        {{"--quality", "medium"}, "--quality"},
        {{"--ads", "sometimes"}, "--ads"},
        {{"--ads", "--headless"}, "--ads"},
        // Planet ids are the catalogue's, 0 to 12.
        {{"--planet", "13"}, "--planet"},
        {{"--planet", "-1"}, "--planet"},
        // A screenshot is of the last frame of a window run.
        {{"--headless", "--screenshot", "shot.png", "--frames", "3"}, "--headless"},
        {{"--screenshot", "shot.png"}, "--frames"},
        {{"--screenshot", "shot.png", "--frames", "0"}, "--frames"},
        // Only a signal could end a headless run without a frame count.
        {{"--headless", "--frames", "0"}, "--frames 0"},
        // Scene names are checked before anything starts, against the registered scenes.
        {{"--scene", "nosuch"}, "known scenes: cube-sphere, game, hit-triangles, marching-cubes"},
        {{"--scene", "Game"}, "no scene named 'Game'"},
    };
    for (const BadCase& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        SCOPED_TRACE(line);
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.result.options.has_value());
        EXPECT_EQ(p.result.exitCode, 2);
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.err.rfind("orbiclast: ", 0), 0u) << p.err;
        EXPECT_NE(p.err.find(c.fragment), std::string::npos) << p.err;
        EXPECT_NE(p.err.find("--help"), std::string::npos) << p.err;
    }
}

TEST(CommandLine, HelpListsEveryFlagOnStdout) {
    const Parsed p = parse({"--help"});
    EXPECT_FALSE(p.result.options.has_value());
    EXPECT_EQ(p.result.exitCode, 0);
    EXPECT_EQ(p.err, "");
    for (const char* flag :
         {"--headless", "--frames", "--fixed-dt", "--script", "--seed", "--data-dir", "--width",
          "--height", "--fullscreen", "--version", "--help", "--assets-dir", "--quality",
          "--planet", "--scene", "--dump-state", "--screenshot", "--export-sounds", "--ads"}) {
        EXPECT_NE(p.out.find(flag), std::string::npos) << flag;
    }
    EXPECT_NE(p.out.find("--quality low|high "), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("Planet shown at start, 0 to 12 (default: 2, Earth)"), std::string::npos)
        << p.out;
    EXPECT_EQ(p.out.find("{low,high}"), std::string::npos) << p.out;
}

TEST(CommandLine, HelpStatesWhereTheAssetsAreLookedFor) {
    const Parsed p = parse({"--help"});
    const size_t flag = p.out.find("--assets-dir");
    ASSERT_NE(flag, std::string::npos);
    // Flag, then variable, then next to the program, the install prefix, the source tree.
    size_t at = flag;
    for (const char* step :
         {"$ORBICLAST_ASSETS_DIR", "next to the program", "install prefix", "source tree"}) {
        const size_t found = p.out.find(step, at);
        EXPECT_NE(found, std::string::npos) << step << " after position " << at << "\n" << p.out;
        if (found != std::string::npos) at = found;
    }
}

TEST(CommandLine, VersionPrintsTheApplicationVersion) {
    const Parsed p = parse({"--version", "--frames", "3"});
    EXPECT_FALSE(p.result.options.has_value());
    EXPECT_EQ(p.result.exitCode, 0);
    EXPECT_EQ(p.out, std::string("orbiclast ") + kApplicationVersion + "\n");
    EXPECT_EQ(p.err, "");
}

TEST(CommandLine, EmptyArgumentVectorRunsWithDefaults) {
    std::ostringstream out;
    std::ostringstream err;
    const CommandLineResult r = parseCommandLine(0, nullptr, out, err);
    ASSERT_TRUE(r.options.has_value());
    EXPECT_EQ(r.options->width, 1280);
}

}  // namespace
}  // namespace orbiclast
