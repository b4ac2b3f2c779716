#pragma once

// Internal to the GL renderer: the draws a run's first frames made, kept for the next start.

#include <epoxy/gl.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gl/GlResources.h"

namespace orbiclast::gl {

// One draw as a driver that compiles a shader for each state it meets sees it (llvmpipe, which
// does so at the draw, after the program is linked): the program, the fixed-function state,
// the kind of texture on each sampler, the vertex layout and the target's formats. Two draws
// with the same description need the same compiled code; positions, sizes and contents do not
// matter.
struct WarmDraw {
    enum Kind : int { kArrays = 0, kElements = 1, kInstanced = 2 };
    struct Sampler {
        int unit = 0;
        bool bound = false;  // a texture is there
        bool alphaOnly = false;
        bool potWidth = true, potHeight = true;
        bool mipmaps = false;
        GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT;
        GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    };
    struct Attribute {
        GLuint index = 0;
        int buffer = 0;  // attributes with the same number come from one buffer
        GLint size = 4;
        GLint type = GL_FLOAT;
        bool normalized = false;
        GLint stride = 0;
        GLint offset = 0;
        GLint divisor = 0;
    };

    std::string program;
    bool instanced = false;
    std::vector<std::string> keywords;
    int kind = kArrays;
    bool blend = false;
    GLint blendSrcRgb = GL_ONE, blendDstRgb = GL_ZERO, blendSrcAlpha = GL_ONE,
          blendDstAlpha = GL_ZERO;
    bool depthTest = false;
    GLint depthFunc = GL_LESS;
    bool depthWrite = true;
    bool cull = false;
    GLint cullMode = GL_BACK;
    bool scissor = false;
    std::vector<Sampler> samplers;
    std::vector<Attribute> attributes;
    // The target: the window's framebuffer, or a framebuffer of the renderer's own.
    bool toScreen = true;
    bool colorAlphaOnly = false;
    GLint depthBits = 0, stencilBits = 0;

    // The draw about to be made with `program` current, read back from the context.
    static WarmDraw capture(const Program& program, Kind kind);
    // One line of text, and back (nullopt for a line this build cannot read).
    std::string line() const;
    static std::optional<WarmDraw> parse(const std::string& line);
};

// Makes one draw of each description with stand-ins (a degenerate triangle, tiny textures of
// the same kinds, a tiny target of the same formats), so that the driver compiles its code for
// each before the real draws need it. Stops early when `stop` turns true. Leaves the state the
// renderer expects to set itself: no program, vertex array, framebuffer or texture of its own
// bound, unit 0 active.
void warmDraws(const std::vector<WarmDraw>& draws, ProgramCache& programs,
               const std::atomic<bool>& stop);

}  // namespace orbiclast::gl
