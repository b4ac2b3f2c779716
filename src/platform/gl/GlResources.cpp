/*
 * Turns the program, mesh and texture objects of the engine into GL objects and keeps them for
 * reuse. Each cache follows the same path: look an entry up, build or refresh it when its source's
 * version or content has moved on, and hand back the GL handle. Meshes and textures are keyed by
 * address with a weak owner beside it, so a reused address is noticed, and their collect calls
 * drop entries that died or lay idle. Streamed vertices go through a ring of buffers instead,
 * which needs beginFrame before a frame's first upload. Constructors, destructors and the other
 * calls that issue GL commands need the GL context current.
 */
#include "platform/gl/GlResources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/Files.h"
#include "platform/Log.h"

namespace orbiclast::gl {
namespace {

// A file that cannot be read and an empty one both give an empty string; ProgramCache::get takes
// either as a missing program.
std::string readFile(const std::string& path) {
    FileRead read = Files::read(path);
    return read.ok ? std::move(read.content) : std::string();
}

// Returns the shader's name, or 0 after logging the driver's message and deleting the shader, so
// the caller has nothing to free for a stage that failed.
GLuint compile(GLenum stage, const std::string& source, const std::string& what) {
    const GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // The reported length can be 0 when the driver has nothing to say; one byte at least keeps
        // the string usable as a C buffer.
        std::string log(static_cast<size_t>(std::max(1, length)), '\0');
        glGetShaderInfoLog(s, length, nullptr, log.data());
        Log::error("Shader " + what + " does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Repeat leaves the switch and shares the final return, so a value outside the enum repeats as
// well.
GLenum wrapOf(TextureWrapMode m) {
    switch (m) {
        case TextureWrapMode::Clamp:
            return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror:
            return GL_MIRRORED_REPEAT;
        case TextureWrapMode::Repeat:
            break;
    }
    return GL_REPEAT;
}

template <class T>
size_t bytesOf(const std::vector<T>& v) {
    return v.size() * sizeof(T);
}

}  // namespace

// ---- programs

namespace {

// 64-bit FNV-1a: names a kept binary; a second seed checks its content belongs to the name.
uint64_t fnv1a(std::string_view text, uint64_t hash = 0xcbf29ce484222325ull) {
    for (const char c : text) {
        // The cast drops the sign first: where char is signed, a byte above 127 would otherwise be
        // sign-extended and flip the upper bits of the hash too.
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Opens a kept binary. The layout is these 20 bytes, an 8-byte check, a 4-byte driver format, then
// the driver's own bytes, so the header takes 32. loadBinary refuses a file that starts otherwise,
// so a change of layout needs a change of this text.
constexpr std::string_view kBinaryMagic = "orbiclast program 1\n";

// glGetString may return null, which std::string must not be built from.
std::string glString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

}  // namespace

ProgramCache::ProgramCache(std::string dir, std::string binaryDir)
    : dir_(std::move(dir)), binaryDir_(std::move(binaryDir)) {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // Without a binary format the driver can neither give nor take binaries. An empty folder
    // switches off both loading and keeping, since get tests it before either.
    if (formats <= 0) binaryDir_.clear();
    driver_ = glString(GL_VENDOR) + "\n" + glString(GL_RENDERER) + "\n" + glString(GL_VERSION);
}

// Returns a linked program, or 0 for any file that is absent, malformed, made for another key or
// refused by the driver; get then compiles from source, so no failure here is an error.
GLuint ProgramCache::loadBinary(const std::string& file, uint64_t check) {
    const FileRead read = Files::read(file);
    if (!read.ok) return 0;
    const std::string& c = read.content;
    const size_t head = kBinaryMagic.size() + sizeof(uint64_t) + sizeof(uint32_t);
    // A file of exactly the header's size is refused as well: it holds no program bytes.
    if (c.size() <= head || c.compare(0, kBinaryMagic.size(), kBinaryMagic) != 0) return 0;
    uint64_t stored = 0;
    uint32_t format = 0;
    // Copied out rather than read through a cast pointer, because the fields sit at offsets of the
    // string that need not be aligned for their types.
    std::memcpy(&stored, c.data() + kBinaryMagic.size(), sizeof stored);
    std::memcpy(&format, c.data() + kBinaryMagic.size() + sizeof stored, sizeof format);
    // The file's name is one hash of the key and this is a second one. Two keys that collide in
    // the name still differ here, save for a double collision.
    if (stored != check) return 0;
    const GLuint p = glCreateProgram();
    glProgramBinary(p, format, c.data() + head, static_cast<GLsizei>(c.size() - head));
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    // Drivers may reject a binary at will, for instance after an update. The link status is the
    // way to learn it.
    if (!ok) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Writes what loadBinary reads, field by field in the same order and sizes. Called after a
// successful link from source, so it also replaces a file that loadBinary has just refused.
void ProgramCache::keepBinary(GLuint program, const std::string& file, uint64_t check) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::string binary(static_cast<size_t>(length), '\0');
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) return;
    binary.resize(static_cast<size_t>(written));
    // Brought to a fixed four bytes, the size loadBinary reads back.
    const auto format32 = static_cast<uint32_t>(format);
    std::string error;
    const bool kept = Files::writeAtomically(
        file,
        {kBinaryMagic, std::string_view(reinterpret_cast<const char*>(&check), sizeof check),
         std::string_view(reinterpret_cast<const char*>(&format32), sizeof format32), binary},
        &error);
    // Only the next start is slower without it.
    if (!kept) Log::warning("shader program binary not kept: " + error);
}

// Finds the program behind a GL name by a walk over all that were built; null for 0 or for a
// program made elsewhere.
const Program* ProgramCache::byId(GLuint id) const {
    for (const auto& [name, p] : programs_) {
        if (p->id == id) return p.get();
    }
    return nullptr;
}

ProgramCache::~ProgramCache() {
    for (auto& [name, p] : programs_) glDeleteProgram(p->id);
}

// Marks a variant as not to be tried again and remembers the first such name. Optional variants
// that turn out not to exist go into failed_ directly, so they never count as the first failure.
void ProgramCache::fail(const std::string& name) {
    failed_.insert(name);
    if (firstFailure_.empty()) firstFailure_ = name;
}

#if defined(__EMSCRIPTEN__)
// WebGL 2 is OpenGL ES 3.0, whose subset the shaders keep to; it wants precisions declared.
constexpr const char* kShaderPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
#else
constexpr const char* kShaderPreamble = "#version 330 core\n";
#endif

// Returns the built program for a name, instancing and keywords, building it at first use; null
// when it cannot be had. The result belongs to the cache. A call that builds leaves the new
// program current, while one that finds it cached changes no GL state, so callers bind the program
// themselves.
Program* ProgramCache::get(const std::string& program, bool instanced,
                           const std::vector<std::string>& keywords) {
    // Keywords join in the order given: "lit", instanced, with FOG and RIM becomes "lit
    // (instanced) +FOG +RIM". The same keywords in another order would make a second program.
    std::string name = instanced ? program + " (instanced)" : program;
    for (const std::string& k : keywords) name += " +" + k;
    if (auto it = programs_.find(name); it != programs_.end()) return it->second.get();
    // A failed variant costs one lookup from then on, not a file read and a compile per draw, and
    // its error is logged once.
    if (failed_.count(name)) return nullptr;
    const std::string path = dir_ + "/" + program + ".glsl";
    const std::string body = readFile(path);
    // A source that never mentions INSTANCED would compile to a program that ignores the instance
    // matrices, so the variant is declared absent and the null tells the caller to draw another
    // way.
    if (body.empty() || (instanced && body.find("INSTANCED") == std::string::npos)) {
        if (!instanced) {
            Log::error("Shader program " + path + " is missing; reinstall the game's assets");
            fail(name);
        }
        failed_.insert(name);
        return nullptr;
    }
    // The sphere keywords are optional like INSTANCED: a program that does not test them has no
    // such variant. This is remembered quietly, without an error or a first failure.
    for (const char* optional : {kSphereImpostor, kSphereFootprint}) {
        if (body.find(optional) == std::string::npos &&
            std::find(keywords.begin(), keywords.end(), optional) != keywords.end()) {
            failed_.insert(name);
            return nullptr;
        }
    }
    std::string header = kShaderPreamble;
    if (instanced) header += "#define INSTANCED\n";
    for (const std::string& k : keywords) header += "#define " + k + "\n";
    // The preamble has to stay at the front, as #version must precede everything else. The #line
    // directive restarts the count at the body, so lines in the driver's messages match the .glsl
    // file and not the text with the defines.
    const std::string vertexSource = header + "#define VERTEX\n#line 1\n" + body;
    const std::string fragmentSource = header + "#define FRAGMENT\n#line 1\n" + body;
    std::string file;
    uint64_t check = 0;
    auto p = std::make_unique<Program>();
    if (!binaryDir_.empty()) {
        // The key holds everything the binary depends on: the driver's strings and both full
        // sources with their defines. An edited shader or a new driver therefore asks for another
        // file name and never meets the old binary.
        const std::string key = driver_ + "\n" + vertexSource + "\n" + fragmentSource;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
        file = binaryDir_ + "/" + hex + ".bin";
        check = fnv1a(key, 0x84222325cbf29ce4ull);
        p->id = loadBinary(file, check);
    }
    // Reached with id 0 when binaries are off or none could be loaded.
    if (!p->id) {
        const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name + " (vertex)");
        const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name + " (fragment)");
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            fail(name);
            return nullptr;
        }
        p->id = glCreateProgram();
        // Has to be set before the link, as it takes effect with the next one; without it the
        // driver may not keep a binary to retrieve.
        if (!file.empty()) glProgramParameteri(p->id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        glAttachShader(p->id, vs);
        glAttachShader(p->id, fs);
        glLinkProgram(p->id);
        // Shaders still attached are only flagged for deletion and go with the program, so this
        // frees them on the success path and on the failed link below alike.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
            Log::error("Shader program " + name + " does not link: " + log);
            glDeleteProgram(p->id);
            fail(name);
            return nullptr;
        }
        if (!file.empty()) keepBinary(p->id, file, check);
    }

