#include "platform/gl/GlRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Light.h"
#include "platform/LineRenderer.h"
#include "platform/Log.h"
#include "platform/MeshBatch.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/gl/DrawList.h"
#include "platform/gl/GlRendererImpl.h"
#include "platform/gl/GlResources.h"
#include "platform/ui/Ui.h"

namespace orbiclast {

using namespace gl;

void gl::applyState(const RenderState& s) {
    if (s.blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        switch (s.blend) {
            case BlendMode::Alpha:
                // Alpha accumulates as coverage, so render textures composite correctly later.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case BlendMode::Premultiplied:
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Opaque:
                break;
        }
    }
    glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    if (s.zTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (s.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

namespace {

constexpr uint64_t kIdleFrames = 300;

StreamVertex vertex(const glm::vec3& p, const glm::vec2& uv, const glm::vec4& c) {
    return StreamVertex{{p.x, p.y, p.z}, {uv.x, uv.y}, {c.x, c.y, c.z, c.w}};
}

}  // namespace

GlRenderer::Impl::~Impl() {
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (fragmentQueries[0]) glDeleteQueries(2, fragmentQueries);
    if (pile.fbo) glDeleteFramebuffers(1, &pile.fbo);
    if (pile.stencil) glDeleteRenderbuffers(1, &pile.stencil);
    for (auto& [camera, sky] : skies) {
        if (sky.fbo) glDeleteFramebuffers(1, &sky.fbo);
        if (sky.color) glDeleteTextures(1, &sky.color);
    }
}

GlRenderer::GlRenderer() : GlRenderer(Settings{}) {}
GlRenderer::GlRenderer(Settings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    if (impl_->settings.shaderDir.empty()) impl_->settings.shaderDir = defaultShaderDir();
}

GlRenderer::~GlRenderer() {
    if (impl_->ready) ScreenCapture::setReader(nullptr);
}

std::string GlRenderer::defaultShaderDir() {
    // The assets folder the game found, or the one it was given and nothing else, so a wrong
    // folder is reported instead of quietly replaced by another installation's shaders.
    const std::string assets = Resources::assetsDir();
    return assets.empty() ? std::string() : assets + "/shaders";
}

void GlRenderer::setPlainDrawing(bool on) {
    impl_->plain = on;
}

bool GlRenderer::setCountFragments(bool on) {
    GLuint* q = impl_->fragmentQueries;
#if defined(__EMSCRIPTEN__)
    const bool counters = false;  // WebGL has no pipeline statistics
#else
    const bool counters = epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
#endif
    if (!on || !impl_->ready || !counters) {
        if (q[0]) glDeleteQueries(2, q);
        q[0] = q[1] = 0;
        return !on;
    }
    if (!q[0]) glGenQueries(2, q);
    return true;
}

bool GlRenderer::ready() const {
    return impl_->ready;
}
std::string GlRenderer::programFailure() const {
    return impl_->programs ? impl_->programs->firstFailure() : std::string();
}
const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

bool GlRenderer::init() {
    if (impl_->ready) return true;
#if !defined(__EMSCRIPTEN__)  // a WebGL 2 context is all the web backend makes
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
        Log::error("OpenGL 3.3 core is needed (found version " +
                   std::to_string(epoxy_gl_version()) +
                   "); update the graphics driver or install libgl1-mesa-dri");
        return false;
    }
#endif
    impl_->programs =
        std::make_unique<ProgramCache>(impl_->settings.shaderDir, impl_->settings.programCacheDir);
    for (const char* core : {"unlit", "standard", "ui"}) {
        if (!impl_->programs->get(core)) {
            impl_->programs.reset();
            Log::error("The renderer cannot start: shader program '" + std::string(core) +
                       "' could not be built from " +
                       (impl_->settings.shaderDir.empty() ? std::string("(no assets folder)")
                                                          : impl_->settings.shaderDir) +
                       "; reinstall the game's assets or give --assets-dir a complete folder");
            return false;
        }
    }
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) {
        const std::string renderer(name);
        impl_->softwareRaster = renderer.find("llvmpipe") != std::string::npos ||
                                renderer.find("softpipe") != std::string::npos ||
                                renderer.find("SwiftShader") != std::string::npos;
    }
    impl_->meshes = std::make_unique<MeshCache>();
    impl_->textures = std::make_unique<TextureCache>();
    impl_->stream = std::make_unique<StreamBuffer>();
    glFrontFace(GL_CW);
    const auto sky = RenderSettings::skybox();
    if (impl_->settings.starSprites && sky && sky->shader()) {
        impl_->starFieldMaking =
            std::async(std::launch::async, &StarField::of, StarField::densityOf(*sky));
    }
    impl_->ready = true;
    ScreenCapture::setReader([this] { return readPixels(); });
    return true;
}

void GlRenderer::render(const Scene& scene) {
    Impl& d = *impl_;
    if (!d.ready) return;
    ++d.frame;
    d.stats = RenderStats{};
    d.stream->beginFrame();

    Lighting light;
    if (const Light* sun = Light::sun(scene)) {
        light.toLight = -glm::normalize(sun->direction());
        light.color = glm::vec3(sun->color) * sun->intensity;
    } else {
        light.toLight = -RenderSettings::defaultSunDirection();
    }
    light.ambient = glm::vec3(RenderSettings::ambientLight());

    d.screenCleared = false;
    d.countingDraws = d.fragmentQueries[0] != 0;
    for (Camera* c : Camera::allCameras(scene)) d.renderCamera(scene, *c, light);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!d.screenCleared) d.clearScreen();
    d.countingDraws = false;
    d.drawUi(scene);
    scene.markRendered();

    if (d.frame % 60 == 0) {
        d.meshes->collect(d.frame, kIdleFrames);
        d.textures->collect(d.frame, kIdleFrames);
        std::erase_if(d.kept, [](const auto& entry) { return entry.second.camera.expired(); });
        d.collectSkies();
    }
}

GlRenderer::Impl::CountedDraw::CountedDraw(Impl& impl) : d(impl) {
#if !defined(__EMSCRIPTEN__)  // WebGL has no pipeline statistics
    if (!d.countingDraws) return;
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, d.fragmentQueries[0]);
    glBeginQuery(GL_SAMPLES_PASSED, d.fragmentQueries[1]);
#endif
}

GlRenderer::Impl::CountedDraw::~CountedDraw() {
#if !defined(__EMSCRIPTEN__)
    if (!d.countingDraws) return;
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 shaded = 0, passed = 0;
    glGetQueryObjectui64v(d.fragmentQueries[0], GL_QUERY_RESULT, &shaded);
    glGetQueryObjectui64v(d.fragmentQueries[1], GL_QUERY_RESULT, &passed);
    GLint id = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &id);
    const Program* p = d.programs->byId(static_cast<GLuint>(id));
    const std::string name = p ? p->name : "program " + std::to_string(id);
    auto& all = d.stats.fragmentsByProgram;
    auto it =
        std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.program == name; });
    if (it == all.end()) it = all.insert(all.end(), {name, 0, 0, 0});
    ++it->draws;
    it->shaded += shaded;
    it->passed += passed;
    d.stats.fragmentsShaded += shaded;
    d.stats.samplesPassed += passed;
#endif
}

void GlRenderer::Impl::clearScreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width(), Screen::height());
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    screenCleared = true;
}

void GlRenderer::Impl::renderCamera(const Scene& scene, Camera& camera, const Lighting& light) {
    int targetW = Screen::width(), targetH = Screen::height();
    GpuTexture* rt = nullptr;
    if (camera.targetTexture) {
        rt = textures->renderTarget(camera.targetTexture, frame);
        if (!rt) return;
        glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
        targetW = rt->width;
        targetH = rt->height;
        camera.targetTexture->markDrawn();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ++stats.cameras;
    const int x = static_cast<int>(camera.rect.x * static_cast<float>(targetW));
    const int y = static_cast<int>(camera.rect.y * static_cast<float>(targetH));
    const int w = camera.pixelWidth(), h = camera.pixelHeight();
    if (!rt && !screenCleared) {
        // The screen's first camera clears it all itself when it covers it and clears colour
        // and depth: a clear before would be drawn for nothing.
        const bool whole = x <= 0 && y <= 0 && x + w >= targetW && y + h >= targetH;
        const bool clearsAll = camera.clearFlags == CameraClearFlags::Skybox ||
                               camera.clearFlags == CameraClearFlags::SolidColor;
        if (!(whole && clearsAll)) clearScreen();
        screenCleared = true;
    }
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);

    View v;
    v.view = camera.worldToCameraMatrix();
    v.proj = camera.projectionMatrix();
    v.position = camera.transform().position();
    v.forward = camera.transform().forward();
    v.right = camera.transform().right();
    v.up = camera.transform().up();
    v.orthographic = camera.orthographic;
    v.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));

    if (camera.retainTarget && rt && !plain) {
        drawKept(scene, camera, v, light, {x, y, w, h}, *rt);
    } else {
        DrawLists lists;
        gatherItems(scene, camera, v, 0, lists);
        sortItems(lists);
        // The sky goes behind the opaque renderers, where they left the depth untouched, when
        // all of them write depth; the plain drawing shades it over the whole view first.
        const bool behind = !plain && std::all_of(lists.opaque.begin(), lists.opaque.end(),
                                                  [](const DrawItem& item) {
                                                      return item.material->renderState().zWrite;
                                                  });
        const bool skyLeft = clearTarget(camera, v, behind);
        drawLists(lists, v, light, skyLeft ? skyOf(camera) : nullptr);
    }
    glDisable(GL_SCISSOR_TEST);
}

