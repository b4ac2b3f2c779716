#pragma once

// Internal to the GL renderer: its state and passes, shared by the files that implement them
// (GlRenderer.cpp: frames, cameras, draws, UI, read-back; GlSky.cpp: the sky; GlStars.cpp: the
// star sky star by star).

#include <cstdint>
#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Material.h"
#include "platform/MeshBatch.h"
#include "platform/Shader.h"
#include "platform/gl/DrawList.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/GlResources.h"

namespace orbiclast {

namespace gl {

// The sky as a camera last drew it. While the camera's rotation, projection, viewport size
// and every input of the sky's program stay as they were, a still camera copies this picture
// instead of shading every sky pixel again.
struct SkyPicture {
    std::weak_ptr<const Component> camera;
    GLuint fbo = 0;
    GLuint color = 0;
    int width = 0;
    int height = 0;
    std::vector<uint64_t> key;  // what the picture shows, or what the last frame asked for
    bool valid = false;         // the picture shows `key`
};

// The stars of the built-in star sky at one density: the lit cells of its three layers whose
// star's light reaches the layer's sphere, hashed as the star program hashes them (against a
// threshold a hair low, so a cell the program leaves dark may be listed, none it lights missed).
struct StarField {
    struct Star {
        glm::vec3 direction;  // of the star's centre
        glm::vec3 cell;       // its cell in its layer's grid
        float layer = 0.0f;   // 0, 1, 2: near, middle, far
        float spread = 0.0f;  // tangent of the angle its light reaches from the centre
    };
    float density = -1.0f;  // what the list was made for (clamped as the shader clamps it)
    std::vector<Star> stars;

    // The stars at a density (some 7 ms of hashing at the default one: listed off the drawing
    // thread for the density the sky has when the renderer starts).
    static StarField of(float density);
    static float densityOf(const Material& sky);
};

void applyState(const RenderState& s);

// A material's input as the renderer resolves it: the material's own value, else the shader
// globals', else its shader's default; `find` calls one of MaterialProperties' find functions.
template <class Find>
auto resolve(const Material& m, Find find) {
    auto value = find(m.properties());
    if (!value) value = find(Shader::globals());
    if (!value) value = find(m.shader()->defaults());
    return value;
}

}  // namespace gl

struct GlRenderer::Impl {
    Settings settings;
    std::unique_ptr<gl::ProgramCache> programs;
    std::unique_ptr<gl::MeshCache> meshes;
    std::unique_ptr<gl::TextureCache> textures;
    std::unique_ptr<gl::StreamBuffer> stream;
    RenderStats stats;
    uint64_t frame = 0;
    bool ready = false;
    bool plain = false;
    GLuint fragmentQueries[2] = {};  // fragment shader runs, samples passed; 0: not counting
    // Set while the cameras draw and fragments are counted: each draw then counts its own.
    bool countingDraws = false;
    // Counts the fragments of the draw made while it lives into stats (by the current program).
    struct CountedDraw {
        explicit CountedDraw(Impl& impl);
        ~CountedDraw();
        CountedDraw(const CountedDraw&) = delete;
        CountedDraw& operator=(const CountedDraw&) = delete;
        Impl& d;
    };
    std::vector<gl::StreamVertex> scratch;
    std::vector<glm::mat4> instances;
    GLuint instanceBuffer = 0;
    std::unordered_map<const Camera*, gl::KeptDrawing> kept;
    std::unordered_map<const Camera*, gl::SkyPicture> skies;
    gl::StarField starField;
    std::vector<std::string> starKeywords;
    std::future<gl::StarField> starFieldMaking;  // started by init, taken at the first use

    ~Impl();

