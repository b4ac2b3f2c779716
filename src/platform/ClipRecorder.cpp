#include "platform/ClipRecorder.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/Assert.h"
#include "platform/Files.h"

namespace orbiclast {

ClipRing::ClipRing(int capacity, int width, int height)
    : capacity_(capacity), width_(width), height_(height) {
    ORB_ASSERT(capacity > 0 && width > 0 && height > 0, "a clip ring needs room for a frame");
    // Reserved, not filled: the pages are touched as the first frames arrive instead of all at
    // once when the window opens. Filling within the reservation never moves the frames.
    pixels_.reserve(frameBytes() * static_cast<size_t>(capacity));
}

uint8_t* ClipRing::nextSlot() {
    const int slot = (first_ + size_) % capacity_;
    const size_t end = frameBytes() * static_cast<size_t>(slot + 1);
    if (pixels_.size() < end) pixels_.resize(end);
    return pixels_.data() + frameBytes() * static_cast<size_t>(slot);
}

void ClipRing::commit() {
    if (size_ < capacity_) {
        ++size_;
    } else {
        first_ = (first_ + 1) % capacity_;
    }
}

void ClipRing::push(const uint8_t* rgba) {
    std::memcpy(nextSlot(), rgba, frameBytes());
    commit();
}

const uint8_t* ClipRing::frame(int i) const {
    ORB_ASSERT(i >= 0 && i < size_, "no such clip frame");
    return pixels_.data() + frameBytes() * static_cast<size_t>((first_ + i) % capacity_);
}

namespace {

struct Recorder {
    ClipRecorder::Grabber grabber;
    ClipRing ring{1, 2, 2};
    double due = -1.0;  // when the next frame is recorded; < 0 at once
    bool paused = false;
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

}  // namespace

void ClipRecorder::setGrabber(Grabber grabber) {
    recorder().grabber = std::move(grabber);
}

bool ClipRecorder::hasGrabber() {
    return static_cast<bool>(recorder().grabber);
}

ClipRecorder::Size ClipRecorder::sizeFor(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return {2, 2};
    const long longer = std::max(screenWidth, screenHeight);
    const int shorter = static_cast<int>(kWidth * std::min(screenWidth, screenHeight) / longer);
    const int s = std::max(shorter & ~1, 2);
    return screenWidth >= screenHeight ? Size{kWidth, s} : Size{s, kWidth};
}

void ClipRecorder::frameDrawn(double seconds, int screenWidth, int screenHeight) {
    Recorder& r = recorder();
    if (!r.grabber || r.paused) return;
    const Size size = sizeFor(screenWidth, screenHeight);
    if (r.ring.width() != size.width || r.ring.height() != size.height) {
        // A new window shape starts a new clip: the ring's memory is fixed per shape.
        r.ring = ClipRing(kCapacity, size.width, size.height);
        r.due = -1.0;
    }
    // Frames are due on a fixed beat, so 60 Hz drawing gives every fourth frame; after a
    // stall, or a clock that went back (a restarted game clock), the beat starts anew.
    constexpr double kPeriod = 1.0 / kFramesPerSecond;
    if (r.due >= 0.0 && seconds + 1e-6 < r.due && r.due - seconds <= kPeriod) return;
    if (r.grabber(r.ring.nextSlot(), r.ring.width(), r.ring.height())) r.ring.commit();
    const bool onBeat = r.due >= 0.0 && seconds + 1e-6 >= r.due && seconds < r.due + kPeriod;
    r.due = onBeat ? r.due + kPeriod : seconds + kPeriod;
}

const ClipRing& ClipRecorder::ring() {
    return recorder().ring;
}

void ClipRecorder::setPaused(bool paused) {
    recorder().paused = paused;
}

bool ClipRecorder::paused() {
    return recorder().paused;
}

void ClipRecorder::reset() {
    recorder() = Recorder{};
}

bool encodeWebpClip(const ClipRing& ring, float quality, ClipProgress* progress, std::string& bytes,
                    std::string& error) {
    const int n = ring.size();
    if (n == 0) {
        error = "No clip has been recorded yet";
        return false;
    }
    if (progress) {
        progress->framesTotal = n;
        progress->framesDone = 0;
    }
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)) {
        error = "The WebP encoder does not match its headers";
        return false;
    }
    config.quality = std::clamp(quality, 0.0f, 100.0f);
    config.method = 2;  // a quick encode: the player waits for it
    options.anim_params.loop_count = 0;
    std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
        WebPAnimEncoderNew(ring.width(), ring.height(), &options), WebPAnimEncoderDelete);
    if (!encoder) {
        error = "The WebP encoder could not start";
        return false;
    }
    const int frameMs = 1000 / ClipRecorder::kFramesPerSecond;
    for (int i = 0; i < n; ++i) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.width = ring.width();
        picture.height = ring.height();
        picture.use_argb = 1;
        bool ok = WebPPictureImportRGBA(&picture, ring.frame(i), ring.width() * 4) != 0;
        ok = ok && WebPAnimEncoderAdd(encoder.get(), &picture, i * frameMs, &config) != 0;
        WebPPictureFree(&picture);
        if (!ok) {
            error = std::string("A clip frame could not be encoded: ") +
                    WebPAnimEncoderGetError(encoder.get());
            return false;
        }
        if (progress) progress->framesDone = i + 1;
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, n * frameMs, nullptr) ||
        !WebPAnimEncoderAssemble(encoder.get(), &data)) {
        WebPDataClear(&data);
        error = "The clip could not be assembled";
        return false;
    }
    bytes.assign(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    return true;
}

bool writeWebpClip(const ClipRing& ring, const std::string& path, float quality,
                   ClipProgress* progress, std::string& error) {
    std::string bytes;
    if (!encodeWebpClip(ring, quality, progress, bytes, error)) return false;
    std::string why;
    if (!Files::writeAtomically(path, bytes, &why)) {
        error = "The clip could not be written: " + why;
        return false;
    }
    return true;
}

WebpClipInfo readWebpClip(const std::string& path) {
    WebpClipInfo info;
    const FileRead file = Files::read(path);
    if (!file.ok) return info;
    WebPData data;
    data.bytes = reinterpret_cast<const uint8_t*>(file.content.data());
    data.size = file.content.size();
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return info;
    std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(
        WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
    WebPAnimInfo anim;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &anim)) return info;
    info.width = static_cast<int>(anim.canvas_width);
    info.height = static_cast<int>(anim.canvas_height);
    while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
        uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp)) return info;
        ++info.frames;
        info.durationMs = timestamp;
    }
    info.ok = info.frames == static_cast<int>(anim.frame_count);
    return info;
}

}  // namespace orbiclast
