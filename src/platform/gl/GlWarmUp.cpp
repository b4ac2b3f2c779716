#include "platform/gl/GlWarmUp.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace orbiclast::gl {
namespace {

GLint integer(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

bool isPot(GLint n) {
    return n > 0 && std::has_single_bit(static_cast<unsigned>(n));
}

// The bound 2D texture's kind, on the active unit.
WarmDraw::Sampler boundSampler(int unit) {
    WarmDraw::Sampler s;
    s.unit = unit;
    s.bound = integer(GL_TEXTURE_BINDING_2D) != 0;
    if (!s.bound) return s;
    GLint format = 0, width = 0, height = 0, nextWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &nextWidth);
    s.alphaOnly = format == GL_R8;
    s.potWidth = isPot(width);
    s.potHeight = isPot(height);
    s.mipmaps = nextWidth > 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &s.wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &s.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &s.magFilter);
    return s;
}

GLint attachment(GLenum point, GLenum what) {
    GLint v = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, what, &v);
    return v;
}

// Stand-in objects of one replay, deleted at its end.
struct StandIns {
    std::vector<GLuint> textures, buffers, arrays, framebuffers, renderbuffers;
    ~StandIns() {
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        glDeleteVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
        glDeleteFramebuffers(static_cast<GLsizei>(framebuffers.size()), framebuffers.data());
        glDeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
    }
};

void texture(const WarmDraw::Sampler& s, StandIns& made) {
    GLuint t = 0;
    glGenTextures(1, &t);
    made.textures.push_back(t);
    glBindTexture(GL_TEXTURE_2D, t);
    const GLint internal = s.alphaOnly ? GL_R8 : GL_RGBA8;
    const GLenum format = s.alphaOnly ? GL_RED : GL_RGBA;
    static const uint8_t kZeros[4 * 4 * 4] = {};
    // 4 is a power of two, 3 is not; levels down to 1x1 when the original has levels.
    GLint w = s.potWidth ? 4 : 3, h = s.potHeight ? 4 : 3;
    for (GLint level = 0;; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, internal, w, h, 0, format, GL_UNSIGNED_BYTE, kZeros);
        if (!s.mipmaps || (w == 1 && h == 1)) break;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s.wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s.wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.magFilter);
}

bool target(const WarmDraw& d, StandIns& made) {
    if (d.toScreen) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }
    GLuint fbo = 0, color = 0;
    glGenFramebuffers(1, &fbo);
    made.framebuffers.push_back(fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &color);
    made.textures.push_back(color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, d.colorAlphaOnly ? GL_R8 : GL_RGBA8, 4, 4, 0,
                 d.colorAlphaOnly ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (d.depthBits > 0) {
        GLuint depth = 0;
        glGenRenderbuffers(1, &depth);
        made.renderbuffers.push_back(depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        const bool stencil = d.stencilBits > 0;
        glRenderbufferStorage(
            GL_RENDERBUFFER,
            stencil ? GL_DEPTH24_STENCIL8
                    : (d.depthBits > 24
                           ? GL_DEPTH_COMPONENT32F
                           : (d.depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16)),
            4, 4);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depth);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void vertexArray(const WarmDraw& d, StandIns& made) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    made.arrays.push_back(vao);
    glBindVertexArray(vao);
    // Room for three vertices (or instances) at every recorded offset and stride.
    static const std::vector<uint8_t> kZeros(4096, 0);
    int lastBuffer = -1;
    for (const WarmDraw::Attribute& a : d.attributes) {
        if (a.buffer != lastBuffer) {
            GLuint b = 0;
            glGenBuffers(1, &b);
            made.buffers.push_back(b);
            glBindBuffer(GL_ARRAY_BUFFER, b);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kZeros.size()), kZeros.data(),
                         GL_STATIC_DRAW);
            lastBuffer = a.buffer;
        }
        glEnableVertexAttribArray(a.index);
        glVertexAttribPointer(a.index, a.size, static_cast<GLenum>(a.type),
                              a.normalized ? GL_TRUE : GL_FALSE, a.stride,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(a.offset)));
        glVertexAttribDivisor(a.index, static_cast<GLuint>(a.divisor));
    }
    if (d.kind != WarmDraw::kArrays) {
        GLuint indices = 0;
        glGenBuffers(1, &indices);
        made.buffers.push_back(indices);
        const uint32_t tri[3] = {0, 1, 2};
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    }
}

