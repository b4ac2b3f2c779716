/*
 * Fills a view's background before its scene is drawn: star sprites if they apply, else a kept
 * copy of the sky, else a plain clear with the sky shaded over it or left for later. clearTarget
 * makes that choice and returns true only when the sky still has to be drawn behind the scene.
 * copyKeptSky keeps one picture per camera in skies, and compares a key of the sky's inputs with
 * the previous one to decide whether to shade, store or copy. Full-view draws go through
 * drawViewportTriangle, which overwrites the shared scratch vertices.
 */
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "platform/Camera.h"
#include "platform/Light.h"
#include "platform/Shader.h"
#include "platform/gl/GlRendererImpl.h"

namespace orbiclast {

using namespace gl;

namespace {

// Stores the bit pattern, so keys compare exactly: a NaN equals itself and the key can still
// match, while 0.0 and -0.0 count as different.
void push(std::vector<uint64_t>& key, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    key.push_back(bits);
}
void push(std::vector<uint64_t>& key, const glm::vec4& v) {
    for (int i = 0; i < 4; ++i) push(key, v[i]);
}

// Everything the sky's pixels depend on: the camera's rotation and projection, the viewport's
// size and each input of the program (material, then globals, then the shader's defaults, as
// bindMaterial resolves them; textures by identity and version).
std::vector<uint64_t> skyKey(const Material& sky, const Program& p, const View& v) {
    std::vector<uint64_t> key;
    key.push_back(reinterpret_cast<uintptr_t>(&sky));
    key.push_back(p.id);
    glm::mat4 rotationOnly = v.view;
    // Dropping the translation lets a camera that moves without turning keep its key, and so its
    // picture.
    rotationOnly[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const glm::mat4 viewProj = v.proj * rotationOnly;
    for (int c = 0; c < 4; ++c) push(key, viewProj[c]);
    push(key, v.size.x);
    push(key, v.size.y);
    for (const auto& u : p.uniforms) {
        const std::string& name = u.name;
        if (u.type == GL_SAMPLER_2D) {
            const auto t =
                resolve(sky, [&](const MaterialProperties& m) { return m.findTexture(name); });
            key.push_back(reinterpret_cast<uintptr_t>(t.get()));
            // The version catches a texture whose contents changed in place, where the pointer
            // alone would still match. No texture gives 0, 0.
            key.push_back(t ? t->version() : 0);
        } else if (u.type == GL_INT || u.type == GL_BOOL) {
            const auto i =
                resolve(sky, [&](const MaterialProperties& m) { return m.findInt(name); });
            key.push_back(static_cast<uint64_t>(static_cast<int64_t>(i.value_or(0))));
        } else if (u.type == GL_FLOAT) {
            const auto f =
                resolve(sky, [&](const MaterialProperties& m) { return m.findFloat(name); });
            push(key, f.value_or(0.0f));
        } else {
            const auto vec =
                resolve(sky, [&](const MaterialProperties& m) { return m.findVector(name); });
            push(key, vec.value_or(glm::vec4(0.0f)));
        }
    }
    return key;
}

// Leaves key and camera alone; copyKeptSky clears the key itself when the entry passes to another
// camera. Zeroed names make a second call harmless.
void release(SkyPicture& pic) {
    if (pic.fbo) glDeleteFramebuffers(1, &pic.fbo);
    if (pic.color) glDeleteTextures(1, &pic.color);
    pic.fbo = pic.color = 0;
    pic.width = pic.height = 0;
    pic.valid = false;
}

// The picture's framebuffer at the viewport's size; false when it cannot be made.
bool fit(SkyPicture& pic, int width, int height) {
    // On this path the framebuffer binding stays as it was, while making a new picture changes it,
    // so the caller has to bind what it needs afterwards.
    if (pic.fbo && pic.width == width && pic.height == height) return true;
    release(pic);
    glGenTextures(1, &pic.color);
    glBindTexture(GL_TEXTURE_2D, pic.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, and GL's default minifying filter expects mipmaps, without
    // which the texture would be incomplete. Nearest suits a copy made pixel for pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &pic.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, pic.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pic.color, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) release(pic);
    // The size is recorded after a failure too, but fbo is 0 then, so the next call tries again.
    pic.width = width;
    pic.height = height;
    return complete;
}

}  // namespace

// The camera's own skybox wins over the global one. The raw pointer shares no ownership; null
// means no sky to draw.
const Material* GlRenderer::Impl::skyOf(const Camera& camera) {
    if (camera.clearFlags != CameraClearFlags::Skybox) return nullptr;
    const auto& sky = camera.skybox ? camera.skybox : RenderSettings::skybox();
    return sky.get();
}

bool GlRenderer::Impl::clearTarget(const Camera& camera, const View& v, bool skyBehind) {
    // glClear obeys the depth mask, and drawSky leaves it off after drawing behind a scene.
    glDepthMask(GL_TRUE);
    const glm::vec4 bg = camera.backgroundColor;
    const Material* sky = skyOf(camera);
    // On success the sprites have already cleared both colour and depth.
    if (sky && drawStarSprites(*sky, v)) return false;
    if (sky && skyBehind) {
        GLint target = 0;
        GLint viewport[4] = {};
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (copyKeptSky(camera, *sky, v, static_cast<GLuint>(target),
                        {viewport[0], viewport[1], viewport[2], viewport[3]})) {
            glDepthMask(GL_TRUE);  // the copy wrote no depth; the clear must
            glClear(GL_DEPTH_BUFFER_BIT);
            return false;
        }
    }
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(bg.x, bg.y, bg.z, bg.w);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    if (!sky) return false;
    if (skyBehind) return true;
    drawSky(*sky, v, false);
    return false;
}

// Returns true once the sky is in the target's colour. For an unchanging view, the first frame
// only records the key and returns false, the second shades the picture and copies it, and from
// the third on it is only copied.
bool GlRenderer::Impl::copyKeptSky(const Camera& camera, const Material& sky, const View& v,
                                   GLuint target, const glm::ivec4& viewport) {
    Program* p = programs->get(sky.shader()->program(), false, sky.keywords());
    // A sky that changes with time is shaded every frame.
    if (!p || p->time >= 0) return false;
    SkyPicture& pic = skies[&camera];
    // Entries are found by address, which a new camera may reuse after an old one dies. The weak
    // pointer tells them apart, and the cleared key makes the newcomer hold still for a frame of
    // its own.
    if (pic.camera.lock().get() != &camera) {
        release(pic);
        pic.key.clear();
        pic.camera = camera.weak_from_this();
    }
    std::vector<uint64_t> key = skyKey(sky, *p, v);
    if (!(pic.valid && key == pic.key)) {
        // Only a view that held still since the last frame is worth keeping; a turning one
        // shades the sky behind the scene.
        const bool still = key == pic.key;
        pic.key = std::move(key);
        pic.valid = false;
        if (!still || !fit(pic, viewport[2], viewport[3])) {
            // When fit fails it deletes the framebuffer it had bound, which drops the binding to
            // 0, so the target is bound again before the caller goes on.
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, pic.fbo);
        glViewport(0, 0, pic.width, pic.height);
        // The scissor rectangle is in the target's coordinates and could cut off part of the
        // picture, which starts at 0, 0. The test is left on afterwards.
        glDisable(GL_SCISSOR_TEST);
        drawSky(sky, v, false);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glEnable(GL_SCISSOR_TEST);
        pic.valid = true;
    }
    if (Program* copy = programs->get("copy")) {
        glUseProgram(copy->id);
        applyState({BlendMode::Opaque, false, false, CullMode::Off});
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, pic.color);
        drawViewportTriangle();
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, pic.fbo);
        // A blit ignores the viewport, so its offset is added by hand: a 640x360 picture for a
        // viewport at 100, 50 goes to the rectangle from 100, 50 to 740, 410.
        glBlitFramebuffer(0, 0, pic.width, pic.height, viewport[0], viewport[1],
                          viewport[0] + pic.width, viewport[1] + pic.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    }
    ++stats.skyCopies;
    return true;
}

void GlRenderer::Impl::collectSkies() {
    for (auto it = skies.begin(); it != skies.end();) {
        if (it->second.camera.expired()) {
            // The GL names are freed while the entry still holds them; erase then gives the next
            // iterator, as the old one is no longer valid.
            release(it->second);
            it = skies.erase(it);
        } else {
            ++it;
        }
    }
}

// The identity matrix stands in for a model because the triangle is already in clip space. If the
// material cannot be bound, nothing is drawn or counted.
void GlRenderer::Impl::drawSky(const Material& sky, const View& v, bool behind) {
    if (!bindMaterial(sky, v, Lighting{}, glm::mat4(1.0f), nullptr)) return;
    if (behind) {
        // The sky lies on the far plane: it fills only what the depth clear left alone.
        glEnable(GL_DEPTH_TEST);
        // With depth cleared to 1, the triangle's own depth of 1 passes only because equality is
        // allowed; GL_LESS would reject the sky everywhere.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    }
    drawViewportTriangle();
    ++stats.skyDraws;
}

// One triangle over the whole viewport, in clip space on the far plane.
void GlRenderer::Impl::drawViewportTriangle() {
    scratch.clear();
    // The long edge runs from (-1, 3) to (3, -1) through the corner (1, 1), so the whole view is
    // covered without a diagonal seam. The uv values 0 to 2 come out as 0 to 1 over the visible
    // part.
    for (const glm::vec2 q : {glm::vec2(-1, -1), glm::vec2(-1, 3), glm::vec2(3, -1)}) {
        const glm::vec2 uv = (q + 1.0f) * 0.5f;
        scratch.push_back(StreamVertex{{q.x, q.y, 1.0f}, {uv.x, uv.y}, {1, 1, 1, 1}});
    }
    const GLint first = stream->upload(scratch, stats);
    // StreamVertex carries no normal or tangent, so the program reads these constants instead of
    // whatever an earlier draw left set.
    glVertexAttrib4f(kNormal, 0, 0, -1, 0);
    glVertexAttrib4f(kTangent, 1, 0, 0, 1);
    {
        CountedDraw counted(*this);
        glDrawArrays(GL_TRIANGLES, first, 3);
    }
    ++stats.drawCalls;
}

}  // namespace orbiclast
