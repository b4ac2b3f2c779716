#pragma once

// Internal to the GL renderer: the only headers that include GL. Game code never sees them.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>  // WebGL 2
#else
#include <epoxy/gl.h>
#endif

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Mesh.h"
#include "platform/Texture.h"
#include "platform/gl/GlRenderer.h"

namespace orbiclast::gl {

// Vertex attribute locations shared by every program (layout(location = N) in the shaders).
enum AttributeLocation : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kTangent = 3, kColor = 4 };
// The per-instance model matrix of instanced programs: four columns at 5..8.
constexpr GLuint kInstanceModel = 5;
constexpr int kAttributeCount = 5;
// The keywords of a program's variants that ray-cast a sphere (Renderer::setSphereImpostor):
// on a polygon about its outline, and with kSphereFootprint too, on a mesh's triangles taken
// to the sphere, only the depth. Asked of a program that never mentions one, ProgramCache::get
// gives null without a log.
constexpr const char* kSphereImpostor = "SPHERE_IMPOSTOR";
constexpr const char* kSphereFootprint = "SPHERE_FOOTPRINT";

struct Program {
    struct Uniform {
        std::string name;
        GLint location = -1;
        GLenum type = 0;
        int unit = -1;  // texture unit for samplers
    };
    GLuint id = 0;
    std::string name;               // with " (instanced)" and " +KEYWORD" for each keyword
    std::vector<Uniform> uniforms;  // material-driven uniforms (names not starting with "u_")
    GLint model = -1, view = -1, proj = -1, normalMatrix = -1, cameraPos = -1, lightDir = -1,
          lightColor = -1, ambient = -1, time = -1, viewProjInv = -1, screenSize = -1, sphere = -1;
};

// Programs compiled on first use from <dir>/<name>.glsl. The file holds both stages: the
// vertex stage is compiled with VERTEX defined, the fragment stage with FRAGMENT.
//
// With a `binaryDir`, a linked program's driver binary is kept there (glGetProgramBinary,
// written with Files::writeAtomically) under a name made of the driver's vendor, renderer and
// version strings and the sources, and loaded in place of compiling the next time: a driver's
// front end and linker cost a start-up most of its time otherwise. A binary that is damaged,
// from another driver or refused by this one is compiled anew and replaced.
class ProgramCache {
public:
    explicit ProgramCache(std::string dir, std::string binaryDir = {});
    ~ProgramCache();
    // Null when the program cannot be built (logged once). The instanced variant is built
    // with INSTANCED defined; null without a log when the program has none. Each keyword
    // (a material's, see Material::keywords) is defined as well.
    Program* get(const std::string& name, bool instanced = false,
                 const std::vector<std::string>& keywords = {});
    const std::string& directory() const { return dir_; }
    // The first program that could not be built (missing, not compiling or not linking), with
    // its keywords; empty while every program asked for was built.
    const std::string& firstFailure() const { return firstFailure_; }
    // The program of this GL name, or null.
    const Program* byId(GLuint id) const;

private:
    void fail(const std::string& name);
    // The program linked from a kept binary, or 0.
    GLuint loadBinary(const std::string& file, uint64_t check);
    void keepBinary(GLuint program, const std::string& file, uint64_t check);

    std::string dir_;
    std::string binaryDir_;  // empty: no binaries kept
    std::string driver_;     // vendor, renderer and version strings
    std::string firstFailure_;
    std::map<std::string, std::unique_ptr<Program>> programs_;
    std::set<std::string> failed_;
};

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo[kAttributeCount] = {};
    GLuint ebo = 0;
    bool present[kAttributeCount] = {};
    uint32_t vertexCount = 0;
    std::vector<std::pair<uint32_t, uint32_t>> subMeshes;  // first index, index count
    // The first set's triangles in index-buffer order once any is marked (Mesh::markTriangle):
    // the unmarked ones first, the marked after them, so each part is one index range. A mark
    // swaps its triangle with the last unmarked one, two triangles' indices to upload.
    std::vector<uint32_t> order;  // slot -> triangle
    std::vector<int32_t> slotOf;  // triangle -> slot, -1 for a triangle left out
    uint32_t unmarked = 0;        // slots before the marked ones, while `order` is in use
    size_t marksTaken = 0;
    // The index range of the first set's unmarked (`marked` false) or marked triangles.
    std::pair<uint32_t, uint32_t> part(bool marked) const;
    bool hasMarked() const { return !order.empty() && unmarked < order.size(); }
    uint64_t version = ~0ull;
    uint64_t topologyVersion = ~0ull;
    bool dynamic = false;
    std::weak_ptr<Mesh> owner;
    uint64_t lastUsed = 0;
};

