#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <utility>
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
// GROUND_ONLY (no damage texture, crater or core shading) on the triangles where nothing
// happened, and without it on those where something did, marked in the working mesh
// (Mesh::markTriangle): a corner left its original position or glows as core, or the
// triangle's texture coordinates reach the plane box of a damage marker. The two parts are
// disjoint draws of the same vertices, and untouched ground looks the same in both, so the
// picture is the planet drawn whole and no pixel is shaded twice.
//
// Triangles join and stay until the working mesh is replaced (a reload, a quality change, the
// skull), so a frame costs what changed in it: the edited vertices and the new markers, and
// the renderer moves only the joined triangles' indices. Past `kWholeShare` of the triangles,
// or on a mesh that is no sphere, the planet is drawn whole, without the keyword.
//
// It also tells the shader where each crater lies, so that a pit is shaded round by its distance
// from the impact rather than by the triangles that the strike moved. Every vertex near a crater
// carries, in the working mesh's tangent slot, its original offset from the crater's centre in
// the tangent plane there, in units of the crater's radius (the rim is at 1), and the crater's
// depth as a share of the sphere's radius (w; 0 for no crater, the offset then 8 along the
// vertex's own direction, so that no triangle between a crater and plain ground reads as rim).
// A crater's centre is the moved vertex nearest the middle of what one strike moved; the pit's
// radius is twice the mean distance of that patch from its centre, or more where a still vertex
// next to the patch lies farther out (the opening's outline stays inside the rim at 1, so the
// shader's round mouth hides it); a vertex near two craters
// belongs to the nearer; dents shallower than 0.05 of the radius (a beam's) are no craters. Depths
// follow every edit (strikes, repairs, undo); a crater whose centre is back in place is gone.
//
// While the damaged triangles cover at most `kRayCastShare` of the sphere, the untouched ground
// is drawn as one ray-cast sphere instead of its small triangles
// (MeshRenderer::setSphereImpostor), when the mesh is the sphere of latitude and longitude the
// planet's mesh is and its facets lie close to the sphere: the high quality's (the low one's coarse
// facets show at the limb, and it keeps them). The shader is told the mesh's turn about its axis
// (`_SphereYaw`, degrees), so that the texture lands where the mesh puts it.
//
// Sits on the planet object beside its CraterDeformation and MeshRenderer; finds the markers
// under the object tagged "DamagePrefabParent".
class DamagedGround : public Component {
public:
    static constexpr const char* kGroundOnly = "GROUND_ONLY";
    // On the planet's material while any frost mark lies on the marker plane: the frost's
    // look costs nothing until the ice beam has been used.
    static constexpr const char* kFrost = "FROST";
    static constexpr float kWholeShare = 0.4f;

    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

    // "split" (ground and damage drawn apart), "whole" (the planet drawn whole) or "off" (no
    // working mesh yet).
    const char* mode() const;
    // Triangles drawn with the damage shading.
    size_t triangles() const { return joined_.size(); }
    // Craters the shader is told of, and how far around a crater's centre it shades.
    size_t craters() const { return craters_.size(); }
    static constexpr float kCraterReach = 2.3f;  // in crater radii
    // Whether untouched ground may be ray-cast; off, it is drawn as the mesh (for comparing).
    static inline bool rayCastGround = true;
    // The share of the sphere's area the damaged triangles may cover with the ground ray-cast:
    // the sphere is shaded under them as well, so past about half of the disc in view (a tenth
    // of the sphere facing the camera covers a third of it) the mesh costs less.
    static constexpr double kRayCastShare = 0.1;

private:
    void reset(const MeshRef& mesh, const CraterDeformation& hole);
    void followEdits(const Mesh& mesh, const CraterDeformation& hole);
    void followMarkers();
    void join(int32_t triangle);
    void followCraters(const Mesh& mesh, const CraterDeformation& hole);
    void paintCrater(size_t crater, const CraterDeformation& hole, uint32_t& lo, uint32_t& hi);
    void nearby(const glm::vec3& p, float reach, std::vector<int32_t>& out) const;
    void drawWhole(bool whole);
    void showFrost();
    // The turn (degrees) about y that takes the mapping's longitude 0 to the mesh's, or NaN
    // for a mesh that is no such sphere.
    static float sphereYaw(const Mesh& mesh);
    // Whether every facet of the mesh lies within a thousandth of `radius` of the sphere.
    static bool finelyFaceted(const Mesh& mesh, float radius);
    double areaOf(size_t triangle) const;  // of a working-mesh triangle where it lay
    DamageMarkers* markers();

    Ref<CraterDeformation> hole_;
    Ref<MeshRenderer> planet_;
    Ref<DamageMarkers> markers_;

    Mesh* mesh_ = nullptr;  // the working mesh followed
    std::weak_ptr<Mesh> meshRef_;
    uint64_t topology_ = 0;
    uint64_t seenVersion_ = 0;
    bool whole_ = false;
    bool frost_ = false;
    bool following_ = false;
    float sphere_ = 0.0f;      // the radius the untouched ground is ray-cast at, 0: not
    double sphereArea_ = 0.0;  // of all triangles where they lay, and of the joined ones
    double joinedArea_ = 0.0;

    // Per working-mesh triangle: whether it joined.
    std::vector<uint8_t> isJoined_;
    std::vector<int32_t> joined_;  // triangle indices, in joining order
    // Triangles of each vertex (offsets into vertexTriangles_), and a grid over texture space
    // of the triangles whose texture box reaches each cell.
    std::vector<uint32_t> vertexStart_;
    std::vector<int32_t> vertexTriangles_;
    static constexpr int kGridU = 64;
    static constexpr int kGridV = 32;
    std::vector<uint32_t> cellStart_;
    std::vector<int32_t> cellTriangles_;
    std::vector<glm::vec4> triangleUv_;  // texture box per triangle: min u, min v, max u, max v

    // Craters: centre vertex, radius (mesh units) and depth; per vertex the crater it belongs
    // to (-1: none); positions at the last look; a grid over the original positions.
    struct Crater {
        int32_t centre = -1;
        float radius = 0.0f;
        float depth = 0.0f;
    };
    std::vector<Crater> craters_;
    std::vector<int32_t> craterOf_;
    std::vector<glm::vec3> seen_;
    std::vector<glm::vec3> home_;  // original positions
    float cell_ = 0.0f;
    std::vector<std::pair<int64_t, int32_t>> spatial_;  // (cell key, vertex), sorted
    std::vector<int32_t> changed_;
    std::vector<int32_t> stack_;
    std::vector<uint8_t> mark_;

    std::vector<Mesh::VertexRange> ranges_;
    std::vector<glm::vec4> footprints_;
};

}  // namespace orbiclast
