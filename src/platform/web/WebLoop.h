#pragma once

#include <functional>

namespace orbiclast {

// The browser's frame loop: `frame` runs on each animation frame the browser gives the page
// (none while the page is hidden), with the real time since the previous one in seconds (0 for
// the first), until it returns false. `start` returns at once; the browser calls back, so
// whatever `frame` uses must outlive the call.
class WebLoop {
public:
    using Frame = std::function<bool(float dt)>;
    static void start(Frame frame);
};

}  // namespace orbiclast
