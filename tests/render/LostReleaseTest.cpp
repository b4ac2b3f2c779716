#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/InputSink.h"
#include "platform/sdl/SdlWindow.h"
#include "support/Display.h"

namespace orbiclast {
namespace {

struct RecordingSink : InputSink {
    std::vector<std::string> log;
    void mouseButton(int button, bool down, const glm::vec2&) override {
        log.push_back("mouse " + std::to_string(button) + (down ? " down" : " up"));
    }
    void touch(int64_t finger, TouchPhase phase, const glm::vec2&) override {
        log.push_back("finger " + std::to_string(finger) +
                      (phase == TouchPhase::Canceled ? " cancel" : " other"));
    }
    void focusLost() override { log.push_back("focus lost"); }
};

// A press whose release the window never receives (here: an event that no device made, so the
// mouse is not down) is ended by the window itself after its events are read; a press the
// mouse still holds would go on.
TEST(LostRelease, APressTheMouseNoLongerHoldsIsReleasedAfterThePoll) {
    ORBICLAST_REQUIRE_VIDEO();
    WindowDef def;
    def.width = 320;
    def.height = 240;
    def.vsync = false;
    auto window = SdlWindow::open(def);
    ORBICLAST_REQUIRE_WINDOW(window);
    RecordingSink sink;
    window->pollEvents(&sink);
    sink.log.clear();
    ASSERT_EQ(SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK, 0u)
        << "the test needs the display's mouse to be up";

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.which = 0;
    e.button.x = 100;
    e.button.y = 100;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    window->pollEvents(&sink);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"mouse 0 down", "mouse 0 up"}));

    sink.log.clear();
    window->pollEvents(&sink);
    EXPECT_TRUE(sink.log.empty()) << "ended once";
}

}  // namespace
}  // namespace orbiclast