    GLint count = 0;
    glGetProgramiv(p->id, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i below writes to the current program. Linking and loading a binary both reset
    // uniforms to their defaults, so the units are assigned on either path.
    glUseProgram(p->id);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char buf[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p->id, static_cast<GLuint>(i), sizeof buf, &len, &size, &type, buf);
        std::string uname(buf, static_cast<size_t>(len));
        const GLint loc = glGetUniformLocation(p->id, uname.c_str());
        // Active uniforms without a location, such as members of uniform blocks, cannot be set by
        // glUniform calls.
        if (loc < 0) continue;
        // The u_ prefix is reserved for values the renderer supplies. They get fixed fields and
        // stay out of the uniforms list, and a u_ name not known here is skipped without a trace.
        if (uname.rfind("u_", 0) == 0) {
            if (uname == "u_model")
                p->model = loc;
            else if (uname == "u_view")
                p->view = loc;
            else if (uname == "u_proj")
                p->proj = loc;
            else if (uname == "u_normalMatrix")
                p->normalMatrix = loc;
            else if (uname == "u_cameraPos")
                p->cameraPos = loc;
            else if (uname == "u_lightDir")
                p->lightDir = loc;
            else if (uname == "u_lightColor")
                p->lightColor = loc;
            else if (uname == "u_ambient")
                p->ambient = loc;
            else if (uname == "u_time")
                p->time = loc;
            else if (uname == "u_viewProjInv")
                p->viewProjInv = loc;
            else if (uname == "u_screenSize")
                p->screenSize = loc;
            else if (uname == "u_sphere")
                p->sphere = loc;
            continue;
        }
        Program::Uniform u{uname, loc, type, -1};
        // Samplers take units 0, 1, 2 in the order the driver lists them, once for the program's
        // life. Drawing then only has to bind a texture to u.unit.
        if (type == GL_SAMPLER_2D) {
            u.unit = unit++;
            glUniform1i(loc, u.unit);
        }
        p->uniforms.push_back(std::move(u));
    }
    p->name = name;
    return programs_.emplace(name, std::move(p)).first->second.get();
}

// ---- meshes

MeshCache::~MeshCache() {
    for (auto& [key, m] : meshes_) release(m);
}

// Resetting to a blank GpuMesh brings vao back to 0, which prepare reads as "build anew", and
// clears the versions and marks with it. Deleting buffer name 0 does nothing, so a never-built
// entry may be released too.
void MeshCache::release(GpuMesh& m) {
    glDeleteBuffers(kAttributeCount, m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    m = GpuMesh{};
}

// Rebuilds the whole index buffer, the submeshes one after another, and records each as a first
// index and a count. The buffers of `g` must exist already. The triangle order kept for marks is
// thrown away, so takeMarks has to run afterwards.
void MeshCache::uploadIndices(GpuMesh& g, const Mesh& mesh, RenderStats& stats) {
    std::vector<uint32_t> indices;
    indices.reserve(mesh.triangles().size());
    g.subMeshes.clear();
    const auto n = static_cast<int64_t>(mesh.vertexCount());
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& tris = mesh.getTriangles(s);
        const auto first = static_cast<uint32_t>(indices.size());
        // A trailing incomplete triangle is dropped: 7 indices give two triangles.
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            // A triangle naming a vertex that does not exist is left out, never drawn.
            const int32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            indices.push_back(static_cast<uint32_t>(a));
            indices.push_back(static_cast<uint32_t>(b));
            indices.push_back(static_cast<uint32_t>(c));
        }
        // Added even when no triangle was left in, so positions in this list stay equal to the
        // mesh's submesh numbers.
        g.subMeshes.emplace_back(first, static_cast<uint32_t>(indices.size()) - first);
    }
    // The element buffer binding is part of the vertex array, so the array has to be bound first;
    // otherwise the buffer would be attached to whichever array was bound before.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytesOf(indices)), indices.data(),
                 GL_STATIC_DRAW);
    stats.vertexBytesUploaded += bytesOf(indices);
    // Triangle order again: the marks are taken anew.
    g.order.clear();
    g.slotOf.clear();
    g.unmarked = 0;
    g.marksTaken = 0;
}

