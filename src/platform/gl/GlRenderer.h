#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Texture.h"

namespace orbiclast {

class Scene;

// Counters of the last rendered frame (for tests and the frame-time overlay).
struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int meshFullUploads = 0;         // meshes uploaded whole (new, resized, or changed untracked)
    int meshPartialUploads = 0;      // meshes refreshed from their dirty range
    size_t vertexBytesUploaded = 0;  // mesh vertex data sent this frame (not streamed geometry)
    int textureUploads = 0;
    int instancedItems = 0;  // renderers drawn within instanced draws
    // Cameras with Camera::retainTarget: picture kept as it was, new renderers drawn over it,
    // the part where renderers were taken away drawn anew (new ones then drawn over it), or
    // all drawn anew.
    int keptUnchanged = 0;
    int keptAdded = 0;
    int keptPatched = 0;
    int keptRedrawn = 0;
    // Tiles of a patch over a deep pile of copies: settled by the newest copies alone, or
    // drawn from all.
    int pileTilesSettled = 0;
    int pileTilesDrawn = 0;
    // Skies shaded (over the whole view, or behind the scene), and skies copied from the
    // picture kept while the view holds still.
    int skyDraws = 0;
    int skyCopies = 0;
    // Stars of the built-in star field drawn as their own small triangles (Settings::starSprites).
    int stars = 0;
    // With GlRenderer::setCountFragments, where the driver counts them: fragment shader runs
    // and samples that passed the depth test in the 3D pass (cameras, not the UI); 0 otherwise.
    uint64_t fragmentsShaded = 0;
    uint64_t samplesPassed = 0;
    // The same counts per program (its name and keywords, as the program cache names it), in
    // the order the frame first drew each.
    struct ProgramFragments {
        std::string program;
        int draws = 0;
        uint64_t shaded = 0;
        uint64_t passed = 0;
    };
    std::vector<ProgramFragments> fragmentsByProgram;
};

// Draws a scene with OpenGL 3.3 core (shaders kept to the GLES 3.0 subset). Needs a current GL
// context on the calling thread for its whole life (the window backend makes one); GL itself
// never appears in this header.
//
// A frame: every enabled camera on an active object in drawing order (see Camera): target,
// clear, sky, opaque renderers, then transparent ones sorted back to front by the camera's
// transparency sort mode; then the UI canvases over the screen (see Ui). Neighbours in that
// order with one mesh, one material and one slot are drawn as one instanced draw when the
// material's program has an instanced variant (it tests INSTANCED). A camera with
// `retainTarget` keeps its picture between frames (see Camera). GPU copies of meshes
// and textures are kept per object and refreshed from their change counters; copies of objects
// that died are dropped a little later.
class GlRenderer {
public:
    struct Settings {
        // Folder of the GLSL programs; empty: shaders/ of the assets folder in use (see
        // Resources).
        std::string shaderDir;
        // The built-in star sky ("Skybox/Stars") of a perspective camera as a small triangle
        // per star in view over the cleared sky colour, not a pass over every pixel of the
        // view; false draws it as any other sky.
        bool starSprites = true;
        // Folder where linked shader programs are kept as the driver's binaries, to load
        // instead of compiling at the next start (see ProgramCache); empty keeps none.
        std::string programCacheDir;
    };

    GlRenderer();
    explicit GlRenderer(Settings settings);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Checks the context and builds the core programs; false (logged with what to install)
    // when the context is too old or the shaders cannot be built. Installs the screen capture
    // reader (ScreenCapture) for as long as this renderer lives.
    bool init();
    bool ready() const;
    // The first shader program a draw asked for that could not be built (logged with its
    // cause); empty while all could. The scene is then drawn wrongly, so callers stop.
    std::string programFailure() const;

    // Draws the scene into the default framebuffer of Screen::width() x Screen::height().
    void render(const Scene& scene);
    const RenderStats& stats() const;

    // The drawn frame (the back buffer, before present), row 0 at the bottom, opaque.
    std::shared_ptr<Texture2D> readPixels();
    // The current content of a render texture a camera drew into (null if it was never drawn).
    std::shared_ptr<Texture2D> readRenderTexture(const std::shared_ptr<RenderTexture>& texture);
    // readPixels + PNG + write; false (logged) on failure.
    bool captureToPng(const std::string& path);

    // For benchmarks: draws the straightforward way, every pixel of every full-screen pass and
    // every kept picture drawn anew each frame, to compare the renderer's savings against.
    void setPlainDrawing(bool on);
    // For benchmarks: counts fragments and samples in RenderStats (the driver's pipeline
    // statistics; each frame waits for its counts). False when the driver has no such counts.
    bool setCountFragments(bool on);

    // Where shader programs are looked for by default.
    static std::string defaultShaderDir();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbiclast
