#pragma once

#include <cstdint>
#include <string>

namespace orbiclast::soak {

// A replay script of random play for `frames` frames at the default 1280 x 720 window: every
// tool picked by its key, taps and drags on and off the planet, the tool-bar and top buttons
// clicked where they sit, other keys, wheel scrolls, one- and two-finger touches, and pauses.
// Each gesture ends before the next begins, so the script is always valid. The same seed gives
// the same script with any compiler (the generator and its arithmetic are our own).
std::string randomScript(std::uint64_t seed, std::int64_t frames);

}  // namespace orbiclast::soak