// The index range of the first submesh's marked or unmarked triangles, as first index and count.
// takeMarks keeps the unmarked ones in front: with 4 triangles of which 3 are unmarked, and first
// 0, the unmarked part is {0, 9} and the marked part {9, 3}. Before any mark is taken everything
// counts as unmarked.
std::pair<uint32_t, uint32_t> GpuMesh::part(bool marked) const {
    if (subMeshes.empty()) return {0, 0};
    const auto [first, count] = subMeshes.front();
    const uint32_t split = order.empty() ? count : unmarked * 3;
    return marked ? std::make_pair(first + split, count - split) : std::make_pair(first, split);
}

// Moves newly marked triangles of submesh 0 behind the unmarked ones and sends only the index
// slots that changed. order maps a slot to its triangle, slotOf a triangle to its slot, and slots
// from unmarked on hold marked ones. The mark list is read as growing at its end, with marksTaken
// as the place reached.
void MeshCache::takeMarks(GpuMesh& g, const Mesh& mesh, RenderStats& stats) {
    const std::vector<int32_t>& marks = mesh.markedTriangles();
    if (marks.size() == g.marksTaken) return;
    if (marks.size() < g.marksTaken) {
        uploadIndices(g, mesh, stats);  // marks forgotten without a new topology seen
        if (marks.empty()) return;
    }
    const std::vector<int32_t>& tris = mesh.getTriangles(0);
    if (g.order.empty()) {
        // The buffer holds the triangles left in, in triangle order (uploadIndices).
        const auto n = static_cast<int64_t>(mesh.vertexCount());
        // -1 stays for triangles that uploadIndices left out. The test below must match the one
        // there, or slots would no longer name the triangles actually in the buffer.
        g.slotOf.assign(tris.size() / 3, -1);
        for (size_t t = 0; t < tris.size() / 3; ++t) {
            const int32_t a = tris[t * 3], b = tris[t * 3 + 1], c = tris[t * 3 + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            g.slotOf[t] = static_cast<int32_t>(g.order.size());
            g.order.push_back(static_cast<uint32_t>(t));
        }
        g.unmarked = static_cast<uint32_t>(g.order.size());
    }
    slots_.clear();
    for (size_t i = g.marksTaken; i < marks.size(); ++i) {
        const auto t = static_cast<size_t>(marks[i]);
        if (t >= g.slotOf.size()) continue;
        const int32_t slot = g.slotOf[t];
        // Skips left-out triangles and those marked already, so a mark listed twice does not lower
        // unmarked twice.
        if (slot < 0 || static_cast<uint32_t>(slot) >= g.unmarked) continue;
        // Swaps the triangle with the last unmarked one. With order 0 1 2 3 and all unmarked,
        // marking triangle 1 gives 0 3 2 1 and unmarked 3; slots 1 and 3 are to be sent. When the
        // triangle is itself the last, it swaps with itself.
        const uint32_t last = --g.unmarked;
        const uint32_t moved = g.order[last];
        g.order[static_cast<size_t>(slot)] = moved;
        g.slotOf[moved] = slot;
        g.order[last] = static_cast<uint32_t>(t);
        g.slotOf[t] = static_cast<int32_t>(last);
        slots_.push_back(static_cast<uint32_t>(slot));
        slots_.push_back(last);
    }
    g.marksTaken = marks.size();
    if (slots_.empty()) return;
    // Sorting brings neighbouring slots together for the runs below and keeps the unsigned
    // differences between them from wrapping; equal slots differ by 0 and simply join.
    std::sort(slots_.begin(), slots_.end());
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    const uint32_t first = g.subMeshes.empty() ? 0 : g.subMeshes.front().first;
    // Runs of slots, bridging short gaps: fewer calls into the driver for a few more bytes.
    constexpr uint32_t kGap = 4;
    for (size_t i = 0; i < slots_.size();) {
        size_t j = i + 1;
        while (j < slots_.size() && slots_[j] - slots_[j - 1] <= kGap) ++j;
        // Half-open range of slots. Changed slots 2, 5 and 20 give the runs 2 to 6 and 20 to 21;
        // slots 3 and 4 are sent again unchanged.
        const uint32_t from = slots_[i], to = slots_[j - 1] + 1;
        run_.clear();
        for (uint32_t slot = from; slot < to; ++slot) {
            const size_t t = g.order[slot];
            run_.insert(run_.end(),
                        {static_cast<uint32_t>(tris[t * 3]), static_cast<uint32_t>(tris[t * 3 + 1]),
                         static_cast<uint32_t>(tris[t * 3 + 2])});
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER,
                        static_cast<GLintptr>((first + from * 3) * sizeof(uint32_t)),
                        static_cast<GLsizeiptr>(bytesOf(run_)), run_.data());
        stats.vertexBytesUploaded += bytesOf(run_);
        i = j;
    }
}

// Brings the GPU copy of a mesh up to date and returns it, or null for a null mesh. The pointer
// leads into the cache, so it must not be used after a collect that drops the entry. When anything
// but marks had changed, the copy's vertex array is left bound.
GpuMesh* MeshCache::prepare(const MeshRef& meshRef, uint64_t frame, RenderStats& stats) {
    if (!meshRef) return nullptr;
    Mesh& mesh = *meshRef;
    GpuMesh& g = meshes_[&mesh];
    if (g.vao && g.owner.lock() != meshRef) release(g);  // the address was reused
    g.lastUsed = frame;
    const bool fresh = g.vao == 0;
    if (fresh) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(kAttributeCount, g.vbo);
        glGenBuffers(1, &g.ebo);
        g.owner = meshRef;
    }
    // Marks are followed by their count and not by the version, so they are looked at even when
    // the mesh is otherwise unchanged.
    if (!fresh && g.version == mesh.version()) {
        takeMarks(g, mesh, stats);
        return &g;
    }

    const Mesh::Dirty dirty = mesh.takeDirty();
    const auto count = static_cast<uint32_t>(mesh.vertexCount());
    // Without a recorded range the change cannot be narrowed down: send everything.
    const bool whole = fresh || count != g.vertexCount || g.dynamic != mesh.isDynamic() ||
                       (dirty.empty() && mesh.topologyVersion() == g.topologyVersion);
    const void* data[kAttributeCount] = {mesh.vertices().data(), mesh.normals().data(),
                                         mesh.uv().data(), mesh.tangents().data(),
                                         mesh.colors().data()};
    const size_t sizes[kAttributeCount] = {mesh.vertices().size(), mesh.normals().size(),
                                           mesh.uv().size(), mesh.tangents().size(),
                                           mesh.colors().size()};
    const GLint comps[kAttributeCount] = {3, 3, 2, 4, 4};
    const uint32_t bits[kAttributeCount] = {Mesh::kPositions, Mesh::kNormals, Mesh::kUv,
                                            Mesh::kTangents, Mesh::kColors};
    const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;

    glBindVertexArray(g.vao);
    bool sentAny = false;
    for (int a = 0; a < kAttributeCount; ++a) {
        // An array whose length differs from the vertex count, an empty one included, is treated
        // as absent. Uploading it would let draws read past its end.
        const bool present = count > 0 && sizes[a] == count;
        const size_t stride = static_cast<size_t>(comps[a]) * sizeof(float);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo[a]);
        // An array that has appeared or gone since the last upload needs storage made or the
        // attribute switched off; the dirty range cannot express that.
        if (whole || present != g.present[a]) {
            if (present) {
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * stride), data[a],
                             usage);
                stats.vertexBytesUploaded += count * stride;
                glEnableVertexAttribArray(static_cast<GLuint>(a));
                // Records the buffer now bound to GL_ARRAY_BUFFER in the vertex array, hence the
                // bind above. Later refreshes with glBufferSubData keep that link.
                glVertexAttribPointer(static_cast<GLuint>(a), comps[a], GL_FLOAT, GL_FALSE, 0,
                                      nullptr);
            } else {
                glDisableVertexAttribArray(static_cast<GLuint>(a));
            }
            g.present[a] = present;
            // Set only for arrays (re)made or switched off. A range refresh leaves it false, which
            // is what lets the statistics below count the mesh as partial.
            sentAny = true;
        } else if (present && (dirty.attributes & bits[a]) && dirty.begin < dirty.end) {
            // The range may reach past the vertices there are. With a range of 10 to 20 and 15
            // vertices, 5 positions of 12 bytes go to byte offset 120.
            const uint32_t end = std::min(dirty.end, count);
            if (dirty.begin < end) {
                const auto* bytes = static_cast<const uint8_t*>(data[a]);
                glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(dirty.begin * stride),
                                static_cast<GLsizeiptr>((end - dirty.begin) * stride),
                                bytes + dirty.begin * stride);
                stats.vertexBytesUploaded += (end - dirty.begin) * stride;
            }
        }
    }
    if (whole) {
        ++stats.meshFullUploads;
    } else if (!sentAny) {
        ++stats.meshPartialUploads;
    } else {
        ++stats.meshFullUploads;
    }
    if (whole || dirty.topology || mesh.topologyVersion() != g.topologyVersion) {
        uploadIndices(g, mesh, stats);
    }
    g.vertexCount = count;
    g.dynamic = mesh.isDynamic();
    g.version = mesh.version();
    g.topologyVersion = mesh.topologyVersion();
    // Has to follow uploadIndices, which puts the buffer back in plain triangle order and forgets
    // the marks taken.
    takeMarks(g, mesh, stats);
    return &g;
}

