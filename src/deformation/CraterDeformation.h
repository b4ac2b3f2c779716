#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "deformation/VertexAdjacency.h"
#include "platform/Component.h"
#include "platform/Mesh.h"
#include "platform/RaycastHit.h"

namespace orbiclast {

class GameInstance;

// The crater deformation shared by MakeHole and MakeHoleExperiment: it owns its object's
// working mesh, a private copy of `baseMesh` that strikes push in and repairs put back.
//
// When it starts it sets the main camera to orthographic transparency sorting, shows a fresh
// copy of `baseMesh` on its object's MeshFilter, gives it to the object's MeshCollider and
// refreshes that collider from the working mesh every 0.5 s (first after 0.5 s) for as long as
// it lives. Strikes change the shown mesh at once and the collider only at that refresh;
// repairs, resets and `changeMesh(..., true)` give the collider the mesh at once.
//
// Positions are in the mesh's own units. A strike moves every vertex of its patch by the same
// vector along the strike direction, unless the vertex would end more than 2.02 from its
// original position or more than 1.02 from the mesh origin: then it stays and turns green.
// The patch of a hit is the first corner of the hit triangle and every vertex sharing a
// triangle with it, counted over welded positions: twins on a texture seam or at a pole move
// together, so the surface stays closed. A hit whose triangle index is negative or beyond the
// working mesh's triangles changes nothing.
//
// Shading: while the working mesh is a copy of a base mesh whose vertices all lie on one sphere
// about the mesh origin, the object's material gets that sphere's radius as the float
// kSurfaceRadiusProperty, so the surface shader can tell how far below the undeformed ground a
// point lies (craters, exposed core); otherwise (no sphere, or a mesh handed in through
// changeMesh) it gets 0. Objects without a MeshRenderer are left alone.
class CraterDeformation : public Component {
public:
    static constexpr float kDefaultDmgScale = 0.0005f;
    static constexpr float kHighQualityFactor = 4.0f;
    static constexpr float kDisplacementRate = 90.0f;
    static constexpr float kMaxTravel = 2.02f;  // from the vertex's original position
    static constexpr float kMaxRadius = 1.02f;  // from the mesh origin
    static constexpr float kPhysicsRefreshSeconds = 0.5f;
    static constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr const char* kSurfaceRadiusProperty = "_SurfaceRadius";
    // How far (relative to the radius) base vertices may stray from one sphere and still count
    // as lying on it.
    static constexpr float kSphereTolerance = 1e-3f;

    CraterDeformation();

    // The planet's mesh as designed; only read. Set before start, or replaced before
    // `resetQuality`.
    MeshRef baseMesh;

    void start() override;

    // One strike travelling along world-space `direction` (any length) at the triangle of
    // `info`. It moves its patch by dmgScale x 90 x frame time (x4 at quality "high"), turned
    // into the mesh's frame by the inverse of the parent's world rotation.
    void reMesh(const glm::vec3& direction, const RaycastHit& info);
    void reMesh(const glm::vec3& direction, const RaycastHit& info, float dmgScale);
    // The same strike for a given frame time `dt`, unheard by the strike observer: how a
    // recorded strike is made again.
    void reMeshFor(const glm::vec3& direction, const RaycastHit& info, float dmgScale, float dt);
    // Puts back positions and colours kept from this working mesh (one entry per vertex),
    // unheard by the strike observer; the collider takes the mesh at once.
    void restoreWorking(const std::vector<glm::vec3>& positions,
                        const std::vector<glm::vec4>& vertexColors);
    // Puts the patch at `info` back on its original positions; colours stay.
    void fixMesh(const RaycastHit& info);
    // A fresh copy of `baseMesh`; original positions stay.
    void resetMesh();
    // A fresh copy of `baseMesh`, whose positions also become the originals.
    void resetQuality();
    // What the caller of changeMesh vouches for.
    struct Handover {
        // The mesh's normals equal a recompute from its positions: they are kept as they are.
        bool normalsRight = false;
    };
    // Makes `mesh` itself the working mesh (normals recomputed unless `handover` says they are
    // right, missing colours red). Limits and repairs still refer to the originals of the same
    // index; a vertex without one uses its position at hand-over. With `withPhysics` the
    // collider takes it at once. The working arrays are read from the mesh only when a strike,
    // a repair or a reader next needs them, so a mesh handed over every frame costs no copy.
    void changeMesh(const MeshRef& mesh, bool withPhysics, Handover handover);
    void changeMesh(const MeshRef& mesh, bool withPhysics);