// GPU copies of meshes, refreshed by the mesh's change tracking: a new or resized mesh is
// uploaded whole, an edited one only in its dirty vertex range.
class MeshCache {
public:
    ~MeshCache();
    GpuMesh* prepare(const MeshRef& mesh, uint64_t frame, RenderStats& stats);
    // Drops meshes that died or were not drawn for `idleFrames`.
    void collect(uint64_t frame, uint64_t idleFrames);

private:
    void release(GpuMesh& m);
    void uploadIndices(GpuMesh& g, const Mesh& mesh, RenderStats& stats);
    void takeMarks(GpuMesh& g, const Mesh& mesh, RenderStats& stats);
    std::vector<uint32_t> slots_;  // scratch of takeMarks
    std::vector<uint32_t> run_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
};

struct GpuTexture {
    GLuint id = 0;
    GLuint fbo = 0;
    GLuint depth = 0;
    int width = 0, height = 0;
    uint64_t version = 0;
    bool mipmaps = false;
    bool alphaOnly = false;  // GL_R8 of the alpha channel (Texture2D::gpuAlphaOnly)
    TextureWrapMode wrapU = TextureWrapMode::Repeat, wrapV = TextureWrapMode::Repeat;
    FilterMode filter = FilterMode::Bilinear;
    bool samplerSet = false;
    std::weak_ptr<Texture> owner;
    uint64_t lastUsed = 0;
};

class TextureCache {
public:
    ~TextureCache();
    // The GL name of the texture, uploaded or refreshed as needed (white for null).
    GLuint bind(const std::shared_ptr<Texture>& texture, GLuint unit, uint64_t frame,
                RenderStats& stats);
    // The framebuffer of a render texture, made or resized as needed; 0 when incomplete.
    GpuTexture* renderTarget(const std::shared_ptr<RenderTexture>& texture, uint64_t frame);
    void collect(uint64_t frame, uint64_t idleFrames);

private:
    GpuTexture& entry(const std::shared_ptr<Texture>& texture);
    void release(GpuTexture& t);
    void applySampler(GpuTexture& g, const Texture& t);
    void uploadMipmaps(const Texture2D& t, bool replace);
    // One level of RGBA8 pixels, or of their alpha channel as GL_R8.
    void uploadLevel(GLint level, int width, int height, const uint8_t* rgba, bool alphaOnly,
                     bool replace);
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::vector<uint8_t> levels_[2];  // scratch of uploadMipmaps
    std::vector<uint8_t> alpha_;      // scratch of uploadLevel
};

// Interleaved vertices for geometry built each frame (lines, particles, sky, UI).
struct StreamVertex {
    float position[3];
    float uv[2];
    float color[4];
};

class StreamBuffer {
public:
    StreamBuffer();
    ~StreamBuffer();
    // Starts a frame's uploads in the storage the frame before last used.
    void beginFrame();
    // Uploads and binds the vertex array; returns the index of the first vertex, which draws
    // pass as glDrawArrays' `first`. A frame's uploads go one after another into one of a few
    // buffers taken in turn, so no upload waits for a draw of the frame before and none makes
    // the driver allocate new storage (orphaning on every draw measured a few per cent slower
    // under software GL).
    GLint upload(const std::vector<StreamVertex>& vertices, RenderStats& stats);
    GLuint vao() const { return vao_[current_]; }

private:
    static constexpr int kBuffers = 3;
    GLuint vao_[kBuffers] = {};
    GLuint vbo_[kBuffers] = {};
    size_t capacity_[kBuffers] = {};  // in vertices
    int current_ = 0;
    size_t used_ = 0;
};

// Sets the generic values of attributes a mesh lacks.
void setDefaultAttributes(const bool present[kAttributeCount]);

}  // namespace orbiclast::gl