// Drops copies whose mesh died or that went unused for more than idleFrames: with 300, a mesh last
// used in frame 100 stays through frame 400 and goes in 401. `frame` must not run behind the value
// given to prepare, as the unsigned difference would wrap. A dropped mesh still in use is simply
// uploaded again.
void MeshCache::collect(uint64_t frame, uint64_t idleFrames) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired() || frame - it->second.lastUsed > idleFrames) {
            release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives absent attributes a constant: normal towards -z, uv 0, tangent along +x, white colour.
// These values belong to the context and not to the vertex array, so they must be set again before
// a draw whose mesh lacks other arrays than the previous one.
void setDefaultAttributes(const bool present[kAttributeCount]) {
    if (!present[kNormal]) glVertexAttrib4f(kNormal, 0.0f, 0.0f, -1.0f, 0.0f);
    if (!present[kUv]) glVertexAttrib4f(kUv, 0.0f, 0.0f, 0.0f, 0.0f);
    if (!present[kTangent]) glVertexAttrib4f(kTangent, 1.0f, 0.0f, 0.0f, 1.0f);
    if (!present[kColor]) glVertexAttrib4f(kColor, 1.0f, 1.0f, 1.0f, 1.0f);
}

// ---- textures

TextureCache::~TextureCache() {
    for (auto& [key, t] : textures_) release(t);
}

void TextureCache::release(GpuTexture& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    if (t.id) glDeleteTextures(1, &t.id);
    t = GpuTexture{};
}

// Finds or makes the GL texture for an object, without content or a binding. An entry left by a
// dead texture at the same address is released first, so its size and version are not mistaken for
// the new one's.
GpuTexture& TextureCache::entry(const std::shared_ptr<Texture>& texture) {
    GpuTexture& g = textures_[texture.get()];
    if (g.id && g.owner.lock() != texture) release(g);
    if (!g.id) {
        glGenTextures(1, &g.id);
        g.owner = texture;
        g.version = 0;
    }
    return g;
}

// Works on the texture bound to the active unit, which must be g's. The settings last applied are
// remembered, so an unchanged texture costs no GL calls; clearing samplerSet forces them through.
void TextureCache::applySampler(GpuTexture& g, const Texture& t) {
    if (g.samplerSet && g.wrapU == t.wrapModeU && g.wrapV == t.wrapModeV &&
        g.filter == t.filterMode) {
        return;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapOf(t.wrapModeU)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapOf(t.wrapModeV)));
    const bool point = t.filterMode == FilterMode::Point;
    const GLint mipFilter = t.filterMode == FilterMode::BilinearMips ? GL_LINEAR_MIPMAP_NEAREST
                                                                     : GL_LINEAR_MIPMAP_LINEAR;
    // Mip filters are used only when the levels were really uploaded. A texture sampled with a mip
    // filter but lacking its levels is incomplete and reads as black, which would hit a filter
    // mode changed without new pixels, or a render texture.
    const GLint minFilter = point ? GL_NEAREST : (g.mipmaps ? mipFilter : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    g.wrapU = t.wrapModeU;
    g.wrapV = t.wrapModeV;
    g.filter = t.filterMode;
    g.samplerSet = true;
}

// Puts a texture on a unit, uploading it first when its version changed, and returns its GL name,
// 0 when there is none to use. A null texture becomes the white one, so a shader that multiplies
// by it is left unaffected. The unit stays active afterwards.
GLuint TextureCache::bind(const std::shared_ptr<Texture>& texture, GLuint unit, uint64_t frame,
                          RenderStats& stats) {
    std::shared_ptr<Texture> t = texture ? texture : Texture2D::whiteTexture();
    glActiveTexture(GL_TEXTURE0 + unit);
    if (auto rt = std::dynamic_pointer_cast<RenderTexture>(t)) {
        GpuTexture* g = renderTarget(rt, frame);
        glBindTexture(GL_TEXTURE_2D, g ? g->id : 0);
        if (g) applySampler(*g, *rt);
        return g ? g->id : 0;
    }
    auto* tex2d = dynamic_cast<Texture2D*>(t.get());
    if (!tex2d) return 0;
    GpuTexture& g = entry(t);
    g.lastUsed = frame;
    glBindTexture(GL_TEXTURE_2D, g.id);
    if (g.version != t->version()) {
        const bool mip =
            t->filterMode == FilterMode::Trilinear || t->filterMode == FilterMode::BilinearMips;
        // Rows are tightly packed. Under the default alignment of 4, a one-byte-per-pixel row 5
        // wide would be read as 8 bytes and the picture would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool alphaOnly = tex2d->gpuAlphaOnly;
        // Existing storage can be overwritten in place only when size and format match and
        // something was uploaded before; otherwise it is allocated anew.
        const bool replace = g.width == t->width() && g.height == t->height() && g.version != 0 &&
                             g.alphaOnly == alphaOnly;
        g.alphaOnly = alphaOnly;
        uploadLevel(0, t->width(), t->height(), tex2d->rawData().data(), alphaOnly, replace);
        // Levels above 0 can be replaced only if the last upload made them, which the old
        // g.mipmaps still tells here; it is updated two lines on.
        if (mip) uploadMipmaps(*tex2d, replace && g.mipmaps);
        // The minification filter depends on whether levels exist, so applySampler must not take
        // its early return.
        if (mip != g.mipmaps) g.samplerSet = false;
        g.mipmaps = mip;
        g.width = t->width();
        g.height = t->height();
        g.version = t->version();
        ++stats.textureUploads;
    }
    applySampler(g, *t);
    return g.id;
}

// The levels are made here rather than by glGenerateMipmap: a software driver builds that
// blit's shader afresh, uncached, for every kind of texture it meets, tens of milliseconds of
// a start-up each, where halving a planet's texture here takes about one.
void TextureCache::uploadMipmaps(const Texture2D& t, bool replace) {
    const uint8_t* pixels = t.rawData().data();
    int w = t.width(), h = t.height();
    for (GLint level = 1; w > 1 || h > 1; ++level) {
        // Two buffers take turns because each level is halved from the previous one: level 1 fills
        // buffer 1, level 2 reads that and fills buffer 0. With a single buffer the source would
        // be overwritten while being read.
        std::vector<uint8_t>& out = levels_[level & 1];
        const glm::ivec2 size = halveRgba8(pixels, w, h, out);
        uploadLevel(level, size.x, size.y, out.data(), t.gpuAlphaOnly, replace);
        pixels = out.data();
        w = size.x;
        h = size.y;
    }
}

// Sends one level to the bound texture. Alpha-only textures keep just the fourth byte of each
// pixel, in a single red channel, at a quarter of the memory; a shader then finds the alpha in
// red.
void TextureCache::uploadLevel(GLint level, int width, int height, const uint8_t* rgba,
                               bool alphaOnly, bool replace) {
    const void* data = rgba;
    if (alphaOnly) {
        alpha_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (size_t i = 0; i < alpha_.size(); ++i) alpha_[i] = rgba[i * 4 + 3];
        data = alpha_.data();
    }
    const GLenum format = alphaOnly ? GL_RED : GL_RGBA;
    if (replace) {
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, format, GL_UNSIGNED_BYTE, data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, level, alphaOnly ? GL_R8 : GL_RGBA8, width, height, 0, format,
                     GL_UNSIGNED_BYTE, data);
    }
}

