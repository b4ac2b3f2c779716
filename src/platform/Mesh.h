#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace orbiclast {

// Axis-aligned box.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
};

// Vertex data and triangle sets of one mesh, shared by whoever holds the shared_ptr.
//
// Change tracking: every edit bumps `version()`; edits of the triangle sets also bump
// `topologyVersion()`. Vertex edits accumulate a dirty vertex range per attribute until the
// renderer calls `takeDirty()`, so it uploads only what changed. Code that edits the arrays in
// place through `edit*()` reports the range it touched with `markDirty`.
class Mesh {
public:
    enum Attribute : uint32_t {
        kPositions = 1u << 0,
        kNormals = 1u << 1,
        kUv = 1u << 2,
        kTangents = 1u << 3,
        kColors = 1u << 4,
        kAllAttributes = 0x1f,
    };
    struct Dirty {
        uint32_t attributes = 0;  // Attribute bits
        uint32_t begin = 0;       // first dirty vertex
        uint32_t end = 0;         // one past the last dirty vertex
        bool topology = false;    // triangle sets changed: re-upload indices
        bool empty() const { return attributes == 0 && !topology; }
    };

    Mesh() = default;
    explicit Mesh(std::string name) : name_(std::move(name)) {}
    // Copies are independent meshes with the same data (change state starts clean-dirty).
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    size_t vertexCount() const { return vertices_.size(); }
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<glm::vec3>& normals() const { return normals_; }
    const std::vector<glm::vec2>& uv() const { return uv_; }
    const std::vector<glm::vec4>& tangents() const { return tangents_; }
    const std::vector<glm::vec4>& colors() const { return colors_; }

    // Whole-array replacement marks the whole attribute dirty.
    void setVertices(std::vector<glm::vec3> v);
    void setNormals(std::vector<glm::vec3> n);
    void setUv(std::vector<glm::vec2> uv);
    void setTangents(std::vector<glm::vec4> t);
    void setColors(std::vector<glm::vec4> c);

    // In-place edits; the caller reports the touched range with markDirty.
    std::vector<glm::vec3>& editVertices() { return vertices_; }
    std::vector<glm::vec3>& editNormals() { return normals_; }
    std::vector<glm::vec4>& editTangents() { return tangents_; }
    std::vector<glm::vec4>& editColors() { return colors_; }
    void markDirty(uint32_t attributes, uint32_t begin, uint32_t end);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void setSubMeshCount(int count);
    const std::vector<int32_t>& getTriangles(int subMesh) const;
    // All triangle sets, concatenated in order (indices into the vertex arrays, three per face).
    const std::vector<int32_t>& triangles() const;
    void setTriangles(std::vector<int32_t> indices, int subMesh = 0);
    size_t triangleCount() const { return triangles().size() / 3; }

    // Area-weighted face normals summed per vertex and normalised.
    void recalculateNormals();
    void recalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    // Hint that the vertex data changes often (the renderer keeps it in a dynamic buffer).
    void markDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    uint64_t version() const { return version_; }
    uint64_t topologyVersion() const { return topologyVersion_; }
    const Dirty& dirty() const { return dirty_; }
    Dirty takeDirty();

    // Position edits for consumers other than the renderer (a collider that refits): appends to
    // `out` the vertex ranges whose positions were edited after `version` and returns true, or
    // returns false when the mesh no longer remembers that far back (it keeps the last
    // kPositionHistory edits), in which case the caller must assume every position changed.
    struct VertexRange {
        uint32_t begin = 0;
        uint32_t end = 0;
    };
    static constexpr size_t kPositionHistory = 64;
    bool positionEditsSince(uint64_t version, std::vector<VertexRange>& out) const;

    // Marked triangles of the first set, for drawing it in two parts: a MeshRenderer with an
    // added keyword (Renderer::setAddedKeyword) draws the unmarked triangles with it and the
    // marked ones without it, as two disjoint draws of the same vertices. Marks only
    // accumulate and change neither `version()` nor the dirty range (nothing to upload but the
    // moved indices); a new first set (setTriangles of set 0, clear, assignment) starts
    // unmarked. Triangles out of range or already marked are ignored.
    void markTriangle(int32_t triangle);
    bool isMarked(int32_t triangle) const;
    // In marking order.
    const std::vector<int32_t>& markedTriangles() const { return marked_; }

    // Drops all data.
    void clear();

private:
    void touch(uint32_t attributes, uint32_t begin, uint32_t end);
    void forgetPositionEdits();
    void forgetMarks();

    struct PositionEdit {
        uint64_t version = 0;
        VertexRange range;
    };

    std::string name_;
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec2> uv_;
    std::vector<glm::vec4> tangents_;
    std::vector<glm::vec4> colors_;
    std::vector<std::vector<int32_t>> subMeshes_{1};
    mutable std::vector<int32_t> allTriangles_;
    mutable bool allTrianglesValid_ = true;
    Bounds bounds_;
    bool dynamic_ = false;
    uint64_t version_ = 0;
    uint64_t topologyVersion_ = 0;
    Dirty dirty_;
    std::vector<PositionEdit> positionEdits_;  // oldest first
    uint64_t positionHistoryFloor_ = 0;        // edits after this version are all recorded
    std::vector<int32_t> marked_;
    std::vector<uint8_t> isMarked_;  // per triangle of the first set, once any is marked
};

using MeshRef = std::shared_ptr<Mesh>;

}  // namespace orbiclast
