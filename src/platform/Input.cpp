#include "platform/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/Log.h"

namespace orbiclast {
namespace {

constexpr std::string_view kFire1 = "Fire1";
constexpr std::string_view kScrollWheel = "Mouse ScrollWheel";

constexpr std::array<const char*, static_cast<size_t>(Key::Count)> kKeyNames = {
    "Unknown", "0",     "1",   "2",         "3",    "4",     "5",   "6",    "7",    "8",
    "9",       "A",     "B",   "C",         "D",    "E",     "F",   "G",    "H",    "I",
    "J",       "K",     "L",   "M",         "N",    "O",     "P",   "Q",    "R",    "S",
    "T",       "U",     "V",   "W",         "X",    "Y",     "Z",   "F1",   "F2",   "F3",
    "F4",      "F5",    "F6",  "F7",        "F8",   "F9",    "F10", "F11",  "F12",  "Escape",
    "Space",   "Enter", "Tab", "Backspace", "Left", "Right", "Up",  "Down", "Ctrl", "Shift"};

static_assert(kKeyNames.back() != nullptr, "every Key needs a name");

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

InputState& defaultState() {
    static InputState state;
    return state;
}

InputState* currentState = nullptr;

}  // namespace

const char* keyName(Key key) {
    const auto index = static_cast<size_t>(key);
    return index < kKeyNames.size() ? kKeyNames[index] : kKeyNames[0];
}

Key keyFromName(std::string_view name) {
    for (size_t i = 1; i < kKeyNames.size(); ++i) {
        if (equalsIgnoringCase(name, kKeyNames[i])) return static_cast<Key>(i);
    }
    for (std::string_view side : {"left ", "right "}) {
        if (name.size() > side.size() && equalsIgnoringCase(name.substr(0, side.size()), side)) {
            const std::string_view rest = name.substr(side.size());
            if (equalsIgnoringCase(rest, "ctrl")) return Key::Ctrl;
            if (equalsIgnoringCase(rest, "shift")) return Key::Shift;
        }
    }
    return Key::Unknown;
}

void InputState::beginFrame() {
    for (Button& button : mouse_) {
        button.down = button.up = false;
        if (!button.held) button.claimed = false;
    }
    for (Button& key : keys_) key.down = key.up = false;
    scroll_ = 0.0f;
    scrollClaimed_ = false;
    std::erase_if(fingers_, [](const Finger& finger) { return !finger.active(); });
    for (Finger& finger : fingers_) {
        finger.touch.phase = TouchPhase::Stationary;
        finger.touch.deltaPosition = glm::vec2(0.0f);
        finger.beganThisFrame = false;
    }
}

void InputState::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
}

glm::vec2 InputState::toBottomLeft(float x, float y) const {
    return {x, static_cast<float>(height_) - y};
}

void InputState::movePointer(float x, float y) {
    if (std::isfinite(x) && std::isfinite(y)) pointer_ = toBottomLeft(x, y);
}

void InputState::mouseButtonDown(int button, float x, float y) {
    movePointer(x, y);
    if (button < 0 || button >= kMouseButtonCount) return;
    Button& b = mouse_[static_cast<size_t>(button)];
    if (b.held) return;
    b.held = b.down = true;
}

void InputState::mouseButtonUp(int button, float x, float y) {
    movePointer(x, y);
    if (button < 0 || button >= kMouseButtonCount) return;
    Button& b = mouse_[static_cast<size_t>(button)];
    if (!b.held) return;
    b.held = false;
    b.up = true;
}

void InputState::mouseMove(float x, float y) {
    movePointer(x, y);
}

void InputState::scroll(float amount) {
    if (std::isfinite(amount)) scroll_ += amount;
}

void InputState::keyDown(Key key) {
    if (key == Key::Unknown || key >= Key::Count) return;
    Button& k = keys_[static_cast<size_t>(key)];
    if (k.held) return;
    k.held = k.down = true;
}

void InputState::keyUp(Key key) {
    if (key == Key::Unknown || key >= Key::Count) return;
    Button& k = keys_[static_cast<size_t>(key)];
    if (!k.held) return;
    k.held = false;
    k.up = true;
}