bool GlRenderer::Impl::drawKept(const Scene& scene, Camera& camera, const View& v,
                                const Lighting& light, const glm::ivec4& viewport,
                                const GpuTexture& target) {
    KeptDrawing& k = kept[&camera];
    const glm::mat4 viewProj = v.proj * v.view;
    const uint64_t layers = layersVersion(scene, camera.cullingMask);
    const uint64_t newest = scene.renderers().empty() ? 0 : scene.renderers().back()->serial();
    const bool sameView = k.valid && k.camera.lock().get() == &camera && k.viewProj == viewProj &&
                          k.viewport == viewport && k.background == camera.backgroundColor &&
                          k.clearFlags == camera.clearFlags &&
                          k.cullingMask == camera.cullingMask && k.target == target.id &&
                          k.targetVersion == camera.targetTexture->version() &&
                          k.toLight == light.toLight && k.lightColor == light.color &&
                          k.ambient == light.ambient && sourcesUnchanged(k);
    // Renderers only taken away since the previous frame, within a box: that part of the
    // picture is cleared and drawn anew from the renderers that were there and still are.
    std::optional<glm::ivec4> patch;
    if (sameView && k.layersVersion != layers && k.renderedFrames + 1 == scene.renderedFrames()) {
        if (const auto box = boxedChanges(scene, camera.cullingMask)) {
            patch = pixelRect(viewProj, viewport, *box);
        }
    }
    if (sameView && (k.layersVersion == layers || patch)) {
        DrawLists added;
        gatherItems(scene, camera, v, k.drawnThrough, added);
        sortItems(added);
        // Drawn over the old picture, the new items must come where a full drawing would put
        // them: after everything drawn before.
        bool addable =
            added.empty() ||
            (!added.streamed && !(placeOf(added.opaque.empty() ? added.transparent.front()
                                                               : added.opaque.front()) < k.last));
        // Copies added to batches go over the picture when their batch is the last drawn.
        const uint64_t copies = MeshBatch::newestSerial();
        DrawLists grown;
        if (addable && copies > k.copiesThrough) {
            for (Renderer* r : scene.renderers()) {
                if (!r->drawsBatch() || !camera.seesLayer(r->gameObject().layer()) ||
                    !r->isActiveAndEnabled() || r->serial() > k.drawnThrough ||
                    static_cast<MeshBatch*>(r)->newest() <= k.copiesThrough) {
                    continue;
                }
                if (r != k.tail) {
                    addable = false;
                    break;
                }
                DrawItem item;
                item.renderer = r;
                item.batch = true;
                item.material = &r->materialForSlot(0);
                grown.transparent.push_back(item);
            }
        }
        if (addable) {
            if (patch) {
                DrawLists old;
                gatherItems(scene, camera, v, 0, old, k.drawnThrough);
                sortItems(old);
                glScissor((*patch)[0], (*patch)[1], (*patch)[2], (*patch)[3]);
                // Batches draw again only their copies that can reach the cleared pixels.
                const glm::vec4 area = worldRect(viewProj, viewport, *patch);
                batchRange = {0, k.copiesThrough, &area};
                if (!drawPile(scene, camera, old, v, light, viewProj, viewport, *patch, target)) {
                    clearTarget(camera, v, false);
                    drawLists(old, v, light);
                }
                batchRange = {};
                glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
                ++stats.keptPatched;
            }
            batchRange = {k.copiesThrough, copies, nullptr};
            drawLists(grown, v, light);
            batchRange = {};
            drawLists(added, v, light);
            remember(k, added);
            k.layersVersion = layers;
            k.drawnThrough = newest;
            k.copiesThrough = copies;
            k.renderedFrames = scene.renderedFrames();
            if (!patch) {
                ++(added.empty() && grown.empty() ? stats.keptUnchanged : stats.keptAdded);
            }
            return true;
        }
    }
    clearTarget(camera, v, false);
    DrawLists all;
    gatherItems(scene, camera, v, 0, all);
    sortItems(all);
    drawLists(all, v, light);
    ++stats.keptRedrawn;
    k = KeptDrawing{};
    k.camera = camera.weak_from_this();
    k.valid = !all.streamed;  // lines and particles change without telling anyone
    k.viewProj = viewProj;
    k.viewport = viewport;
    k.background = camera.backgroundColor;
    k.clearFlags = camera.clearFlags;
    k.cullingMask = camera.cullingMask;
    k.target = target.id;
    k.targetVersion = camera.targetTexture->version();
    k.toLight = light.toLight;
    k.lightColor = light.color;
    k.ambient = light.ambient;
    k.layersVersion = layers;
    k.drawnThrough = newest;
    k.copiesThrough = MeshBatch::newestSerial();
    k.renderedFrames = scene.renderedFrames();
    remember(k, all);
    return false;
}