// Returns the texture with its framebuffer, remade when the render texture's version changed, or
// null when there is no texture or the driver cannot draw into it. Remaking discards the old
// picture and leaves the texture bound on the active unit.
GpuTexture* TextureCache::renderTarget(const std::shared_ptr<RenderTexture>& rt, uint64_t frame) {
    if (!rt) return nullptr;
    GpuTexture& g = entry(rt);
    g.lastUsed = frame;
    if (g.version == rt->version() && g.fbo) return &g;
    glBindTexture(GL_TEXTURE_2D, g.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt->width(), rt->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    g.samplerSet = false;
    g.mipmaps = false;
    applySampler(g, *rt);
    if (!g.fbo) glGenFramebuffers(1, &g.fbo);
    // This can run while another target is being drawn into, for example when a material samples a
    // render texture for the first time, so the framebuffer binding is put back afterwards.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.id, 0);
    if (rt->hasDepth()) {
        if (!g.depth) glGenRenderbuffers(1, &g.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt->width(), rt->height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // A new target starts transparent, so sampling it before its first draw shows nothing.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        Log::error("Render texture " + std::to_string(rt->width()) + "x" +
                   std::to_string(rt->height()) + " is not usable as a draw target on this GPU");
        return nullptr;
    }
    // Recorded only once the target has proved usable, so a failed attempt does not pass for a
    // finished one.
    g.width = rt->width();
    g.height = rt->height();
    g.version = rt->version();
    return &g;
}

// The same rule as MeshCache::collect. For a render texture the drawn picture goes with the entry,
// as there are no pixels on the CPU to restore it from.
void TextureCache::collect(uint64_t frame, uint64_t idleFrames) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired() || frame - it->second.lastUsed > idleFrames) {
            release(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- streamed geometry

StreamBuffer::StreamBuffer() {
    // One vertex array per buffer, with the layout set once. Growing a buffer later replaces its
    // storage but not its name, so these pointers stay valid. No storage is allocated here; upload
    // does that when it is needed.
    glGenVertexArrays(kBuffers, vao_);
    glGenBuffers(kBuffers, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(StreamVertex));
    for (int i = 0; i < kBuffers; ++i) {
        glBindVertexArray(vao_[i]);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_[i]);
        glEnableVertexAttribArray(kPosition);
        glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(StreamVertex, position)));
        glEnableVertexAttribArray(kUv);
        glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(StreamVertex, uv)));
        glEnableVertexAttribArray(kColor);
        glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(StreamVertex, color)));
    }
}

