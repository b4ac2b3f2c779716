#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/ReplayScript.h"

namespace orbiclast {
namespace {

using Action = ReplayScript::Action;

constexpr const char* kGoodScript =
    "\xEF\xBB\xBF# tap the planet, then drag with one finger\r\n"
    "\r\n"
    "0 move 640 360\r\n"
    "2 press 640 360   # on the planet\n"
    "2 release 640.5 360\n"
    "\t5   touch-begin 1 100 200\n"
    "6 touch-move 1 110 190\n"
    "6 touch-begin 2 300 300\n"
    "7 touch-end 1 120 180\n"
    "7 touch-cancel 2\n"
    "9 scroll -1.5\n"
    "9 key f11\n"
    "10 press 10 10\n"
    "11 release -20 1e3\n"
    "11 key 2";

TEST(ReplayScript, ParsesEveryCommand) {
    const ReplayScriptResult result = ReplayScript::parse(kGoodScript, "good.replay");
    ASSERT_TRUE(result) << result.error;
    const std::vector<ReplayScript::Event>& e = result.script->events();
    ASSERT_EQ(e.size(), 13u);

    EXPECT_EQ(e[0].action, Action::Move);
    EXPECT_EQ(e[0].line, 3);
    EXPECT_EQ(e[1].action, Action::Press);
    EXPECT_EQ(e[1].frame, 2);
    EXPECT_EQ(e[2].x, 640.5f);
    EXPECT_EQ(e[3].action, Action::TouchBegin);
    EXPECT_EQ(e[3].finger, 1);
    EXPECT_EQ(e[3].y, 200.0f);
    EXPECT_EQ(e[7].action, Action::TouchCancel);
    EXPECT_EQ(e[7].finger, 2);
    EXPECT_EQ(e[8].action, Action::Scroll);
    EXPECT_EQ(e[8].amount, -1.5f);
    EXPECT_EQ(e[9].key, Key::F11);
    EXPECT_EQ(e[11].x, -20.0f);
    EXPECT_EQ(e[11].y, 1000.0f);
    EXPECT_EQ(e[12].key, Key::Num2);
    EXPECT_EQ(e[12].line, 15);
    EXPECT_EQ(result.script->lastFrame(), 11);
}

TEST(ReplayScript, KeysCarryTheirModifiersHeldAroundThem) {
    struct Case {
        const char* line;
        Key key;
        bool ctrl;
        bool shift;
    };
    const std::vector<Case> cases = {
        {"0 key Ctrl+Z", Key::Z, true, false},
        {"0 key ctrl+shift+z", Key::Z, true, true},
        {"0 key Shift+Ctrl+Y", Key::Y, true, true},
        {"0 key Ctrl", Key::Ctrl, false, false},
        {"0 key left shift", Key::Unknown, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ReplayScriptResult result = ReplayScript::parse(c.line, "keys.replay");
        if (c.key == Key::Unknown) {
            // Names with blanks are two words on a line: not a key.
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result) << result.error;
        InputState input;
        input.beginFrame();
        result.script->apply(0, input);
        EXPECT_TRUE(input.getKeyDown(c.key));
        EXPECT_EQ(input.getKeyDown(Key::Ctrl), c.ctrl || c.key == Key::Ctrl);
        EXPECT_EQ(input.getKeyDown(Key::Shift), c.shift);
        // Everything is let go again within the frame.
        EXPECT_FALSE(input.getKey(Key::Ctrl));
        EXPECT_FALSE(input.getKey(c.key));
    }
    // The window's names for either modifier key are the one modifier.
    EXPECT_EQ(keyFromName("left ctrl"), Key::Ctrl);
    EXPECT_EQ(keyFromName("Right Ctrl"), Key::Ctrl);
    EXPECT_EQ(keyFromName("right shift"), Key::Shift);
    EXPECT_EQ(keyFromName("left alt"), Key::Unknown);
}

TEST(ReplayScript, FeedsEventsOnTheirFrames) {
    ReplayScriptResult result = ReplayScript::parse(kGoodScript, "good.replay");
    ASSERT_TRUE(result) << result.error;
    ReplayScript& script = *result.script;
    InputState input;
    input.setScreenSize(1280, 720);

    const auto runFrame = [&](std::int64_t frame) {
        input.beginFrame();
        script.apply(frame, input);
    };

    runFrame(0);
    EXPECT_EQ(input.mousePosition(), glm::vec3(640, 360, 0));
    runFrame(1);
    EXPECT_FALSE(input.getButtonDown("Fire1"));
    runFrame(2);
    EXPECT_TRUE(input.getButtonDown("Fire1"));
    EXPECT_TRUE(input.getButtonUp("Fire1"));

    runFrame(5);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).position, glm::vec2(100, 520));
    runFrame(6);
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(0).deltaPosition, glm::vec2(10, 10));
    runFrame(7);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Canceled);

    runFrame(9);
    EXPECT_EQ(input.getAxis("Mouse ScrollWheel"), -1.5f);
    EXPECT_TRUE(input.getKeyDown(Key::F11));
    EXPECT_TRUE(input.getKeyUp(Key::F11));
    EXPECT_FALSE(script.finished());

    // A skipped frame does not lose its events: the next call catches up in order.
    runFrame(20);
    EXPECT_TRUE(input.getButtonDown("Fire1"));
    EXPECT_TRUE(input.getButtonUp("Fire1"));
    EXPECT_EQ(input.mousePosition(), glm::vec3(-20, -280, 0));
    EXPECT_TRUE(input.getKeyDown(Key::Num2));
    EXPECT_TRUE(script.finished());

    script.rewind();
    EXPECT_FALSE(script.finished());
}

