/*
 * Binds a canvas element to a WebGL 2 context and turns the browser's HTML5 callbacks into
 * deferred input. The callbacks get the window back from their user data pointer, convert
 * positions with toDrawablePixels and store closures through queue; pollEvents later runs them
 * against the sink in arrival order. Size takes another path: resized measures the canvas, updates
 * Screen and raises sizeChanged_, which pollEvents reports ahead of the queued input. Because the
 * callbacks hold a raw pointer to the window, open registers them once the context exists and the
 * destructor removes them.
 */
#include "platform/web/WebWindow.h"

#include <emscripten/html5.h>

#include <cctype>
#include <cmath>

#include "platform/Log.h"
#include "platform/Screen.h"

namespace orbiclast {
namespace {

using TouchPhase = InputSink::TouchPhase;

WebWindow* self(void* data) {
    return static_cast<WebWindow*>(data);
}

// Serves down, move and up alike. The closures copy the button and position, because they run in
// pollEvents, after the browser's event struct has gone out of use.
EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    WebWindow* w = self(data);
    const glm::vec2 p =
        w->toDrawablePixels(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
    // The page's buttons are 0 left, 1 middle, 2 right; the desktop's 0 left, 1 right, 2 middle.
    const int button = e->button == 1 ? 2 : e->button == 2 ? 1 : e->button;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            w->queue([button, p](InputSink& s) { s.mouseButton(button, true, p); });
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            w->queue([button, p](InputSink& s) { s.mouseButton(button, false, p); });
            break;
        default:
            w->queue([p](InputSink& s) { s.mouseMove(p); });
            break;
    }
    return EM_TRUE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* data) {
    // One notch: about 100 pixels, 3 lines or one page, by the browser's unit.
    const double unit = e->deltaMode == DOM_DELTA_PIXEL  ? 100.0
                        : e->deltaMode == DOM_DELTA_LINE ? 3.0
                                                         : 1.0;
    // The page's deltaY grows downwards, so the sign is flipped: 100 pixels give -1 notch, -3
    // lines give +1. Fractions are kept, so a trackpad's 25 pixels give -0.25; a purely sideways
    // scroll gives 0 and queues nothing.
    const auto notches = static_cast<float>(-e->deltaY / unit);
    if (notches != 0.0f) self(data)->queue([notches](InputSink& s) { s.wheel(notches); });
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    WebWindow* w = self(data);
    const TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Began
                             : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Moved
                             : type == EMSCRIPTEN_EVENT_TOUCHEND  ? TouchPhase::Ended
                                                                  : TouchPhase::Canceled;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that merely rest on the screen. Without this test they would
        // get a second Began, or a false Ended, whenever another finger lands or lifts.
        if (!t.isChanged) continue;
        const auto finger = static_cast<int64_t>(t.identifier);
        const glm::vec2 p =
            w->toDrawablePixels(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        w->queue([finger, phase, p](InputSink& s) { s.touch(finger, phase, p); });
    }
    // Taken, so that the browser neither scrolls, zooms nor makes up mouse events.
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    const std::string name = desktopKeyName(e->key, static_cast<int>(e->location));
    if (name.empty() || e->metaKey || e->altKey) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // A held key queues one down event. Its repeats are dropped here but still claimed by the
    // return value below, so holding an arrow or space does not scroll the page.
    if (!(down && e->repeat)) {
        self(data)->queue([name, down](InputSink& s) { s.key(name, down); });
    }
    // The page's own shortcuts (reload, developer tools, full screen) stay the browser's.
    const bool browsers = name == "f5" || name == "f11" || name == "f12" || e->ctrlKey;
    return browsers ? EM_FALSE : EM_TRUE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* data) {
    self(data)->resized();
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* data) {
    self(data)->queue([](InputSink& s) { s.focusLost(); });
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    self(data)->setHidden(e->hidden != 0);
    return EM_FALSE;
}

}  // namespace

// Letters and digits are folded to lower case, so "A" typed with Shift and "a" name the same key.
// Other single characters except space have no name, and onKey leaves unnamed keys to the browser.
std::string desktopKeyName(const std::string& key, int location) {
    if (key.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(key[0]);
        if (std::isalnum(c)) return std::string(1, static_cast<char>(std::tolower(c)));
        if (c == ' ') return "space";
        return {};
    }
    // Any location but 2 counts as left, including 0, which browsers send for keys without a side.
    const std::string side = location == 2 ? "right " : "left ";
    if (key == "Control") return side + "ctrl";
    if (key == "Shift") return side + "shift";
    if (key == "ArrowLeft") return "left";
    if (key == "ArrowRight") return "right";
    if (key == "ArrowUp") return "up";
    if (key == "ArrowDown") return "down";
    for (const char* same : {"Escape", "Enter", "Tab", "Backspace"}) {
        if (key == same)
            return std::string(1, static_cast<char>(std::tolower(key[0]))) + (key.c_str() + 1);
    }
    // Takes "F1" to "f1" and "F12" to "f12". The digit test keeps out other short names starting
    // with F, and an empty key fails the 'F' comparison and ends up unnamed.
    if (key.size() <= 3 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1]))) {
        return "f" + key.substr(1);
    }
    return {};
}