InputState::Finger* InputState::activeFinger(std::int64_t fingerId) {
    for (Finger& finger : fingers_) {
        if (finger.active() && finger.touch.fingerId == fingerId) return &finger;
    }
    return nullptr;
}

void InputState::touchBegin(std::int64_t fingerId, float x, float y) {
    if (Finger* existing = activeFinger(fingerId)) {
        moveFinger(*existing, x, y);
        return;
    }
    Finger finger;
    finger.touch.fingerId = fingerId;
    finger.touch.phase = TouchPhase::Began;
    if (std::isfinite(x) && std::isfinite(y)) finger.touch.position = toBottomLeft(x, y);
    finger.primary = std::none_of(fingers_.begin(), fingers_.end(),
                                  [](const Finger& other) { return other.active(); });
    finger.beganThisFrame = true;
    if (finger.primary) movePointer(x, y);
    fingers_.push_back(finger);
}

void InputState::moveFinger(Finger& finger, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const glm::vec2 position = toBottomLeft(x, y);
    if (position == finger.touch.position) return;
    finger.touch.deltaPosition += position - finger.touch.position;
    finger.touch.position = position;
    if (finger.touch.phase != TouchPhase::Began) finger.touch.phase = TouchPhase::Moved;
    if (finger.primary) pointer_ = position;
}

void InputState::touchMove(std::int64_t fingerId, float x, float y) {
    if (Finger* finger = activeFinger(fingerId)) moveFinger(*finger, x, y);
}

void InputState::touchEnd(std::int64_t fingerId, float x, float y) {
    if (Finger* finger = activeFinger(fingerId)) {
        moveFinger(*finger, x, y);
        finger->touch.phase = TouchPhase::Ended;
    }
}

void InputState::touchCancel(std::int64_t fingerId) {
    if (Finger* finger = activeFinger(fingerId)) finger->touch.phase = TouchPhase::Canceled;
}

void InputState::releaseAll() {
    for (Button& button : mouse_) {
        if (button.held) {
            button.held = false;
            button.up = true;
        }
    }
    for (Button& key : keys_) {
        if (key.held) {
            key.held = false;
            key.up = true;
        }
    }
    for (Finger& finger : fingers_) {
        if (finger.active()) finger.touch.phase = TouchPhase::Canceled;
    }
}

InputState::Fire1 InputState::fire1(bool includeClaimed) const {
    Fire1 f;
    const Button& mouse = mouse_[0];
    if (includeClaimed || !mouse.claimed) {
        f.down = mouse.down;
        f.held = mouse.held;
        f.up = mouse.up;
    }
    // Several primary fingers can share a frame when one lifts and the next lands before the
    // frame ends; each contributes its own edge.
    for (const Finger& finger : fingers_) {
        if (!finger.primary || (finger.claimed && !includeClaimed)) continue;
        f.down = f.down || finger.beganThisFrame;
        f.held = f.held || finger.active();
        f.up = f.up || !finger.active();
    }
    return f;
}

PointerState InputState::pointer() const {
    const Fire1 f = fire1(true);
    PointerState p;
    p.down = f.down;
    p.held = f.held;
    p.up = f.up;
    p.position = pointer_;
    p.scroll = scroll_;
    p.claimed = mouse_[0].claimed ||
                std::any_of(fingers_.begin(), fingers_.end(),
                            [](const Finger& finger) { return finger.primary && finger.claimed; });
    return p;
}

bool InputState::claimPointerForUi() {
    bool claimed = false;
    Button& mouse = mouse_[0];
    if (mouse.held || mouse.down) {
        mouse.claimed = true;
        claimed = true;
    }
    for (Finger& finger : fingers_) {
        if (finger.primary && (finger.active() || finger.beganThisFrame)) {
            finger.claimed = true;
            claimed = true;
        }
    }
    return claimed;
}

bool InputState::knownName(std::string_view name, std::string_view expected, const char* kind,
                           const char* reads) const {
    if (name == expected) return true;
    if (warnedNames_.find(name) == warnedNames_.end()) {
        warnedNames_.emplace(name);
        Log::warning(std::string("unknown input ") + kind + " \"" + std::string(name) + "\"; " +
                     reads);
    }
    return false;
}