bool GlRenderer::Impl::drawPile(const Scene& scene, const Camera& camera, const DrawLists& old,
                                const View& v, const Lighting& light, const glm::mat4& viewProj,
                                const glm::ivec4& viewport, const glm::ivec4& patch,
                                const GpuTexture& target) {
    // Piles shallower than this are drawn as they are; of deeper ones the newest sixth is
    // tried first, compared in tiles of kTile pixels.
    constexpr size_t kDeep = 256;
    constexpr size_t kNewest = 6;
    constexpr int kTile = 4;
    // The tiles are settled by reading the target back: cheap where the CPU draws, a stall of
    // the pipeline on a GPU, which draws the whole pile faster than it waits for a read.
    if (!softwareRaster) return false;
    if (!old.opaque.empty() || old.transparent.size() != 1 || !old.transparent[0].batch ||
        old.streamed || camera.clearFlags != CameraClearFlags::SolidColor ||
        camera.targetTexture->hasDepth()) {
        return false;
    }
    auto& batch = static_cast<MeshBatch&>(*old.transparent[0].renderer);
    // The pixels of the boxes the changes left: the rest of the patch keeps its picture.
    pileRects.clear();
    if (changedBoxes(scene, camera.cullingMask, pileBoxes)) {
        for (const Bounds& box : pileBoxes) {
            const auto rect = pixelRect(viewProj, viewport, box);
            if (!rect) return false;
            if ((*rect)[2] > 0 && (*rect)[3] > 0) pileRects.push_back(*rect);
        }
    } else {
        pileRects.push_back(patch);
    }
    pileAreas.clear();
    for (const glm::ivec4& r : pileRects) pileAreas.push_back(worldRect(viewProj, viewport, r));
    auto meets = [this](const Bounds& b) {
        return std::any_of(pileAreas.begin(), pileAreas.end(), [&b](const glm::vec4& a) {
            return !(b.max.x < a.x || b.min.x > a.z || b.max.y < a.y || b.min.y > a.w);
        });
    };
    batch.find(batchRange, pileIds);
    std::erase_if(pileIds, [&](uint32_t id) { return !meets(batch.drawnBox(id)); });
    if (pileIds.size() < kDeep || !pileFramebuffer(target)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, pile.fbo);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    auto clearRects = [&](GLbitfield what, const glm::ivec4& within) {
        for (const glm::ivec4& r : pileRects) {
            const glm::ivec2 lo = glm::max(glm::ivec2(r), glm::ivec2(within));
            const glm::ivec2 hi = glm::min(glm::ivec2(r) + glm::ivec2(r[2], r[3]),
                                           glm::ivec2(within) + glm::ivec2(within[2], within[3]));
            if (hi.x <= lo.x || hi.y <= lo.y) continue;
            glScissor(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
            glClear(what);
        }
    };
    auto drawIds = [&](size_t first, GLint mark, const glm::ivec4& within) {
        glScissor(within[0], within[1], within[2], within[3]);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, mark, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        batchRange = {0, ~0ull, nullptr, pileIds.data() + first, pileIds.size() - first};
        drawBatch(old.transparent[0], v, light);
        glDisable(GL_STENCIL_TEST);
    };
    const glm::vec4 bg = camera.backgroundColor;
    glClearStencil(1);
    clearRects(GL_STENCIL_BUFFER_BIT, patch);
    // Blending is monotonic in what lies below, channel by channel: where the newest copies
    // drawn over black and over white give the same bytes, they give them over whatever the
    // older ones left, and the picture there is final. Only where few copies are left does
    // that not settle.
    const size_t newest = pileIds.size() - pileIds.size() / kNewest;
    const size_t bytes = static_cast<size_t>(patch[2]) * static_cast<size_t>(patch[3]) * 4;
    for (int pass = 0; pass < 2; ++pass) {
        const float shade = pass == 0 ? 1.0f : 0.0f;
        glClearColor(shade, shade, shade, shade);
        clearRects(GL_COLOR_BUFFER_BIT, patch);
        drawIds(newest, 1, patch);
        pileBytes[pass].resize(bytes);
        glReadPixels(patch[0], patch[1], patch[2], patch[3], GL_RGBA, GL_UNSIGNED_BYTE,
                     pileBytes[pass].data());
    }
    // Tiles left unsettled are cleared and marked again, then the whole pile is drawn where
    // they are marked.
    glClearColor(bg.x, bg.y, bg.z, bg.w);
    glClearStencil(2);
    pileAreas.clear();
    int unsettled = 0;
    const size_t stride = static_cast<size_t>(patch[2]) * 4;
    const int columns = (patch[2] + kTile - 1) / kTile, rows = (patch[3] + kTile - 1) / kTile;
    // Runs of unsettled tiles in a row, grown down over the rows below that have the same run.
    pileOpen.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < columns; ++tx) {
            const int x0 = tx * kTile, y0 = ty * kTile;
            const int w = std::min(kTile, patch[2] - x0), h = std::min(kTile, patch[3] - y0);
            bool same = true;
            for (int y = y0; y < y0 + h && same; ++y) {
                const size_t at = static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4;
                same = std::memcmp(pileBytes[0].data() + at, pileBytes[1].data() + at,
                                   static_cast<size_t>(w) * 4) == 0;
            }
            pileOpen[static_cast<size_t>(ty * columns + tx)] = same ? 0 : 1;
            ++(same ? stats.pileTilesSettled : unsettled);
        }
    }
    // The corners (low x, low y, high x, high y) of the marked blocks.
    glm::ivec4 marked(patch[0] + patch[2], patch[1] + patch[3], patch[0], patch[1]);
    auto open = [&](int tx, int ty) { return pileOpen[static_cast<size_t>(ty * columns + tx)]; };
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < columns;) {
            if (open(tx, ty) != 1) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < columns && open(end, ty) == 1) ++end;
            int below = ty + 1;
            auto sameRun = [&](int y) {
                for (int x = tx; x < end; ++x) {
                    if (open(x, y) != 1) return false;
                }
                return (tx == 0 || open(tx - 1, y) != 1) && (end == columns || open(end, y) != 1);
            };
            while (below < rows && sameRun(below)) ++below;
            for (int y = ty; y < below; ++y) {
                for (int x = tx; x < end; ++x) pileOpen[static_cast<size_t>(y * columns + x)] = 2;
            }
            const int x0 = patch[0] + tx * kTile, y0 = patch[1] + ty * kTile;
            const glm::ivec4 block(x0, y0,
                                   std::min(patch[0] + patch[2], x0 + (end - tx) * kTile) - x0,
                                   std::min(patch[1] + patch[3], y0 + (below - ty) * kTile) - y0);
            clearRects(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, block);
            pileAreas.push_back(worldRect(viewProj, viewport, block));
            marked = glm::ivec4(glm::min(glm::ivec2(marked), glm::ivec2(block)),
                                glm::max(glm::ivec2(marked[2], marked[3]),
                                         glm::ivec2(block) + glm::ivec2(block[2], block[3])));
            tx = end;
        }
    }
    stats.pileTilesDrawn += unsettled;
    if (unsettled > 0) {
        // Only the copies that reach a marked tile.
        std::erase_if(pileIds, [&](uint32_t id) { return !meets(batch.drawnBox(id)); });
        drawIds(0, 2, {marked[0], marked[1], marked[2] - marked[0], marked[3] - marked[1]});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    return true;
}