std::unique_ptr<WebWindow> WebWindow::open(const std::string& canvasSelector) {
    std::unique_ptr<WebWindow> w(new WebWindow());
    w->selector_ = canvasSelector;
    const char* target = w->selector_.c_str();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(target, &attributes);
    if (context <= 0) {
        Log::error("this browser gives the page no WebGL 2 context (error " +
                   std::to_string(context) + "); the game needs WebGL 2");
        // The window is destroyed on this return with context_ still 0, so its destructor skips
        // destroying a context.
        return nullptr;
    }
    w->context_ = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);
    // Measured before any callback is registered, so that the first pointer event already converts
    // with a real size and pixel ratio.
    w->resized();

    void* data = w.get();
    emscripten_set_mousedown_callback(target, data, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(target, data, EM_TRUE, onMouse);
    // A button let go outside the canvas still ends its press.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_TRUE, onMouse);
    emscripten_set_wheel_callback(target, data, EM_TRUE, onWheel);
    emscripten_set_touchstart_callback(target, data, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(target, data, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(target, data, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(target, data, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_TRUE, onKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, onResize);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, onBlur);
    emscripten_set_visibilitychange_callback(data, EM_FALSE, onVisibility);
    EmscriptenVisibilityChangeEvent visibility;
    // Visibility events report changes alone, so a page opened in a background tab has to be asked
    // for its state. The field is set directly, as setHidden would also queue a focusLost.
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) {
        w->hidden_ = visibility.hidden != 0;
    }
    return w;
}

WebWindow::~WebWindow() {
    const char* target = selector_.c_str();
    // A null callback unregisters. Both targets are cleared of the whole list, which is simpler
    // than matching each event to its target; this must happen while the object is still alive, as
    // the callbacks' data points to it.
    for (const char* t : {target, EMSCRIPTEN_EVENT_TARGET_WINDOW}) {
        emscripten_set_mousedown_callback(t, nullptr, EM_TRUE, nullptr);
        emscripten_set_mousemove_callback(t, nullptr, EM_TRUE, nullptr);
        emscripten_set_mouseup_callback(t, nullptr, EM_TRUE, nullptr);
        emscripten_set_wheel_callback(t, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchstart_callback(t, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchmove_callback(t, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchend_callback(t, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchcancel_callback(t, nullptr, EM_TRUE, nullptr);
        emscripten_set_keydown_callback(t, nullptr, EM_TRUE, nullptr);
        emscripten_set_keyup_callback(t, nullptr, EM_TRUE, nullptr);
        emscripten_set_resize_callback(t, nullptr, EM_FALSE, nullptr);
        emscripten_set_blur_callback(t, nullptr, EM_FALSE, nullptr);
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebWindow::queue(Event event) {
    events_.push_back(std::move(event));
}

// Runs on resize events and again in each pollEvents. The canvas's CSS size times the pixel ratio
// is rounded to whole pixels: 411.4 CSS pixels at ratio 2.625 give 1080. A collapsed canvas still
// counts as 1 by 1, so later divisions by the size do not meet zero.
void WebWindow::resized() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size(selector_.c_str(), &cssWidth, &cssHeight);
    pixelRatio_ = std::max(1e-3, emscripten_get_device_pixel_ratio());
    const glm::ivec2 size(std::max(1, static_cast<int>(std::lround(cssWidth * pixelRatio_))),
                          std::max(1, static_cast<int>(std::lround(cssHeight * pixelRatio_))));
    // Setting a canvas's size clears it, even to the same value, so the per-frame call has to stop
    // here when nothing changed.
    if (size == size_) return;
    size_ = size;
    emscripten_set_canvas_element_size(selector_.c_str(), size.x, size.y);
    Screen::setSize(size.x, size.y);
    Screen::setDpiScale(static_cast<float>(pixelRatio_));
    sizeChanged_ = true;
}

void WebWindow::setHidden(bool hidden) {
    hidden_ = hidden;
    if (hidden) queue([](InputSink& s) { s.focusLost(); });
}

// Scales first, then flips y against the drawable height: with ratio 2 and height 1600, CSS (50,
// 100) becomes (100, 1400).
glm::vec2 WebWindow::toDrawablePixels(double cssX, double cssY) const {
    return {static_cast<float>(cssX * pixelRatio_),
            static_cast<float>(size_.y - cssY * pixelRatio_)};
}

void WebWindow::pollEvents(InputSink* sink) {
    // Orientation changes and zoom do not always send a resize; the size is checked each frame.
    resized();
    // The queue is swapped out before it is run, so an event queued by a handler waits for the
    // next poll and cannot disturb the loop below.
    std::vector<Event> events;
    events.swap(events_);
    // Without a sink the swapped-out events are dropped, but sizeChanged_ stays raised, so the
    // next sink still learns the size.
    if (!sink) return;
    if (sizeChanged_) {
        sink->screenSize(size_.x, size_.y);
        sizeChanged_ = false;
    }
    for (const Event& e : events) e(*sink);
}

glm::ivec2 WebWindow::drawableSize() const {
    return size_;
}

bool WebWindow::hidden() const {
    return hidden_;
}

}  // namespace orbiclast
