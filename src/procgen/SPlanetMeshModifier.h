#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Mesh.h"

namespace orbiclast {

// Marks the triangles the player presses on: their first vertices are pulled towards the
// object's plane z = 0 and every triangle using such a vertex is drawn again in a second
// triangle set, which the object's second material paints.
//
// Each frame in which "Fire1" goes down, the main camera's ray through the pointer is cast; a
// hit on this object records its triangle number. Then, hit or not, the mesh is rebuilt from
// `baseMesh` (never modified) with all hits so far: set 0 holds every base triangle; for each
// hit in order, the hit triangle's first vertex has its z multiplied by 0.1 (n hits on it:
// 0.1^n) and every triangle using that vertex is appended to set 1 (repeats included). The
// rebuilt mesh is shown and is the mesh of the object's collider, so a press on a triangle of
// set 1 is taken as a press on the base triangle it repeats. Each rebuild logs
// "vertices = <hit vertices>" and "triangles =<indices in set 1>".
class SPlanetMeshModifier : public Component {
public:
    MeshRef baseMesh;
    std::vector<int> trianglesHit;     // in hit order, never cleared
    std::vector<glm::vec3> hitPoints;  // world points of the hits, for inspection

    void update() override;
    void onValidate() override;

    // A new mesh with the source's vertices, triangles, texture coordinates, normals, colours
    // and tangents, in that order.
    static MeshRef copyMesh(const Mesh& mesh);

    // Records a hit on triangle `triangle` of the shown mesh (numbers of set 1 are taken back to
    // the base triangle they repeat) and rebuilds.
    void press(int triangle);
    const MeshRef& mesh() const { return mesh_; }

private:
    void reMesh();
    void buildAdjacency();

    MeshRef mesh_;
    std::vector<int> set1Source_;  // base triangle of each set-1 triangle of the shown mesh
    // Positions in the base index array that hold each vertex, ascending: a rebuild finds a
    // vertex's triangles without scanning the whole array.
    std::vector<std::vector<int>> uses_;
    const Mesh* adjacencyOf_ = nullptr;
    uint64_t adjacencyVersion_ = 0;
};

}  // namespace orbiclast
