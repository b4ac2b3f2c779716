#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbiclast {

// The last few seconds of play as small RGBA frames (top row first). Its storage is sized once
// for `capacity` frames of `width` x `height`; a new frame over a full ring replaces the oldest.
class ClipRing {
public:
    ClipRing(int capacity, int width, int height);

    int capacity() const { return capacity_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int size() const { return size_; }
    // The memory the ring holds once full; it never holds more.
    size_t bytes() const { return frameBytes() * static_cast<size_t>(capacity_); }
    // The slot the next frame goes into; `commit` makes it the newest frame.
    uint8_t* nextSlot();
    void commit();
    void push(const uint8_t* rgba);
    // Frame `i`, 0 the oldest.
    const uint8_t* frame(int i) const;
    void clear() { size_ = 0; }

private:
    size_t frameBytes() const { return static_cast<size_t>(width_) * height_ * 4; }
    int capacity_, width_, height_;
    int first_ = 0;
    int size_ = 0;
    std::vector<uint8_t> pixels_;
};

// Records the drawn screen into a ClipRing, about 15 frames a second for the last 6 seconds,
// 480 px on its longer side. The window backend installs a grabber that scales the frame on the GPU
// and fills a slot; without one (headless runs) nothing is recorded.
class ClipRecorder {
public:
    static constexpr int kFramesPerSecond = 15;
    static constexpr int kSeconds = 6;
    static constexpr int kCapacity = kFramesPerSecond * kSeconds;
    static constexpr int kWidth = 480;

    // Fills `rgba` (width x height, top row first) with a recent frame; false when it has none
    // yet (a read still in flight).
    using Grabber = std::function<bool(uint8_t* rgba, int width, int height)>;
    static void setGrabber(Grabber grabber);
    static bool hasGrabber();

    // The ring's frame size for a screen: its shape with the longer side 480 px, even sides.
    struct Size {
        int width, height;
    };
    static Size sizeFor(int screenWidth, int screenHeight);
    // Called once a drawn frame is complete; records when 1/15 s has passed since the last.
    static void frameDrawn(double seconds, int screenWidth, int screenHeight);
    static const ClipRing& ring();
    // While paused (a clip being written from the ring) nothing is recorded.
    static void setPaused(bool paused);
    static bool paused();
    static void reset();
};

// Progress of an encode, shared with the thread doing it.
struct ClipProgress {
    std::atomic<int> framesDone{0};
    std::atomic<int> framesTotal{0};
};

// Encodes the ring's frames as an animated WebP (lossy, `quality` 0..100) into `bytes`; false
// with `error` set when it cannot. Safe to run off the main thread on a ring no one else
// touches.
bool encodeWebpClip(const ClipRing& ring, float quality, ClipProgress* progress, std::string& bytes,
                    std::string& error);
// The same written to `path` with Files::writeAtomically (an existing file is replaced).
bool writeWebpClip(const ClipRing& ring, const std::string& path, float quality,
                   ClipProgress* progress, std::string& error);

// What a WebP file holds, read back with the animation decoder.
struct WebpClipInfo {
    bool ok = false;
    int width = 0;
    int height = 0;
    int frames = 0;      // counted by decoding every frame
    int durationMs = 0;  // the last frame's end
};
WebpClipInfo readWebpClip(const std::string& path);

}  // namespace orbiclast
