#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/InputSink.h"

namespace orbiclast {

// The browser's window: a canvas that fills the page, drawn at the device's pixel ratio, with
// its WebGL 2 context (current on the main thread). It follows the page's resizes and
// orientation changes, keeps Screen's size up to date and turns the page's events into
// InputSink calls, the same calls the desktop window makes: positions are drawable pixels with
// the origin at the bottom left; a finger arrives only as touch events (the browser's mouse
// events made up from touches are refused), several fingers at once; key names are the
// desktop's ("escape", "a", "left ctrl"). Events are queued as the browser delivers them and
// handed to the sink by `pollEvents`, in the frame's input step.
class WebWindow {
public:
    // Null (logged with the reason) when the page has no element `canvasSelector` or the
    // browser gives no WebGL 2 context.
    static std::unique_ptr<WebWindow> open(const std::string& canvasSelector = "#canvas");
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // Hands every queued event to `sink` (may be null to drop input); a changed size first.
    void pollEvents(InputSink* sink);
    glm::ivec2 drawableSize() const;
    // The page is hidden (another tab, a locked phone): its frames and sounds should pause.
    bool hidden() const;

    // Browser events turned into input, kept for `pollEvents`.
    using Event = std::function<void(InputSink&)>;
    void queue(Event event);
    void resized();
    void setHidden(bool hidden);
    const std::string& selector() const { return selector_; }
    // CSS pixels of the page (origin top left) to drawable pixels (origin bottom left).
    glm::vec2 toDrawablePixels(double cssX, double cssY) const;

private:
    WebWindow() = default;
    std::string selector_;
    int context_ = 0;
    glm::ivec2 size_{0, 0};
    double pixelRatio_ = 1.0;
    bool sizeChanged_ = true;
    bool hidden_ = false;
    std::vector<Event> events_;
};

// Key names of the desktop window for a browser KeyboardEvent's `key` and `location` (1 left,
// 2 right); empty for keys the game has no name for.
std::string desktopKeyName(const std::string& key, int location);

}  // namespace orbiclast