StreamBuffer::~StreamBuffer() {
    glDeleteBuffers(kBuffers, vbo_);
    glDeleteVertexArrays(kBuffers, vao_);
}

// Moves on to the next buffer, so that this frame's writes do not land in storage the GPU may
// still be reading for the previous frame.
void StreamBuffer::beginFrame() {
    current_ = (current_ + 1) % kBuffers;
    used_ = 0;
}

// Appends vertices to the frame's buffer and returns the index of the first, to be passed as the
// start of the draw. The matching vertex array is left bound.
GLint StreamBuffer::upload(const std::vector<StreamVertex>& vertices, RenderStats&) {
    constexpr size_t kStride = sizeof(StreamVertex);
    glBindVertexArray(vao_[current_]);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_[current_]);
    size_t& capacity = capacity_[current_];
    // With room for 4096, 4000 used and 200 more to come, new storage for 8192 is made and the 200
    // go to its start. Doubling keeps such growth rare.
    if (vertices.size() > capacity - used_) {
        // Draws already made keep the storage they read; the frame goes on in larger storage.
        capacity = std::max({capacity * 2, used_ + vertices.size(), size_t{4096}});
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * kStride), nullptr,
                     GL_STREAM_DRAW);
        used_ = 0;
    }
    const size_t first = used_;
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * kStride),
                    static_cast<GLsizeiptr>(bytesOf(vertices)), vertices.data());
    used_ += vertices.size();
    return static_cast<GLint>(first);
}

}  // namespace orbiclast::gl