TEST(ReplayScript, SelectAndClickTakeTheRestOfTheLine) {
    struct Case {
        const char* line;
        Action action;
        const char* text;
    };
    const Case cases[] = {
        {"3 click Scene Mode", Action::Click, "Scene Mode"},
        {"3 click\tIce Laser 5  # the label", Action::Click, "Ice Laser 5"},
        {"3   click  Rocket\r", Action::Click, "Rocket"},
        {"3 select rocket", Action::Select, "rocket"},
        {"3 select 2", Action::Select, "2"},
        {"3 select no such  tool ", Action::Select, "no such  tool"},
        {"3 select press 1 2", Action::Select, "press 1 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ReplayScriptResult result = ReplayScript::parse(c.line, "verbs.replay");
        ASSERT_TRUE(result) << result.error;
        ASSERT_EQ(result.script->events().size(), 1u);
        const ReplayScript::Event& e = result.script->events()[0];
        EXPECT_EQ(e.action, c.action);
        EXPECT_EQ(e.frame, 3);
        EXPECT_EQ(e.text, c.text);
    }
}

// Records what the select and click verbs asked for, with the input seen at that moment.
struct RecordingTargets {
    std::vector<std::string> calls;
    std::vector<std::string> buttons{"Rocket", "Scene Mode"};
    ReplayTargets targets(InputState& input) {
        ReplayTargets t;
        t.selectTool = [this, &input](const std::string& name) {
            calls.push_back("select " + name + (input.getButton("Fire1") ? " (held)" : ""));
            return true;
        };
        t.pressButton = [this](const std::string& name) {
            calls.push_back("click " + name);
            return std::find(buttons.begin(), buttons.end(), name) != buttons.end();
        };
        return t;
    }
};

TEST(ReplayScript, VerbsRunInFileOrderWithTheInputOfTheirFrame) {
    ReplayScriptResult result = ReplayScript::parse(
        "0 click Rocket\n1 press 5 5\n1 select laser\n2 click Scene Mode\n2 release 5 5\n",
        "verbs.replay");
    ASSERT_TRUE(result) << result.error;
    InputState input;
    RecordingTargets recorder;
    const ReplayTargets targets = recorder.targets(input);
    for (std::int64_t frame = 0; frame < 3; ++frame) {
        input.beginFrame();
        EXPECT_EQ(result.script->apply(frame, input, targets), "") << frame;
    }
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"click Rocket", "select laser (held)",
                                                        "click Scene Mode"}));
    EXPECT_TRUE(result.script->finished());
}

