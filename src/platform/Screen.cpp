#include "platform/Screen.h"

#include <algorithm>

namespace orbiclast {
namespace {
struct State {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpiScale = 1.0f;
    bool fullscreen = false;
    std::function<void(bool)> applyFullscreen;
    std::function<bool()> queryFullscreen;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

int Screen::width() {
    return state().width;
}
int Screen::height() {
    return state().height;
}

void Screen::setSize(int width, int height) {
    state().width = std::max(1, width);
    state().height = std::max(1, height);
}

float Screen::dpiScale() {
    return state().dpiScale;
}
void Screen::setDpiScale(float scale) {
    state().dpiScale = scale > 0.0f ? scale : 1.0f;
}

bool Screen::fullscreen() {
    return state().queryFullscreen ? state().queryFullscreen() : state().fullscreen;
}

void Screen::setFullscreen(bool on) {
    state().fullscreen = on;
    if (state().applyFullscreen) state().applyFullscreen(on);
}

void Screen::setFullscreenHandlers(std::function<void(bool)> apply, std::function<bool()> query) {
    state().applyFullscreen = std::move(apply);
    state().queryFullscreen = std::move(query);
}

}  // namespace orbiclast
