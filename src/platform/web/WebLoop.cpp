/*
 * Gives Emscripten a heap-allocated Loop, which `tick` frees once the callback returns false.
 */
#include "platform/web/WebLoop.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace orbiclast {
namespace {

struct Loop {
    WebLoop::Frame frame;
    double last = -1.0;
};

void tick(void* data) {
    Loop& loop = *static_cast<Loop*>(data);
    const double now = emscripten_get_now();
    // `last` stays negative until the first tick. Afterwards milliseconds become seconds: 1000 to
    // 1016 gives 0.016.
    const double dt = loop.last < 0.0 ? 0.0 : (now - loop.last) / 1000.0;
    loop.last = now;
    if (!loop.frame(static_cast<float>(std::max(dt, 0.0)))) {
        emscripten_cancel_main_loop();
        delete &loop;
    }
}

}  // namespace

void WebLoop::start(Frame frame) {
    auto* loop = new Loop{std::move(frame)};
    // 0 frames per second: the browser's animation frames.
    emscripten_set_main_loop_arg(tick, loop, 0, EM_FALSE);
}

}  // namespace orbiclast
