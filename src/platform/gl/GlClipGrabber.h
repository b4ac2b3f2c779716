#pragma once

#include <cstdint>
#include <memory>

namespace orbiclast {

// Scales the back buffer down on the GPU (a blit into a small framebuffer) and reads it back
// through two pixel-buffer objects, so a frame's read is picked up one grab later instead of
// stalling the pipeline. Needs a current GL context for its whole life.
class GlClipGrabber {
public:
    GlClipGrabber();
    ~GlClipGrabber();
    GlClipGrabber(const GlClipGrabber&) = delete;
    GlClipGrabber& operator=(const GlClipGrabber&) = delete;

    // Starts the read of the current back buffer at `width` x `height` and copies the previous
    // read into `rgba` (top row first); false while there is no previous read of that size.
    bool grab(uint8_t* rgba, int width, int height, int screenWidth, int screenHeight);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbiclast
