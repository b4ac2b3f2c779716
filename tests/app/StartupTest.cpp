// How the executable starts, or refuses to, when its surroundings are wrong: no display, a
// wrong assets folder, broken shaders; and the replay verbs that drive the game by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameRun.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;
using test::GameRun;
using test::runGame;
using test::runGameWith;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(Startup, WithoutAUsableDisplayAWindowRunStopsWithTheReasonAndTheHeadlessHint) {
    struct Case {
        const char* name;
        const char* environment;
    };
    const Case cases[] = {
        {"no display variables", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"},
        // SDL falls back on its off-screen driver when the named display is not there.
        {"a display that is not there",
         "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:59999 XDG_RUNTIME_DIR=/nonexistent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const GameRun r = runGameWith(c.environment, "--data-dir " + dir.path().string());
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("No display for the game window"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("desktop session"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    }
}

// Assets folders made for one test: complete ones share the real resources/ and shaders/.
class AssetsFolders : public ::testing::Test {
protected:
    std::string complete(const std::string& name) {
        const fs::path root = dir.path() / name;
        fs::create_directories(root / "shaders");
        fs::create_directory_symlink(fs::path(ORBICLAST_SOURCE_ASSETS) / "resources",
                                     root / "resources");
        for (const auto& entry :
             fs::directory_iterator(fs::path(ORBICLAST_SOURCE_ASSETS) / "shaders")) {
            fs::copy_file(entry.path(), root / "shaders" / entry.path().filename());
        }
        return root.string();
    }
    std::string withoutShaders(const std::string& name) {
        const fs::path root = dir.path() / name;
        fs::create_directories(root);
        fs::create_directory_symlink(fs::path(ORBICLAST_SOURCE_ASSETS) / "resources",
                                     root / "resources");
        return root.string();
    }
    std::string dataDir() const { return " --data-dir " + dir.path().string() + "/data"; }

    test::TempDir dir;
};

TEST_F(AssetsFolders, AnExplicitFolderIsTheOnlyOneUsedAndTheFlagWinsOverTheVariable) {
    const std::string good = complete("good");
    const std::string bare = withoutShaders("bare");
    const std::string nowhere = dir.file("nowhere");
    struct Case {
        std::string name;
        std::string environment;
        std::string flag;  // --assets-dir value, empty for none
        int status;
        std::string message;  // expected in the output when the start is refused
    };
    const std::vector<Case> cases = {
        {"folder without shaders", "-u ORBICLAST_ASSETS_DIR", bare, 1,
         "no shaders/ folder (" + bare + "/shaders is missing)"},
        {"folder that does not exist", "-u ORBICLAST_ASSETS_DIR", nowhere, 1,
         nowhere + " does not exist"},
        {"wrong variable, good flag", "ORBICLAST_ASSETS_DIR=" + nowhere, good, 0, ""},
        {"good variable, wrong flag", "ORBICLAST_ASSETS_DIR=" + good, bare, 1,
         bare + "/shaders is missing"},
        {"wrong variable alone", "ORBICLAST_ASSETS_DIR=" + bare, "", 1,
         bare + " (from $ORBICLAST_ASSETS_DIR) has no shaders/ folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string flag = c.flag.empty() ? "" : " --assets-dir " + c.flag;
        const GameRun r = runGameWith(c.environment, "--headless --frames 2" + flag + dataDir());
        EXPECT_EQ(r.status, c.status) << r.output;
        if (!c.message.empty()) {
            EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        }
    }
}

TEST_F(AssetsFolders, ABrokenOrMissingShaderIsReportedAsTheCauseNotTheDisplay) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command starts Xvfb)";
    struct Case {
        const char* name;
        const char* program;
        const char* content;  // null: the file is removed
        const char* cause;
    };
    const Case cases[] = {
        {"doesNotCompile", "unlit", "this is not GLSL\n", "Shader unlit (vertex) does not compile"},
        {"missingProgram", "standard", nullptr, "standard.glsl is missing"},
        // Built at the first frame that draws the planet, not at the renderer's start.
        {"planetDoesNotCompile", "planet", "this is not GLSL\n", "Shader planet"},
        {"planetMissing", "planet", nullptr, "planet.glsl is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string assets = complete(c.name);
        const std::string file = assets + "/shaders/" + c.program + ".glsl";
        if (c.content) {
            std::ofstream(file, std::ios::trunc) << c.content;
        } else {
            fs::remove(file);
        }
        const GameRun r =
            runGame("--frames 3 --width 320 --height 200 --assets-dir " + assets + dataDir());
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.cause), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("shader program '"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("display"), std::string::npos) << r.output;
    }
}

struct Replayed {
    GameRun run;
    nlohmann::json state;
};

Replayed replay(const test::TempDir& dir, const std::string& script) {
    const std::string scriptFile = dir.file("verbs.txt");
    const std::string dump = dir.file("state.json");
    std::ofstream(scriptFile, std::ios::trunc) << script;
    fs::remove(dump);
    Replayed r;
    r.run = runGame("--headless --frames 4 --data-dir " + dir.path().string() + " --script " +
                    scriptFile + " --dump-state " + dump);
    const std::string text = readFile(dump);
    r.state = nlohmann::json::parse(text, nullptr, false);
    return r;
}

TEST(Startup, ReplayVerbsSelectToolsAndPressButtonsByNameOrLabel) {
    struct Case {
        const char* script;
        const char* tool;
    };
    // Frame 0 runs before the game's objects have started, so the scripts begin at frame 1.
    const Case cases[] = {
        {"1 click Rocket\n", "ROCKET"},  // object name
        {"1 click Ice Laser  # spaces kept\n", "ICE_LASER"},
        {"1 select rocket\n", "ROCKET"},
        {"1 select 2\n", "ROCKET"},
        // A tool's label names it too, in any case; the member name still does.
        {"1 select ice laser\n", "ICE_LASER"},
        {"1 select ALIEN SHIP\n", "ALLIEN_SHIP"},
        {"1 select water_laser\n", "WATER_LASER"},
        {"1 click Rocket\n2 select icelaser\n", "WATER"},
        {"1 click Rocket\n2 select no such tool\n", "WATER"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Replayed r = replay(dir, c.script);
        ASSERT_EQ(r.run.status, 0) << r.run.output;
        ASSERT_TRUE(r.state.is_object()) << r.run.output;
        EXPECT_EQ(r.state["selectedTool"], c.tool);
        // Each selection sounds the weapon click, which the dump's audio record shows.
        bool clicked = false;
        for (const auto& op : r.state["audio"]) {
            if (op["operation"] != "playSelectWeapon") continue;
            clicked = true;
            EXPECT_EQ(op["clip"], 9);
            EXPECT_EQ(op["source"], "audioSource");
            EXPECT_FLOAT_EQ(op["volumeScale"].get<float>(), 0.2f);
            EXPECT_EQ(op["started"], true);
        }
        EXPECT_TRUE(clicked) << r.state["audio"].dump();
    }
}

// At 1280x720 the Quality button of the open settings panel lies around (523, 64).
TEST(Startup, TheWheelOverAnOpenPanelDoesNotZoomTheCameraBehindIt) {
    const auto cameraZ = [](const std::string& script) {
        test::TempDir dir;
        const std::string scriptFile = dir.file("wheel.txt");
        const std::string dump = dir.file("state.json");
        std::ofstream(scriptFile) << script;
        const GameRun r = runGame("--headless --frames 40 --data-dir " + dir.path().string() +
                                  " --script " + scriptFile + " --dump-state " + dump);
        EXPECT_EQ(r.status, 0) << r.output;
        const nlohmann::json state = nlohmann::json::parse(readFile(dump), nullptr, false);
        return state.is_object() ? state["camera"]["position"][2].get<double>() : 0.0;
    };
    const std::string wheel = "2 move 523 64\n3 scroll -1\n4 scroll -1\n5 scroll -1\n";
    const double still = cameraZ("1 click Settings\n");
    EXPECT_DOUBLE_EQ(cameraZ("1 click Settings\n" + wheel), still);
    // The same wheel with the panel closed zooms out.
    EXPECT_LT(cameraZ(wheel), still - 0.1);
}

TEST(Startup, AClickOnNoActiveButtonStopsTheRunNamingTheScriptLine) {
    test::TempDir dir;
    const Replayed r = replay(dir, "1 click Rocket\n# then\n2 click Launch Everything\n");
    EXPECT_EQ(r.run.status, 1) << r.run.output;
    EXPECT_NE(r.run.output.find("verbs.txt:3: click 'Launch Everything': no active button"),
              std::string::npos)
        << r.run.output;
}

}  // namespace
}  // namespace orbiclast