void enable(GLenum cap, bool on) {
    if (on) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

}  // namespace

WarmDraw WarmDraw::capture(const Program& program, Kind kind) {
    WarmDraw d;
    d.program = program.source;
    d.instanced = program.instanced;
    d.keywords = program.keywords;
    d.kind = kind;
    d.blend = glIsEnabled(GL_BLEND);
    d.blendSrcRgb = integer(GL_BLEND_SRC_RGB);
    d.blendDstRgb = integer(GL_BLEND_DST_RGB);
    d.blendSrcAlpha = integer(GL_BLEND_SRC_ALPHA);
    d.blendDstAlpha = integer(GL_BLEND_DST_ALPHA);
    d.depthTest = glIsEnabled(GL_DEPTH_TEST);
    d.depthFunc = integer(GL_DEPTH_FUNC);
    d.depthWrite = integer(GL_DEPTH_WRITEMASK) != 0;
    d.cull = glIsEnabled(GL_CULL_FACE);
    d.cullMode = integer(GL_CULL_FACE_MODE);
    d.scissor = glIsEnabled(GL_SCISSOR_TEST);

    const GLint active = integer(GL_ACTIVE_TEXTURE);
    for (const Program::Uniform& u : program.uniforms) {
        if (u.type != GL_SAMPLER_2D || u.unit < 0) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
        d.samplers.push_back(boundSampler(u.unit));
    }
    glActiveTexture(static_cast<GLenum>(active));

    std::vector<GLint> buffers;
    for (GLuint i = 0; i < static_cast<GLuint>(kInstanceModel + 4); ++i) {
        GLint enabled = 0;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (!enabled) continue;
        Attribute a;
        a.index = i;
        GLint buffer = 0, normalized = 0;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &a.divisor);
        void* offset = nullptr;
        glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        a.normalized = normalized != 0;
        a.offset = static_cast<GLint>(reinterpret_cast<uintptr_t>(offset));
        auto at = std::find(buffers.begin(), buffers.end(), buffer);
        a.buffer = static_cast<int>(at - buffers.begin());
        if (at == buffers.end()) buffers.push_back(buffer);
        d.attributes.push_back(a);
    }
    // Attributes of one buffer next to each other, as replays make one buffer per run.
    std::stable_sort(d.attributes.begin(), d.attributes.end(),
                     [](const Attribute& a, const Attribute& b) { return a.buffer < b.buffer; });

    d.toScreen = integer(GL_DRAW_FRAMEBUFFER_BINDING) == 0;
    if (!d.toScreen) {
        d.colorAlphaOnly =
            attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 0;
        if (attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE) {
            d.depthBits = attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
        }
        if (attachment(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE) {
            d.stencilBits =
                attachment(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
        }
    }
    return d;
}

std::string WarmDraw::line() const {
    std::ostringstream out;
    out << program << ' ' << instanced << ' ' << keywords.size();
    for (const std::string& k : keywords) out << ' ' << k;
    out << ' ' << kind << ' ' << blend << ' ' << blendSrcRgb << ' ' << blendDstRgb << ' '
        << blendSrcAlpha << ' ' << blendDstAlpha << ' ' << depthTest << ' ' << depthFunc << ' '
        << depthWrite << ' ' << cull << ' ' << cullMode << ' ' << scissor << ' ' << samplers.size();
    for (const Sampler& s : samplers) {
        out << ' ' << s.unit << ' ' << s.bound << ' ' << s.alphaOnly << ' ' << s.potWidth << ' '
            << s.potHeight << ' ' << s.mipmaps << ' ' << s.wrapS << ' ' << s.wrapT << ' '
            << s.minFilter << ' ' << s.magFilter;
    }
    out << ' ' << attributes.size();
    for (const Attribute& a : attributes) {
        out << ' ' << a.index << ' ' << a.buffer << ' ' << a.size << ' ' << a.type << ' '
            << a.normalized << ' ' << a.stride << ' ' << a.offset << ' ' << a.divisor;
    }
    out << ' ' << toScreen << ' ' << colorAlphaOnly << ' ' << depthBits << ' ' << stencilBits;
    return out.str();
}

std::optional<WarmDraw> WarmDraw::parse(const std::string& line) {
    std::istringstream in(line);
    WarmDraw d;
    size_t count = 0;
    in >> d.program >> d.instanced >> count;
    if (!in || count > 32 || d.program.find('/') != std::string::npos) return std::nullopt;
    d.keywords.resize(count);
    for (std::string& k : d.keywords) in >> k;
    in >> d.kind >> d.blend >> d.blendSrcRgb >> d.blendDstRgb >> d.blendSrcAlpha >>
        d.blendDstAlpha >> d.depthTest >> d.depthFunc >> d.depthWrite >> d.cull >> d.cullMode >>
        d.scissor >> count;
    if (!in || count > 32 || d.kind < kArrays || d.kind > kInstanced) return std::nullopt;
    d.samplers.resize(count);
    for (Sampler& s : d.samplers) {
        in >> s.unit >> s.bound >> s.alphaOnly >> s.potWidth >> s.potHeight >> s.mipmaps >>
            s.wrapS >> s.wrapT >> s.minFilter >> s.magFilter;
        if (s.unit < 0 || s.unit > 31) return std::nullopt;
    }
    in >> count;
    if (!in || count > 16) return std::nullopt;
    d.attributes.resize(count);
    for (Attribute& a : d.attributes) {
        in >> a.index >> a.buffer >> a.size >> a.type >> a.normalized >> a.stride >> a.offset >>
            a.divisor;
        if (a.index >= 16 || a.size < 1 || a.size > 4 || a.stride < 0 || a.stride > 256 ||
            a.offset < 0 || a.offset > 1024) {
            return std::nullopt;
        }
    }
    in >> d.toScreen >> d.colorAlphaOnly >> d.depthBits >> d.stencilBits;
    std::string rest;
    if (!in || (in >> rest)) return std::nullopt;
    return d;
}

void warmDraws(const std::vector<WarmDraw>& draws, ProgramCache& programs,
               const std::atomic<bool>& stop) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (const WarmDraw& d : draws) {
        if (stop.load(std::memory_order_relaxed)) break;
        // A list from an older installation may name a program this one has not: not a fault.
        if (!std::filesystem::is_regular_file(programs.directory() + "/" + d.program + ".glsl")) {
            continue;
        }
        Program* p = programs.get(d.program, d.instanced, d.keywords);
        if (!p) continue;
        StandIns made;
        if (!target(d, made)) continue;
        glUseProgram(p->id);
        enable(GL_BLEND, d.blend);
        glBlendFuncSeparate(static_cast<GLenum>(d.blendSrcRgb), static_cast<GLenum>(d.blendDstRgb),
                            static_cast<GLenum>(d.blendSrcAlpha),
                            static_cast<GLenum>(d.blendDstAlpha));
        enable(GL_DEPTH_TEST, d.depthTest);
        glDepthFunc(static_cast<GLenum>(d.depthFunc));
        glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
        enable(GL_CULL_FACE, d.cull);
        glCullFace(static_cast<GLenum>(d.cullMode));
        enable(GL_SCISSOR_TEST, d.scissor);
        glScissor(0, 0, 1, 1);
        glViewport(0, 0, 4, 4);
        for (const WarmDraw::Sampler& s : d.samplers) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s.unit));
            if (s.bound) {
                texture(s, made);
            } else {
                glBindTexture(GL_TEXTURE_2D, 0);
            }
        }
        vertexArray(d, made);
        if (d.kind == WarmDraw::kArrays) {
            glDrawArrays(GL_TRIANGLES, 0, 3);
        } else if (d.kind == WarmDraw::kElements) {
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
        } else {
            glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 1);
        }
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (const WarmDraw::Sampler& s : d.samplers) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s.unit));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glFinish();
}

}  // namespace orbiclast::gl