    // Strikes and repairs between beginBatch and endBatch change only the working arrays;
    // endBatch writes them into the mesh once (positions, colours, recomputed normals) and gives
    // the collider the mesh. For making many recorded steps again at once.
    void beginBatch() { batching_ = true; }
    void endBatch();

    // Read access for the game and tests.
    const MeshRef& workingMesh() const { return newMesh; }
    const std::vector<glm::vec3>& workingVertices() const {
        takeWorking();
        return vertices;
    }
    const std::vector<glm::vec4>& workingColors() const {
        takeWorking();
        return colors;
    }
    const std::vector<glm::vec3>& originals() const { return originalVertices; }
    // The radius published as kSurfaceRadiusProperty: the base mesh's sphere while the working
    // mesh is a copy of it, else 0.
    float surfaceRadius() const { return shownRadius_; }

private:
    void updatePhysics();
    MeshRef copyMesh(const MeshRef& mesh);
    std::vector<int32_t> findAllTrianglesOfVertice(int32_t verticeIndex,
                                                   const std::vector<int32_t>& triangles) const;

    bool patchOf(const RaycastHit& info);
    glm::vec3 originalOf(size_t i) const;
    void captureHandover();
    // The working arrays from the working mesh, when changeMesh left them to be read.
    void takeWorking() const;
    void ensureAdjacency();
    void publish();
    // The working arrays into the mesh whole, every normal recomputed.
    void publishWhole();
    void updateNormals();
    void exactNormals();
    void display();
    void giveCollider();
    void publishSurface(float radius);
    static float sphereRadiusOf(const std::vector<glm::vec3>& positions);

    MeshRef newMesh;
    std::vector<glm::vec3> originalVertices;
    GameInstance* gameInstance = nullptr;
    // Mutable: taken from the working mesh on first use after changeMesh (takeWorking).
    mutable std::vector<glm::vec3> vertices;
    mutable std::vector<glm::vec4> colors;
    mutable bool workingUnread_ = false;

    // Originals of vertices beyond `originalVertices`: their positions at hand-over.
    std::vector<glm::vec3> handover_;
    // Adjacency of the working mesh's triangle list, and which list it describes.
    VertexAdjacency adjacency_;
    const Mesh* adjacencyMesh_ = nullptr;
    uint64_t adjacencyTopology_ = 0;
    // A copy of this mesh (at this version) has the same list, so resets reuse the adjacency.
    const Mesh* adjacencySource_ = nullptr;
    uint64_t adjacencySourceVersion_ = 0;
    // True while the working mesh's normals equal a full recompute of its positions.
    bool normalsExact_ = false;
    // True while the working mesh is an untouched copy of `copySource_` at that version.
    bool freshCopy_ = false;
    const Mesh* copySource_ = nullptr;
    uint64_t copySourceVersion_ = 0;
    // Recomputed normals of the base mesh, so the first strike on a fresh copy need not
    // recompute them all again.
    std::vector<glm::vec3> baseNormals_;
    const Mesh* baseNormalsOf_ = nullptr;
    uint64_t baseNormalsVersion_ = 0;
    // Radius of the sphere the base vertices lie on (0: not a sphere), and the one shown.
    float baseRadius_ = 0.0f;
    float shownRadius_ = 0.0f;
    bool warnedNoMesh_ = false;
    bool batching_ = false;
    bool batchChanged_ = false;
    // Scratch of one strike.
    std::vector<int32_t> patch_;
    std::vector<int32_t> ring_;
    std::vector<int32_t> moved_;
    std::vector<int32_t> greened_;
    std::vector<int32_t> renormal_;
    std::vector<uint32_t> stamp_;
    uint32_t stampValue_ = 0;
};

}  // namespace orbiclast