TEST(ReplayScript, AVerbThatCannotRunNamesItsLineAndStopsTheScript) {
    struct Case {
        const char* text;
        bool withTargets;
        const char* error;
        std::vector<std::string> calls;  // the click after the failing one never comes
    };
    const Case cases[] = {
        {"0 click Rocket\n# none here\n2 click Nope\n3 click Rocket\n",
         true,
         "verbs.replay:3: click 'Nope': no active button of that name or label at frame 2",
         {"click Rocket", "click Nope"}},
        {"1 click rocket\n",
         true,
         "verbs.replay:1: click 'rocket': no active button of that name or label at frame 1",
         {"click rocket"}},
        {"0 select 2\n", false, "verbs.replay:1: select '2': this scene has no tools", {}},
        {"0 click Rocket\n", false, "verbs.replay:1: click 'Rocket': no active button", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReplayScriptResult result = ReplayScript::parse(c.text, "verbs.replay");
        ASSERT_TRUE(result) << result.error;
        InputState input;
        RecordingTargets recorder;
        const ReplayTargets targets = c.withTargets ? recorder.targets(input) : ReplayTargets{};
        std::string error;
        for (std::int64_t frame = 0; frame < 5 && error.empty(); ++frame) {
            error = result.script->apply(frame, input, targets);
        }
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(result.script->finished());
        EXPECT_EQ(recorder.calls, c.calls);
    }
}

TEST(ReplayScript, EmptyAndCommentOnlyScriptsHaveNoEvents) {
    for (const char* text : {"", "\n\n", "# nothing\n   \n\t# still nothing"}) {
        const ReplayScriptResult result = ReplayScript::parse(text, "empty.replay");
        ASSERT_TRUE(result) << result.error;
        EXPECT_TRUE(result.script->events().empty());
        EXPECT_EQ(result.script->lastFrame(), -1);
        EXPECT_TRUE(result.script->finished());
    }
}

TEST(ReplayScript, TakesTenFingersDownAtOnceAsATouchScreenDoes) {
    std::string ten;
    for (int finger = 1; finger <= 10; ++finger) {
        ten += "1 touch-begin " + std::to_string(finger) + " 10 10\n";
    }
    ASSERT_TRUE(ReplayScript::parse(ten, "ten.replay"));
    // A lifted or cancelled finger frees its place.
    EXPECT_TRUE(ReplayScript::parse(ten + "2 touch-end 3 10 10\n3 touch-begin 11 10 10\n",
                                    "lifted.replay"));
    EXPECT_TRUE(
        ReplayScript::parse(ten + "2 touch-cancel 3\n3 touch-begin 3 10 10\n", "cancelled.replay"));
    const ReplayScriptResult eleven =
        ReplayScript::parse(ten + "# one more\n2 touch-begin 11 10 10\n", "eleven.replay");
    ASSERT_FALSE(eleven);
    EXPECT_EQ(eleven.error.rfind("eleven.replay:12: finger 11 ", 0), 0u) << eleven.error;
    EXPECT_NE(eleven.error.find("at most 10"), std::string::npos) << eleven.error;
}

struct MalformedCase {
    const char* text;
    int line;
    const char* fragment;  // expected in the message after "FILE:LINE: "
};

// The script as text, so the test runner names each case readably and the same in every build.
void PrintTo(const MalformedCase& c, std::ostream* out) {
    for (const char* p = c.text; *p; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        if (*p == '\n') {
            *out << "\\n";
        } else if (*p == '\r') {
            *out << "\\r";
        } else if (u < 0x20 || u >= 0x7f) {
            static const char kHex[] = "0123456789abcdef";
            *out << "\\x" << kHex[u >> 4] << kHex[u & 15];
        } else {
            *out << *p;
        }
    }
}

class MalformedReplay : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedReplay, NamesFileAndLine) {
    const MalformedCase& c = GetParam();
    const ReplayScriptResult result = ReplayScript::parse(c.text, "bad.replay");
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.script.has_value());
    const std::string prefix = "bad.replay:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(result.error.rfind(prefix, 0), 0u) << result.error;
    EXPECT_NE(result.error.find(c.fragment), std::string::npos) << result.error;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, MalformedReplay, ::testing::Values(
    MalformedCase{"# header\n\n3 prss 1 2\n", 3, "unknown command 'prss'"},
    MalformedCase{"1 PRESS 1 2", 1, "unknown command"},
    MalformedCase{"press 1 2", 1, "expected a frame number"},
    MalformedCase{"1 move 1 1\r\n2 move 1 1\r\n-1 move 1 1\r\n", 3, "expected a frame number"},
    MalformedCase{"1.5 move 1 1", 1, "expected a frame number"},
    MalformedCase{"100000001 move 1 1", 1, "expected a frame number"},
    MalformedCase{"99999999999999999999999 move 1 1", 1, "expected a frame number"},
    MalformedCase{"7", 1, "missing command"},
    MalformedCase{"7 # press 1 2", 1, "missing command"},
    MalformedCase{"1 press 10", 1, "takes 2 arguments (x y) but has 1"},
    MalformedCase{"1 press 10 20 30", 1, "takes 2 arguments (x y) but has 3"},
    MalformedCase{"1 touch-begin 1 2", 1, "takes 3 arguments (finger x y)"},
    MalformedCase{"1 touch-begin 1 2 3\n1 touch-cancel 1 2", 2, "takes 1 argument (finger)"},
    MalformedCase{"1 scroll", 1, "takes 1 argument (amount)"},
    MalformedCase{"1 key", 1, "takes 1 argument (key-name)"},
    MalformedCase{"1 press ten 20", 1, "expected x"},
    MalformedCase{"1 press 10 twenty", 1, "expected y"},
    MalformedCase{"1 press nan 20", 1, "expected x"},
    MalformedCase{"1 press 10 inf", 1, "expected y"},
    MalformedCase{"1 press -infinity 20", 1, "expected x"},
    MalformedCase{"1 press 0x10 20", 1, "expected x"},
    MalformedCase{"1 press +5 20", 1, "expected x"},
    MalformedCase{"1 press 1e400 20", 1, "expected x"},
    MalformedCase{"1 press 100001 20", 1, "at most 100000"},
    MalformedCase{"1 press 10, 20", 1, "expected x"},
    MalformedCase{"1 scroll 1001", 1, "expected a scroll amount"},
    MalformedCase{"1 scroll up", 1, "expected a scroll amount"},
    MalformedCase{"1 key F13", 1, "unknown key 'F13'"},
    MalformedCase{"1 key Alt+Z", 1, "unknown modifier 'Alt'"},
    MalformedCase{"1 key Z+Ctrl+Q", 1, "unknown modifier 'Z'"},
    MalformedCase{"1 key Ctrl+", 1, "unknown key 'Ctrl+'"},
    MalformedCase{"1 key +Z", 1, "unknown key '+Z'"},
    MalformedCase{"1 touch-begin -1 2 3", 1, "expected a finger id"},
    MalformedCase{"1 touch-begin 1.0 2 3", 1, "expected a finger id"},
    MalformedCase{"1 touch-begin 1000001 2 3", 1, "expected a finger id"},
    MalformedCase{"5 move 1 1\n# fine\n4 move 1 1", 3, "frame 4 is earlier than frame 5 on line 1"},
    MalformedCase{"1 release 1 2", 1, "release without a press"},
    MalformedCase{"1 press 1 2\n2 press 1 2", 2, "still pressed (since line 1)"},
    MalformedCase{"1 press 1 2\n2 release 1 2\n3 release 1 2", 3, "release without a press"},
    MalformedCase{"1 touch-move 1 2 3", 1, "finger 1 is not down"},
    MalformedCase{"1 touch-begin 1 2 3\n2 touch-end 1 2 3\n3 touch-end 1 2 3", 3,
                  "finger 1 is not down"},
    MalformedCase{"1 touch-begin 4 2 3\n2 touch-begin 4 2 3", 2,
                  "finger 4 is already down (since line 1)"},
    MalformedCase{"1 move 1 1\n2 mo\x01ve 1 1", 2, "unknown command 'mo?ve'"},
    MalformedCase{"1 click", 1, "'click' takes a name"},
    MalformedCase{"1 click  \t # Rocket", 1, "'click' takes a name"},
    MalformedCase{"1 select\r\n", 1, "'select' takes a name"},
    MalformedCase{"4 click Rocket\n3 select 2", 2, "frame 3 is earlier than frame 4"}));
// clang-format on

class ReplayFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("orbiclast-replay-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path dir;
};

TEST_F(ReplayFiles, LoadsAFile) {
    const ReplayScriptResult result = ReplayScript::load(write("ok.replay", kGoodScript));
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.script->events().size(), 13u);
}

TEST_F(ReplayFiles, ErrorsNameTheFileThatWasRead) {
    const std::string path = write("bad.replay", "1 move 1 1\n2 jump\n");
    const ReplayScriptResult result = ReplayScript::load(path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error.rfind(path + ":2: ", 0), 0u) << result.error;
}

TEST_F(ReplayFiles, MissingFileOrFolderIsAClearError) {
    const std::string missing = (dir / "nope.replay").string();
    ReplayScriptResult result = ReplayScript::load(missing);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error, missing + ": cannot read replay script: no such file");

    result = ReplayScript::load(dir.string());
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find("not a regular file"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace orbiclast
