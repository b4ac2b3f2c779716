#include "platform/gl/GlClipGrabber.h"

#include <epoxy/gl.h>

#include <cstring>

namespace orbiclast {

struct GlClipGrabber::Impl {
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint buffers[2] = {0, 0};
    int width = 0;
    int height = 0;
    int next = 0;          // the buffer the next read goes into
    bool pending = false;  // the other buffer holds a read of this size

    void resize(int w, int h) {
        if (w == width && h == height) return;
        width = w;
        height = h;
        pending = false;
        if (!framebuffer) {
            glGenFramebuffers(1, &framebuffer);
            glGenRenderbuffers(1, &colour);
            glGenBuffers(2, buffers);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (GLuint b : buffers) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(w) * h * 4, nullptr,
                         GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
};

GlClipGrabber::GlClipGrabber() : impl_(std::make_unique<Impl>()) {}

GlClipGrabber::~GlClipGrabber() {
    if (impl_->framebuffer) {
        glDeleteFramebuffers(1, &impl_->framebuffer);
        glDeleteRenderbuffers(1, &impl_->colour);
        glDeleteBuffers(2, impl_->buffers);
    }
}

bool GlClipGrabber::grab(uint8_t* rgba, int width, int height, int screenWidth, int screenHeight) {
    Impl& d = *impl_;
    if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0) return false;
    d.resize(width, height);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, screenWidth, screenHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, d.buffers[d.next]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    bool got = false;
    if (d.pending) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, d.buffers[d.next ^ 1]);
        const size_t row = static_cast<size_t>(width) * 4;
        const auto* mapped = static_cast<const uint8_t*>(glMapBufferRange(
            GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(row * height), GL_MAP_READ_BIT));
        if (mapped) {
            // GL rows run bottom up; the ring keeps the top row first. Alpha is opaque.
            for (int y = 0; y < height; ++y) {
                uint8_t* to = rgba + row * y;
                std::memcpy(to, mapped + row * (height - 1 - y), row);
                for (size_t i = 3; i < row; i += 4) to[i] = 255;
            }
            got = true;
        }
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    d.next ^= 1;
    d.pending = true;
    return got;
}

}  // namespace orbiclast
