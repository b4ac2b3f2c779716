#include "platform/Screen.h"

#include <algorithm>

namespace orbiclast {
namespace {
struct State {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpiScale = 1.0f;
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

}  // namespace orbiclast