    // The screen is cleared (black, depth far) once a frame, when it is first drawn on, and not
    // at all when its first camera covers and clears it: cameras with a texture target draw
    // first, and a clear left behind when drawing moves to another target would be a batch
    // of the driver's own.
    bool screenCleared = false;
    void clearScreen();
    void renderCamera(const Scene& scene, Camera& camera, const gl::Lighting& light);
    bool drawKept(const Scene& scene, Camera& camera, const gl::View& v, const gl::Lighting& light,
                  const glm::ivec4& viewport, const gl::GpuTexture& target);
    // Clears the camera's target as its clear flags say. A sky is then in the target, or, when
    // `skyBehind` allows and the kept sky picture does not fit, left out: the call returns true
    // and the sky is to be drawn behind the opaque renderers (drawLists).
    bool clearTarget(const Camera& camera, const gl::View& v, bool skyBehind);
    // The sky a camera with CameraClearFlags::Skybox shows (null: none).
    static const Material* skyOf(const Camera& camera);
    // The whole sky, or with `behind` only the pixels that nothing has been drawn on.
    void drawSky(const Material& sky, const gl::View& v, bool behind);
    void drawViewportTriangle();
    // Copies the camera's kept sky picture into the viewport (`target` framebuffer, `viewport`
    // rectangle), drawing it first when the view has held still since the last frame; false
    // when there is no fitting picture (the sky moves by itself, or the view changed).
    bool copyKeptSky(const Camera& camera, const Material& sky, const gl::View& v, GLuint target,
                     const glm::ivec4& viewport);
    void collectSkies();
    // The star sky as a triangle per star in view over its cleared colour (with the depth); false,
    // having drawn nothing, when the sky is not the star field or the view is no fit for it.
    bool drawStarSprites(const Material& sky, const gl::View& v);
    // Draws a deep pile of one batch's copies (`old`, within `batchRange`) anew where the
    // scene's change boxes meet `patch` of `target`, from its newest copies alone where those
    // decide the bytes; false, having drawn nothing, when `old` is not such a pile.
    bool drawPile(const Scene& scene, const Camera& camera, const gl::DrawLists& old,
                  const gl::View& v, const gl::Lighting& light, const glm::mat4& viewProj,
                  const glm::ivec4& viewport, const glm::ivec4& patch,
                  const gl::GpuTexture& target);
    // A framebuffer drawing into `target` with a stencil of its size; false when the driver
    // cannot make one.
    bool pileFramebuffer(const gl::GpuTexture& target);
    struct {
        GLuint fbo = 0;
        GLuint stencil = 0;
        GLuint color = 0;  // the texture attached, 0 while none is usable
        int width = 0, height = 0;
    } pile;
    std::vector<uint32_t> pileIds;
    std::vector<Bounds> pileBoxes;
    std::vector<glm::ivec4> pileRects;
    bool softwareRaster = false;  // the driver draws on the CPU (llvmpipe, SwiftShader)
    std::vector<glm::vec4> pileAreas;
    std::vector<uint8_t> pileOpen;  // per tile: 0 settled, 1 to draw, 2 marked
    std::vector<uint8_t> pileBytes[2];
    // Opaque items, then the sky behind them when given, then transparent items.
    void drawLists(const gl::DrawLists& lists, const gl::View& v, const gl::Lighting& light,
                   const Material* skyBehind = nullptr);
    // Draws items[first] and the neighbours it can share an instanced draw with; returns how
    // many items it took.
    size_t drawMeshRun(const std::vector<gl::DrawItem>& items, size_t first, const gl::View& v,
                       const gl::Lighting& light);
    void draw(const gl::DrawItem& item, const gl::View& v, const gl::Lighting& light);
    // The item's mesh `g` as its renderer's sphere (Renderer::setSphereImpostor), on a polygon
    // around the sphere's outline, and its marked triangles; false, having drawn nothing, when
    // the item is no such sphere now or its program has no such variants.
    bool drawSphere(const gl::DrawItem& item, const gl::GpuMesh& g, const gl::View& v,
                    const gl::Lighting& light);
    std::vector<std::string> sphereKeywords;
    std::vector<std::string> footprintKeywords;
    // `n` copies of a triangle range of `g` at `models`, with the program bound.
    void drawInstanced(const gl::GpuMesh& g, uint32_t firstIndex, uint32_t count,
                       const glm::mat4* models, size_t n);
    // A MeshBatch's copies in `batchRange`.
    void drawBatch(const gl::DrawItem& item, const gl::View& v, const gl::Lighting& light);
    MeshBatch::Range batchRange;
    // `keywords`: the program's keywords when not the material's own (see keywordsOf).
    bool bindMaterial(const Material& m, const gl::View& v, const gl::Lighting& light,
                      const glm::mat4& model, gl::Program** used, bool instanced = false,
                      const std::vector<std::string>* keywords = nullptr);
    // The keywords an item draws with: its material's, with its renderer's added one.
    const std::vector<std::string>& keywordsOf(const gl::DrawItem& item);
    std::vector<std::string> itemKeywords;
    // `keywords` with `added` among them, in order, in `out` (whose storage is reused).
    static const std::vector<std::string>& withKeyword(const std::vector<std::string>& keywords,
                                                       const std::string& added,
                                                       std::vector<std::string>& out);
    void drawUi(const Scene& scene);
};

}  // namespace orbiclast