bool GlRenderer::Impl::pileFramebuffer(const GpuTexture& target) {
    if (pile.fbo && pile.color == target.id && pile.width == target.width &&
        pile.height == target.height) {
        return true;
    }
    if (!pile.fbo) glGenFramebuffers(1, &pile.fbo);
    if (!pile.stencil) glGenRenderbuffers(1, &pile.stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, pile.stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, target.width, target.height);
    glBindFramebuffer(GL_FRAMEBUFFER, pile.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, pile.stencil);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    pile.color = complete ? target.id : 0;
    pile.width = target.width;
    pile.height = target.height;
    return complete;
}

void GlRenderer::Impl::drawLists(const DrawLists& lists, const View& v, const Lighting& light,
                                 const Material* skyBehind) {
    for (const auto* list : {&lists.opaque, &lists.transparent}) {
        if (list == &lists.transparent && skyBehind) drawSky(*skyBehind, v, true);
        for (size_t i = 0; i < list->size();) {
            if ((*list)[i].batch) {
                drawBatch((*list)[i], v, light);
                ++i;
            } else if ((*list)[i].mesh) {
                i += drawMeshRun(*list, i, v, light);
            } else {
                draw((*list)[i], v, light);
                ++i;
            }
        }
    }
}

size_t GlRenderer::Impl::drawMeshRun(const std::vector<DrawItem>& items, size_t first,
                                     const View& v, const Lighting& light) {
    const DrawItem& head = items[first];
    if (!head.renderer->addedKeyword().empty() && !head.mesh->markedTriangles().empty()) {
        draw(head, v, light);  // drawn in two parts
        return 1;
    }
    const std::vector<std::string>& keywords = keywordsOf(head);
    Program* instanced = programs->get(head.material->shader()->program(), true, keywords);
    if (!instanced) {
        draw(head, v, light);
        return 1;
    }
    size_t n = 1;
    while (first + n < items.size()) {
        const DrawItem& o = items[first + n];
        if (o.mesh != head.mesh || o.material != head.material || o.subMesh != head.subMesh ||
            o.renderer->addedKeyword() != head.renderer->addedKeyword()) {
            break;
        }
        ++n;
    }
    const MeshRef mesh = static_cast<MeshRenderer*>(head.renderer)->drawnMeshRef();
    GpuMesh* g = meshes->prepare(mesh, frame, stats);
    if (!g || head.subMesh >= static_cast<int>(g->subMeshes.size())) return n;
    const auto [firstIndex, count] = g->subMeshes[static_cast<size_t>(head.subMesh)];
    if (count == 0) return n;
    if (!bindMaterial(*head.material, v, light, glm::mat4(1.0f), nullptr, true,
                      &keywordsOf(head))) {
        return n;
    }

    instances.clear();
    for (size_t i = 0; i < n; ++i) instances.push_back(items[first + i].model);
    drawInstanced(*g, firstIndex, count, instances.data(), n);
    return n;
}

void GlRenderer::Impl::drawInstanced(const GpuMesh& g, uint32_t firstIndex, uint32_t count,
                                     const glm::mat4* models, size_t n) {
    if (!instanceBuffer) glGenBuffers(1, &instanceBuffer);
    glBindVertexArray(g.vao);
    setDefaultAttributes(g.present);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t bytes = n * sizeof(glm::mat4);
    // Fresh storage each time, so the driver need not wait for draws still reading it; sized
    // to this draw, so that a few new markers do not ask for the room of all of them.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(std::max<size_t>(4096, std::bit_ceil(bytes))), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), models);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kInstanceModel + c);
        glVertexAttribPointer(kInstanceModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(c * sizeof(glm::vec4)));
        glVertexAttribDivisor(kInstanceModel + c, 1);
    }
    {
        CountedDraw counted(*this);
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t)),
            static_cast<GLsizei>(n));
    }
    ++stats.drawCalls;
    stats.instancedItems += static_cast<int>(n);
}