bool InputState::getButtonDown(std::string_view name) const {
    return knownName(name, kFire1, "button", "it reads as not pressed") && !captured_ &&
           fire1(false).down;
}

bool InputState::getButton(std::string_view name) const {
    return knownName(name, kFire1, "button", "it reads as not pressed") && !captured_ &&
           fire1(false).held;
}

bool InputState::getButtonUp(std::string_view name) const {
    return knownName(name, kFire1, "button", "it reads as not pressed") && !captured_ &&
           fire1(false).up;
}

const InputState::Button* InputState::mouseButton(int button) const {
    if (captured_ || button < 0 || button >= kMouseButtonCount) return nullptr;
    const Button& b = mouse_[static_cast<size_t>(button)];
    return b.claimed ? nullptr : &b;
}

bool InputState::getMouseButtonDown(int button) const {
    const Button* b = mouseButton(button);
    return b && b->down;
}

bool InputState::getMouseButton(int button) const {
    const Button* b = mouseButton(button);
    return b && b->held;
}

bool InputState::getMouseButtonUp(int button) const {
    const Button* b = mouseButton(button);
    return b && b->up;
}

glm::vec3 InputState::mousePosition() const {
    return {pointer_.x, pointer_.y, 0.0f};
}

float InputState::getAxis(std::string_view name) const {
    return knownName(name, kScrollWheel, "axis", "it reads as 0") && !captured_ && !scrollClaimed_
               ? scroll_
               : 0.0f;
}

int InputState::touchCount() const {
    if (captured_) return 0;
    return static_cast<int>(std::count_if(fingers_.begin(), fingers_.end(),
                                          [](const Finger& finger) { return !finger.claimed; }));
}

Touch InputState::getTouch(int index) const {
    if (index < 0 || captured_) return Touch{};
    for (const Finger& finger : fingers_) {
        if (finger.claimed) continue;
        if (index-- == 0) return finger.touch;
    }
    return Touch{};
}

bool InputState::getKeyDown(Key key) const {
    return !captured_ && key < Key::Count && keys_[static_cast<size_t>(key)].down;
}

bool InputState::getKey(Key key) const {
    return !captured_ && key < Key::Count && keys_[static_cast<size_t>(key)].held;
}

bool InputState::getKeyUp(Key key) const {
    return !captured_ && key < Key::Count && keys_[static_cast<size_t>(key)].up;
}

void PressLedger::mouseButton(int button, bool down, const glm::vec2& position) {
    pointer_ = position;
    if (button < 0 || button >= 32) return;
    const std::uint32_t bit = 1u << button;
    mouse_ = down ? mouse_ | bit : mouse_ & ~bit;
}

void PressLedger::mouseMove(const glm::vec2& position) {
    pointer_ = position;
}

void PressLedger::touch(std::int64_t fingerId, bool down, const glm::vec2& position) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [fingerId](const auto& f) { return f.first == fingerId; });
    if (!down) {
        if (it != fingers_.end()) fingers_.erase(it);
    } else if (it != fingers_.end()) {
        it->second = position;
    } else {
        fingers_.emplace_back(fingerId, position);
    }
}

void PressLedger::clear() {
    mouse_ = 0;
    fingers_.clear();
}

std::vector<PressLedger::Ended> PressLedger::settle(std::uint32_t heldMouseButtons,
                                                    const std::vector<std::int64_t>& heldFingers) {
    std::vector<Ended> ended;
    for (int b = 0; b < 32; ++b) {
        const std::uint32_t bit = 1u << b;
        if ((mouse_ & bit) && !(heldMouseButtons & bit)) {
            ended.push_back(Ended{true, b, -1, pointer_});
            mouse_ &= ~bit;
        }
    }
    std::erase_if(fingers_, [&](const auto& f) {
        if (std::find(heldFingers.begin(), heldFingers.end(), f.first) != heldFingers.end()) {
            return false;
        }
        ended.push_back(Ended{false, -1, f.first, f.second});
        return true;
    });
    return ended;
}

void Input::setCurrent(InputState* state) {
    currentState = state;
}

InputState& Input::current() {
    return currentState ? *currentState : defaultState();
}

}  // namespace orbiclast
