#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Mesh.h"
#include "platform/Ref.h"

namespace orbiclast {

class CraterDeformation;
class DamageMarkers;
class MeshRenderer;

// Spares untouched ground the shading of damage, which is most of the planet's cost per pixel
// under a software rasterizer. The planet's renderer draws its material with the keyword
// GROUND_ONLY (no damage texture, crater or core shading), and a child object ("Damaged
// ground") draws the same material without it, after the planet, over the triangles where
// something happened: a corner left its original position or glows as core, or the triangle's
// texture coordinates reach the plane box of a damage marker. Both draws give a pixel the same
// depth, and untouched ground the same colour, so the picture is the planet drawn whole.
//
// Triangles join and stay until the working mesh is replaced (a reload, a quality change, the
// skull), so a frame costs what changed in it: the edited vertices, the new markers, the copy
// of the joined triangles' corners when the mesh changed. Past `kWholeShare` of the triangles,
// or on a mesh that is no sphere, the planet is drawn whole and the child is off.
//
// Sits on the planet object beside its CraterDeformation and MeshRenderer; finds the markers
// under the object tagged "DamagePrefabParent".
class DamagedGround : public Component {
public:
    static constexpr const char* kGroundOnly = "GROUND_ONLY";
    static constexpr const char* kObjectName = "Damaged ground";
    static constexpr float kWholeShare = 0.4f;

    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

    // "split" (ground and damage drawn apart), "whole" (the planet drawn whole) or "off" (no
    // working mesh yet).
    const char* mode() const;
    // Triangles the child draws.
    size_t triangles() const { return joined_.size(); }

private:
    void reset(const MeshRef& mesh);
    void followEdits(const Mesh& mesh, const CraterDeformation& hole);
    void followMarkers();
    void join(int32_t triangle);
    void refreshPatch(const Mesh& mesh, bool vertexDataChanged);
    void drawWhole(bool whole);
    DamageMarkers* markers();

    Ref<CraterDeformation> hole_;
    Ref<MeshRenderer> planet_;
    Ref<MeshRenderer> patchRenderer_;
    Ref<DamageMarkers> markers_;
    MeshRef patch_;

    const Mesh* mesh_ = nullptr;  // the working mesh followed
    uint64_t topology_ = 0;
    uint64_t seenVersion_ = 0;
    bool whole_ = false;
    bool following_ = false;

    // Per working-mesh triangle: whether it joined. Per vertex: its slot in the patch (-1).
    std::vector<uint8_t> isJoined_;
    std::vector<int32_t> joined_;  // triangle indices, in joining order
    std::vector<int32_t> patchIndexOf_;
    std::vector<int32_t> patchVertices_;  // working-mesh vertex of each patch vertex
    size_t builtTriangles_ = 0;           // joined triangles already in the patch mesh
    // Triangles of each vertex (offsets into vertexTriangles_), and a grid over texture space
    // of the triangles whose texture box reaches each cell.
    std::vector<uint32_t> vertexStart_;
    std::vector<int32_t> vertexTriangles_;
    static constexpr int kGridU = 64;
    static constexpr int kGridV = 32;
    std::vector<uint32_t> cellStart_;
    std::vector<int32_t> cellTriangles_;
    std::vector<glm::vec4> triangleUv_;  // texture box per triangle: min u, min v, max u, max v

    std::vector<Mesh::VertexRange> ranges_;
    std::vector<glm::vec4> footprints_;
};

}  // namespace orbiclast