void GlRenderer::Impl::drawBatch(const DrawItem& item, const View& v, const Lighting& light) {
    auto& batch = static_cast<MeshBatch&>(*item.renderer);
    const std::string& added = item.renderer->addedKeyword();
    batch.draw(batchRange, [&](const MeshBatch::Look& look, const glm::mat4* models, size_t n) {
        if (!look.material || !look.material->shader()) return;
        const Material& m = *look.material;
        GpuMesh* g = meshes->prepare(look.mesh, frame, stats);
        if (!g) return;
        const std::vector<std::string>& keywords =
            added.empty() ? m.keywords() : withKeyword(m.keywords(), added, itemKeywords);
        const bool instanced = programs->get(m.shader()->program(), true, keywords) != nullptr;
        for (const auto& [firstIndex, count] : g->subMeshes) {
            if (count == 0) continue;
            if (instanced) {
                if (!bindMaterial(m, v, light, glm::mat4(1.0f), nullptr, true, &keywords)) continue;
                drawInstanced(*g, firstIndex, count, models, n);
                continue;
            }
            for (size_t i = 0; i < n; ++i) {
                if (!bindMaterial(m, v, light, models[i], nullptr, false, &keywords)) break;
                glBindVertexArray(g->vao);
                setDefaultAttributes(g->present);
                {
                    CountedDraw counted(*this);
                    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                                   reinterpret_cast<const void*>(
                                       static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t)));
                }
                ++stats.drawCalls;
            }
        }
    });
}

const std::vector<std::string>& GlRenderer::Impl::withKeyword(
    const std::vector<std::string>& keywords, const std::string& added,
    std::vector<std::string>& out) {
    if (std::binary_search(keywords.begin(), keywords.end(), added)) return keywords;
    out = keywords;
    out.insert(std::lower_bound(out.begin(), out.end(), added), added);
    return out;
}

const std::vector<std::string>& GlRenderer::Impl::keywordsOf(const DrawItem& item) {
    const std::string& added = item.renderer->addedKeyword();
    if (added.empty()) return item.material->keywords();
    return withKeyword(item.material->keywords(), added, itemKeywords);
}

bool GlRenderer::Impl::bindMaterial(const Material& m, const View& v, const Lighting& light,
                                    const glm::mat4& model, Program** used, bool instanced,
                                    const std::vector<std::string>* keywords) {
    Program* p =
        programs->get(m.shader()->program(), instanced, keywords ? *keywords : m.keywords());
    if (!p && !instanced) p = programs->get("standard");
    if (!p) return false;
    glUseProgram(p->id);
    applyState(m.renderState());
    if (p->model >= 0) glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(model));
    if (p->view >= 0) glUniformMatrix4fv(p->view, 1, GL_FALSE, glm::value_ptr(v.view));
    if (p->proj >= 0) glUniformMatrix4fv(p->proj, 1, GL_FALSE, glm::value_ptr(v.proj));
    if (p->normalMatrix >= 0) {
        const glm::mat3 n = glm::inverseTranspose(glm::mat3(model));
        glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, glm::value_ptr(n));
    }
    if (p->cameraPos >= 0) glUniform3fv(p->cameraPos, 1, glm::value_ptr(v.position));
    if (p->lightDir >= 0) glUniform3fv(p->lightDir, 1, glm::value_ptr(light.toLight));
    if (p->lightColor >= 0) glUniform3fv(p->lightColor, 1, glm::value_ptr(light.color));
    if (p->ambient >= 0) glUniform3fv(p->ambient, 1, glm::value_ptr(light.ambient));
    if (p->time >= 0) glUniform1f(p->time, Time::time());
    if (p->screenSize >= 0) glUniform2f(p->screenSize, v.size.x, v.size.y);
    if (p->viewProjInv >= 0) {
        glm::mat4 rotationOnly = v.view;
        rotationOnly[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        const glm::mat4 inv = glm::inverse(v.proj * rotationOnly);
        glUniformMatrix4fv(p->viewProjInv, 1, GL_FALSE, glm::value_ptr(inv));
    }

    for (const auto& u : p->uniforms) {
        const std::string& name = u.name;
        switch (u.type) {
            case GL_SAMPLER_2D: {
                const auto t =
                    resolve(m, [&](const MaterialProperties& s) { return s.findTexture(name); });
                textures->bind(t, static_cast<GLuint>(u.unit), frame, stats);
                break;
            }
            case GL_FLOAT: {
                const auto f =
                    resolve(m, [&](const MaterialProperties& s) { return s.findFloat(name); });
                glUniform1f(u.location, f.value_or(0.0f));
                break;
            }
            case GL_INT:
            case GL_BOOL: {
                const auto i =
                    resolve(m, [&](const MaterialProperties& s) { return s.findInt(name); });
                glUniform1i(u.location, i.value_or(0));
                break;
            }
            case GL_FLOAT_VEC2:
            case GL_FLOAT_VEC3:
            case GL_FLOAT_VEC4: {
                const glm::vec4 val = resolve(m, [&](const MaterialProperties& s) {
                                          return s.findVector(name);
                                      }).value_or(glm::vec4(0.0f));
                if (u.type == GL_FLOAT_VEC2) glUniform2f(u.location, val.x, val.y);
                if (u.type == GL_FLOAT_VEC3) glUniform3f(u.location, val.x, val.y, val.z);
                if (u.type == GL_FLOAT_VEC4) glUniform4f(u.location, val.x, val.y, val.z, val.w);
                break;
            }
            default:
                break;
        }
    }
    if (used) *used = p;
    return true;
}

