#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Component.h"
#include "platform/Mesh.h"
#include "platform/Ray.h"

namespace orbiclast {

// One lattice sample: its field-space position and the field value there.
struct Point {
    glm::vec3 pos{0.0f};
    float level = 0.0f;

    Point() = default;
    Point(const glm::vec3& position, float value) : pos(position), level(value) {}
    Point(float x, float y, float z, float value) : pos(x, y, z), level(value) {}
};

// One lattice cell. `points` are the lattice's own points (shared with the neighbouring cells),
// in the corner order of MarchTables. `vertices` are the mesh-space vertices of the cell's last
// meshing, three per triangle.
struct Cube {
    std::array<Point*, 8> points{};
    bool changed = true;  // has to be meshed again
    std::vector<glm::vec3> vertices;
    bool rendered = true;  // the last meshing produced triangles (true before the first)
    glm::ivec3 index{0};
    // The cell's triangles in the current mesh: a run of `triangleCount` from `firstTriangle`.
    int firstTriangle = -1;
    int triangleCount = 0;
};

// The cells by lattice index; entries start empty (null).
class Grid {
public:
    Grid(int x, int y, int z);
    Cube* at(int i, int j, int k) const;  // null outside the grid or for an empty entry
    void set(int i, int j, int k, Cube* cube);
    glm::ivec3 size() const { return size_; }

private:
    size_t slot(int i, int j, int k) const;
    glm::ivec3 size_;
    std::vector<Cube*> cells;
};

// A sphere made by marching cubes over a 20 x 20 x 20 lattice of distances from the field's
// centre, which the player carves one cell at a time.
//
// Field space runs 0 to 0.95 on each axis in steps of 0.05 (20 coordinates: the running sum of
// single-precision steps passes 1 after twenty); mesh space is (p - 0.5) x 2.5, so the untouched
// surface (iso level 0.4) is a sphere of radius 1. Points at or below the iso level are inside.
//
// When it starts the component fills the lattice and builds the mesh once (`march(true)`); the
// mesh is shown by the object's MeshFilter and is the mesh of its MeshCollider, when the object
// has them. Each frame in which "Fire1" is released, the main camera's ray through the pointer
// is cast against the mesh (`castRay`, through the cell grid) and, unless another collider is
// nearer, carves the cell that produced the hit triangle: its eight corners go to level 1
// (outside), its 27-cell neighbourhood is marked changed and the mesh is rebuilt. A second carve
// at the same spot reaches the surface behind the first hole. Casting through the grid finds
// the same triangle a mesh collider would, without rebuilding a collider tree after each carve
// (the triangle list changes with every carve), so the object may carry a plain sphere
// collider instead, for presses and other rays.
//
// Mesh layout: every emitted vertex is kept (three per triangle, in emission order); each
// triangle corner indexes the first vertex at exactly the same position. Vertices farther than
// 0.95 from the centre get radial normals; the others keep the smooth normals of the mesh.
class BasicMeshGenerator : public Component {
public:
    static constexpr float step = 0.05f;
    static const int amountPerAxis;  // 1 / step rounded: 20
    static constexpr float kIsoLevel = 0.4f;
    static constexpr float kCarvedLevel = 1.0f;
    static constexpr float kScale = 2.5f;
    static constexpr float kRadialNormalThreshold = 0.95f;

    BasicMeshGenerator();
    ~BasicMeshGenerator() override;

    std::vector<std::unique_ptr<Point>> points;  // (amountPerAxis + 1)^3 slots, 8,000 filled
    std::vector<std::unique_ptr<Cube>> cubes;    // in creation order: x outermost, z innermost
    // Triangle number -> cell index (as floats); entries past the current triangle count stay
    // from earlier meshes. `hasCubeIndex` says whether a triangle number has an entry.
    std::vector<glm::vec3> triangleIndexToCubeIndex;
    Grid grid;

    void start() override;
    void update() override;

    // Distance of (x, y, z) from the field centre (0.5, 0.5, 0.5).
    static float getRadius(float x, float y, float z);
    static std::vector<std::unique_ptr<Point>> generatePoints();
    static int calculateIndex(float x, float y, float z);
    void addOrAppendCube(int verticeIndex, const glm::ivec3& cubeIndex);
    bool hasCubeIndex(int triangle) const;
    // The cell and its 26 neighbours, x outermost, z innermost; missing cells are left out.
    std::vector<Cube*> findNeighbours(int x, int y, int z) const;

    // The full build, which creates the cells (with `firstTime` false and cells present it is
    // the rebuild), and the rebuild after a carve.
    void march(bool firstTime);
    void marchOnCubes();
    // The carve of the cell that produced `triangle`; false (nothing changes) when the number
    // has no cell.
    bool carveTriangle(int triangle);
    // Back to the untouched planet: a fresh lattice, a full build, no carves counted.
    void reset();

    // Index list of emitted vertices: each refers to the first vertex at exactly its position.
    static std::vector<int32_t> shareVertices(const std::vector<glm::vec3>& vertices);
    struct MeshHit {
        int triangle = -1;
        float distance = 0.0f;  // world units along the ray
    };
    // The nearest triangle of the current mesh the world ray meets (either side), walking the
    // cells the ray crosses.
    std::optional<MeshHit> castRay(const Ray& worldRay) const;

    static glm::vec3 interpolateVerts(float surface, const Point& p1, const Point& p2);
    // Position / length beyond the radial threshold, the mesh's own normal otherwise (zero when
    // the mesh has none).
    static std::vector<glm::vec3> calculateNormals(const Mesh& mesh);
    // Longitude/latitude texture coordinates of the raw positions (u in -0.5..0.5, v in 0..1);
    // y outside [-1, 1] is taken as the pole it passed.
    static void generateUV(Mesh& mesh);

    const MeshRef& mesh() const { return mesh_; }
    int carvedCells() const { return carvedCells_; }

private:
    static int configurationOf(const Cube& cube);
    void meshCell(Cube& cube, int configuration, std::vector<glm::vec3>& out);
    void shareAndApply(std::vector<glm::vec3>&& out, bool rebuild);

    MeshRef mesh_;
    int carvedCells_ = 0;
};

}  // namespace orbiclast