bool GlRenderer::Impl::drawSphere(const DrawItem& item, const GpuMesh& g, const View& v,
                                  const Lighting& light) {
    const float radius = item.renderer->sphereImpostor();
    if (!(radius > 0.0f) || item.subMesh != 0 || item.renderer->addedKeyword().empty() ||
        v.orthographic) {
        return false;
    }
    const glm::vec3 centre(item.model[3]);
    const float r = radius * glm::length(glm::vec3(item.model[0]));
    const glm::vec3 toCentre = centre - v.position;
    const float d = glm::length(toCentre);
    // The outline is the circle where the cone from the eye touches the sphere; close up, its
    // polygon would reach the near plane, and the mesh is drawn instead.
    const float near = v.proj[3][2] / (v.proj[2][2] - 1.0f);
    if (!(r > 0.0f) || d < r * 1.05f || d - r * r / d < near * 2.0f) return false;
    const std::string& program = item.material->shader()->program();
    auto withSphere = [&](std::vector<std::string>& out, bool footprint) {
        out = keywordsOf(item);
        for (const char* k : {kSphereImpostor, footprint ? kSphereFootprint : nullptr}) {
            if (k) out.insert(std::lower_bound(out.begin(), out.end(), k), k);
        }
        return programs->get(program, false, out);
    };
    Program* p = withSphere(sphereKeywords, false);
    if (!p) return false;
    const bool marked = g.hasMarked();
    Program* footprint = marked ? withSphere(footprintKeywords, true) : nullptr;
    if (marked && !footprint) return false;

    if (marked) {
        // The marked triangles as they are, then their footprint on the sphere into the depth
        // buffer only, just in front of the sphere: the sphere is not drawn over them, but it
        // still hides what of them lies behind untouched ground (a pit seen past the limb).
        const auto [first, count] = g.part(true);
        for (int pass = 0; pass < 2; ++pass) {
            if (!bindMaterial(*item.material, v, light, item.model, nullptr, false,
                              pass == 0 ? &item.material->keywords() : &footprintKeywords)) {
                return true;
            }
            if (pass == 1) {
                if (footprint->sphere >= 0) {
                    glUniform4f(footprint->sphere, centre.x, centre.y, centre.z, r);
                }
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            }
            glBindVertexArray(g.vao);
            setDefaultAttributes(g.present);
            {
                CountedDraw counted(*this);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(static_cast<uintptr_t>(first) *
                                                             sizeof(uint32_t)));
            }
            ++stats.drawCalls;
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    if (!bindMaterial(*item.material, v, light, item.model, nullptr, false, &sphereKeywords)) {
        return true;
    }
    if (p->sphere >= 0) glUniform4f(p->sphere, centre.x, centre.y, centre.z, r);
    // A polygon about the circle, wound counter-clockwise as the camera sees it.
    // Ten sides: more shade more blocks twice along the inner edges, fewer more pixels
    // outside the circle (measured on llvmpipe).
    constexpr int kSides = 10;
    constexpr float kPi = 3.14159265f;
    const glm::vec3 n = toCentre / d;
    const glm::vec3 middle = centre - n * (r * r / d);
    const float reach =
        r * std::sqrt(d * d - r * r) / d / std::cos(kPi / static_cast<float>(kSides)) * 1.001f;
    const glm::vec3 side = std::abs(n.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 a = glm::normalize(glm::cross(n, side));
    const glm::vec3 b = glm::cross(a, n);
    scratch.clear();
    auto corner = [&](int i) {
        const float t = 2.0f * kPi * static_cast<float>(i) / kSides;
        return vertex(middle + (a * std::cos(t) + b * std::sin(t)) * reach, {0, 0}, glm::vec4(1));
    };
    for (int i = 1; i + 1 < kSides; ++i) {
        scratch.push_back(corner(0));
        scratch.push_back(corner(i));
        scratch.push_back(corner(i + 1));
    }
    const GLint first = stream->upload(scratch, stats);
    {
        CountedDraw counted(*this);
        glDrawArrays(GL_TRIANGLES, first, static_cast<GLsizei>(scratch.size()));
    }
    ++stats.drawCalls;
    return true;
}

void GlRenderer::Impl::draw(const DrawItem& item, const View& v, const Lighting& light) {
    if (item.mesh) {
        const MeshRef mesh = static_cast<MeshRenderer*>(item.renderer)->drawnMeshRef();
        GpuMesh* g = meshes->prepare(mesh, frame, stats);
        if (!g || item.subMesh >= static_cast<int>(g->subMeshes.size())) return;
        if (drawSphere(item, *g, v, light)) return;
        // With an added keyword the marked triangles draw without it, after the others.
        const bool split =
            item.subMesh == 0 && !item.renderer->addedKeyword().empty() && g->hasMarked();
        for (int part = 0; part < (split ? 2 : 1); ++part) {
            const auto [first, count] =
                split ? g->part(part == 1) : g->subMeshes[static_cast<size_t>(item.subMesh)];
            if (count == 0) continue;
            if (!bindMaterial(*item.material, v, light, item.model, nullptr, false,
                              part == 1 ? &item.material->keywords() : &keywordsOf(item))) {
                continue;
            }
            glBindVertexArray(g->vao);
            setDefaultAttributes(g->present);
            {
                CountedDraw counted(*this);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(static_cast<uintptr_t>(first) *
                                                             sizeof(uint32_t)));
            }
            ++stats.drawCalls;
        }
        return;
    }

    scratch.clear();
    if (auto* line = dynamic_cast<LineRenderer*>(item.renderer)) {
        const auto geo = line->buildGeometry(v.position, v.forward, v.orthographic);
        for (size_t i = 0; i < geo.positions.size(); ++i) {
            scratch.push_back(vertex(geo.positions[i], geo.uv[i], geo.colors[i]));
        }
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(item.renderer)) {
        // Far particles first, so alpha-blended ones overlap correctly within the system.
        std::vector<std::pair<float, const ParticleSystem::Particle*>> order;
        order.reserve(ps->particles().size());
        for (const auto& p : ps->particles()) {
            const glm::vec3 w = ps->worldPosition(p);
            order.emplace_back(glm::dot(w - v.position, v.forward), &p);
        }
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [depth, p] : order) {
            const glm::vec3 c = ps->worldPosition(*p);
            const float half = ps->currentSize(*p) * 0.5f;
            const glm::vec3 r = v.right * half, u = v.up * half;
            const glm::vec4 col = ps->currentColor(*p);
            const StreamVertex bl = vertex(c - r - u, {0, 0}, col),
                               tl = vertex(c - r + u, {0, 1}, col);
            const StreamVertex tr = vertex(c + r + u, {1, 1}, col),
                               br = vertex(c + r - u, {1, 0}, col);
            for (const auto& sv : {bl, tl, tr, bl, tr, br}) scratch.push_back(sv);
        }
    }
    if (scratch.empty()) return;
    if (!bindMaterial(*item.material, v, light, glm::mat4(1.0f), nullptr)) return;
    const GLint first = stream->upload(scratch, stats);
    glVertexAttrib4f(kNormal, -v.forward.x, -v.forward.y, -v.forward.z, 0.0f);
    glVertexAttrib4f(kTangent, 1, 0, 0, 1);
    {
        CountedDraw counted(*this);
        glDrawArrays(GL_TRIANGLES, first, static_cast<GLsizei>(scratch.size()));
    }
    ++stats.drawCalls;
}

void GlRenderer::Impl::drawUi(const Scene& scene) {
    // Fewer draws: the UI comes as several per button (face, icon, label, badge), each a
    // texture change and a draw of its own for the driver.
    const UiMesh mesh = plain ? Ui::buildMesh(scene) : Ui::buildMesh(scene).grouped();
    if (mesh.vertices.empty()) return;
    Program* p = programs->get("ui");
    if (!p) return;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    glViewport(0, 0, Screen::width(), Screen::height());
    glUseProgram(p->id);
    applyState(Shader::find("UI/Default")->renderState());
    const glm::mat4 proj = glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f);
    if (p->proj >= 0) glUniformMatrix4fv(p->proj, 1, GL_FALSE, glm::value_ptr(proj));
    GLint texLoc = -1;
    for (const auto& u : p->uniforms) {
        if (u.type == GL_SAMPLER_2D) texLoc = u.unit;
    }
    scratch.clear();
    scratch.reserve(mesh.vertices.size());
    for (const auto& uv : mesh.vertices) {
        scratch.push_back(vertex(glm::vec3(uv.position, 0.0f), uv.uv, uv.color));
    }
    const GLint first = stream->upload(scratch, stats);
    for (const auto& b : mesh.batches) {
        textures->bind(b.texture, static_cast<GLuint>(std::max(0, texLoc)), frame, stats);
        glDrawArrays(GL_TRIANGLES, first + static_cast<GLint>(b.first),
                     static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
    }
}

std::shared_ptr<Texture2D> GlRenderer::readPixels() {
    const int w = Screen::width(), h = Screen::height();
    auto shot = std::make_shared<Texture2D>(w, h);
    if (!impl_->ready) return shot;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shot->editRawData().data());
    auto& px = shot->editRawData();
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    shot->apply();
    return shot;
}

std::shared_ptr<Texture2D> GlRenderer::readRenderTexture(
    const std::shared_ptr<RenderTexture>& texture) {
    if (!impl_->ready || !texture || texture->frameCount() == 0) return nullptr;
    GpuTexture* g = impl_->textures->renderTarget(texture, impl_->frame);
    if (!g) return nullptr;
    auto out = std::make_shared<Texture2D>(g->width, g->height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g->fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, g->width, g->height, GL_RGBA, GL_UNSIGNED_BYTE, out->editRawData().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    out->apply();
    return out;
}

bool GlRenderer::captureToPng(const std::string& path) {
    auto shot = readPixels();
    if (!ScreenCapture::writePng(*shot, path)) return false;
    Log::info("capture written to " + path);
    return true;
}

}  // namespace orbiclast
