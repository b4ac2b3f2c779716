#include "procgen/BasicMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <limits>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/Physics.h"
#include "procgen/MarchTables.h"

namespace orbiclast {
namespace {

// Exact-position key: equal floats give equal keys (-0 is folded onto +0, as == does).
struct PositionHash {
    size_t operator()(const glm::vec3& p) const {
        auto bits = [](float f) {
            f += 0.0f;
            uint32_t u;
            std::memcpy(&u, &f, sizeof u);
            return static_cast<size_t>(u);
        };
        size_t h = bits(p.x);
        h = h * 0x9E3779B97F4A7C15ull ^ bits(p.y);
        h = h * 0x9E3779B97F4A7C15ull ^ bits(p.z);
        return h ^ (h >> 29);
    }
};

int lattice(float coordinate) {
    return static_cast<int>(std::lround(coordinate / BasicMeshGenerator::step));
}

}  // namespace

const int BasicMeshGenerator::amountPerAxis = static_cast<int>(std::lround(1.0f / step));

Grid::Grid(int x, int y, int z)
    : size_(x, y, z),
      cells(static_cast<size_t>(x) * static_cast<size_t>(y) * static_cast<size_t>(z)) {}

size_t Grid::slot(int i, int j, int k) const {
    return (static_cast<size_t>(i) * static_cast<size_t>(size_.y) + static_cast<size_t>(j)) *
               static_cast<size_t>(size_.z) +
           static_cast<size_t>(k);
}

Cube* Grid::at(int i, int j, int k) const {
    if (i < 0 || j < 0 || k < 0 || i >= size_.x || j >= size_.y || k >= size_.z) return nullptr;
    return cells[slot(i, j, k)];
}

void Grid::set(int i, int j, int k, Cube* cube) {
    if (i < 0 || j < 0 || k < 0 || i >= size_.x || j >= size_.y || k >= size_.z) return;
    cells[slot(i, j, k)] = cube;
}

BasicMeshGenerator::BasicMeshGenerator()
    : grid(amountPerAxis, amountPerAxis, amountPerAxis),
      mesh_(std::make_shared<Mesh>("marching cubes")) {}

BasicMeshGenerator::~BasicMeshGenerator() = default;

float BasicMeshGenerator::getRadius(float x, float y, float z) {
    return std::fabs(glm::length(glm::vec3(x, y, z) - glm::vec3(0.5f)));
}

int BasicMeshGenerator::calculateIndex(float x, float y, float z) {
    return lattice(z) + amountPerAxis * (lattice(y) + amountPerAxis * lattice(x));
}

std::vector<std::unique_ptr<Point>> BasicMeshGenerator::generatePoints() {
    const size_t slots = static_cast<size_t>(amountPerAxis + 1) *
                         static_cast<size_t>(amountPerAxis + 1) *
                         static_cast<size_t>(amountPerAxis + 1);
    std::vector<std::unique_ptr<Point>> out(slots);
    // The running single-precision sums decide the coordinates (twenty per axis), so the loops
    // must add step by step rather than multiply.
    for (float x = 0.0f; x <= 1.0f; x += step) {
        for (float y = 0.0f; y <= 1.0f; y += step) {
            for (float z = 0.0f; z <= 1.0f; z += step) {
                const int slot = calculateIndex(x, y, z);
                if (slot < 0 || static_cast<size_t>(slot) >= slots) continue;
                out[static_cast<size_t>(slot)] =
                    std::make_unique<Point>(x, y, z, getRadius(x, y, z));
            }
        }
    }
    return out;
}

void BasicMeshGenerator::addOrAppendCube(int verticeIndex, const glm::ivec3& cubeIndex) {
    const size_t triangle = static_cast<size_t>(verticeIndex / 3);
    if (triangle >= triangleIndexToCubeIndex.size()) {
        triangleIndexToCubeIndex.resize(triangle + 1, glm::vec3(-1.0f));
    }
    triangleIndexToCubeIndex[triangle] = glm::vec3(cubeIndex);
}

bool BasicMeshGenerator::hasCubeIndex(int triangle) const {
    return triangle >= 0 && static_cast<size_t>(triangle) < triangleIndexToCubeIndex.size() &&
           triangleIndexToCubeIndex[static_cast<size_t>(triangle)].x >= 0.0f;
}

std::vector<Cube*> BasicMeshGenerator::findNeighbours(int x, int y, int z) const {
    std::vector<Cube*> out;
    out.reserve(27);
    for (int a = x - 1; a <= x + 1; ++a) {
        for (int b = y - 1; b <= y + 1; ++b) {
            for (int c = z - 1; c <= z + 1; ++c) {
                if (Cube* cube = grid.at(a, b, c)) out.push_back(cube);
            }
        }
    }
    return out;
}

glm::vec3 BasicMeshGenerator::interpolateVerts(float surface, const Point& p1, const Point& p2) {
    // Only crossing edges are interpolated, so the two levels lie on opposite sides of the
    // surface and differ; equal levels (never asked for) give the edge's first end.
    const float span = p2.level - p1.level;
    const float t = span != 0.0f ? (surface - p1.level) / span : 0.0f;
    return p1.pos + t * (p2.pos - p1.pos) - glm::vec3(0.5f);
}

int BasicMeshGenerator::configurationOf(const Cube& cube) {
    int configuration = 0;
    for (int c = 0; c < 8; ++c) {
        if (cube.points[static_cast<size_t>(c)]->level <= kIsoLevel) configuration |= 1 << c;
    }
    return configuration;
}

void BasicMeshGenerator::meshCell(Cube& cube, int configuration, std::vector<glm::vec3>& out) {
    cube.firstTriangle = static_cast<int>(out.size() / 3);
    cube.triangleCount = 0;
    if (MarchTables::edges[static_cast<size_t>(configuration)] == 0) {
        cube.rendered = false;
        return;
    }
    const auto& row = MarchTables::triangulation[static_cast<size_t>(configuration)];
    for (int n = 0; n < 15 && row[static_cast<size_t>(n)] >= 0; ++n) {
        const auto e = static_cast<size_t>(row[static_cast<size_t>(n)]);
        const Point& a = *cube.points[static_cast<size_t>(MarchTables::cornerIndexAFromEdge[e])];
        const Point& b = *cube.points[static_cast<size_t>(MarchTables::cornerIndexBFromEdge[e])];
        if (out.size() % 3 == 0) addOrAppendCube(static_cast<int>(out.size()), cube.index);
        const glm::vec3 v = interpolateVerts(kIsoLevel, a, b) * kScale;
        out.push_back(v);
        cube.vertices.push_back(v);
        cube.rendered = true;
        cube.changed = false;
    }
    cube.triangleCount = static_cast<int>(out.size() / 3) - cube.firstTriangle;
}

void BasicMeshGenerator::march(bool firstTime) {
    if (!firstTime && !cubes.empty()) {
        marchOnCubes();
        return;
    }
    if (points.empty()) points = generatePoints();
    cubes.clear();
    grid = Grid(amountPerAxis, amountPerAxis, amountPerAxis);
    std::vector<glm::vec3> out;
    const int last = amountPerAxis - 1;
    int i = 0;
    for (float x = 0.0f; x <= 1.0f; x += step, ++i) {
        int j = 0;
        for (float y = 0.0f; y <= 1.0f; y += step, ++j) {
            int k = 0;
            for (float z = 0.0f; z <= 1.0f; z += step, ++k) {
                if (i >= last || j >= last || k >= last) continue;
                auto cube = std::make_unique<Cube>();
                cube->index = {i, j, k};
                for (size_t c = 0; c < 8; ++c) {
                    const glm::vec3 corner =
                        glm::vec3(x, y, z) + glm::vec3(MarchTables::kCornerOffsets[c]) * step;
                    cube->points[c] =
                        points[static_cast<size_t>(calculateIndex(corner.x, corner.y, corner.z))]
                            .get();
                }
                grid.set(i, j, k, cube.get());
                meshCell(*cube, configurationOf(*cube), out);
                cubes.push_back(std::move(cube));
            }
        }
    }
    shareAndApply(std::move(out), false);
}

void BasicMeshGenerator::marchOnCubes() {
    std::vector<glm::vec3> out;
    out.reserve(mesh_->vertexCount());
    for (const auto& cube : cubes) {
        if (!cube->rendered && !cube->changed) continue;
        const int configuration = configurationOf(*cube);
        if (MarchTables::edges[static_cast<size_t>(configuration)] != 0) cube->vertices.clear();
        meshCell(*cube, configuration, out);
    }
    shareAndApply(std::move(out), true);
}

std::vector<int32_t> BasicMeshGenerator::shareVertices(const std::vector<glm::vec3>& vertices) {
    // Open addressing over a power-of-two table at most half full: one probe sequence per
    // vertex, no allocation per entry.
    size_t capacity = 16;
    while (capacity < vertices.size() * 2) capacity *= 2;
    std::vector<int32_t> table(capacity, -1);
    const PositionHash hash;
    std::vector<int32_t> indices;
    indices.reserve(vertices.size());
    for (size_t v = 0; v < vertices.size(); ++v) {
        const glm::vec3& p = vertices[v];
        size_t slot = hash(p) & (capacity - 1);
        while (table[slot] >= 0 && vertices[static_cast<size_t>(table[slot])] != p) {
            slot = (slot + 1) & (capacity - 1);
        }
        if (table[slot] < 0) table[slot] = static_cast<int32_t>(v);
        indices.push_back(table[slot]);
    }
    return indices;
}

void BasicMeshGenerator::shareAndApply(std::vector<glm::vec3>&& out, bool rebuild) {
    std::vector<int32_t> indices = shareVertices(out);
    mesh_->clear();
    if (rebuild) mesh_->markDynamic();
    mesh_->setVertices(std::move(out));
    mesh_->setTriangles(std::move(indices));
    // The untouched sphere needs radial normals only; after a carve the walls of the hollow
    // need the mesh's smooth normals under them.
    if (rebuild) mesh_->recalculateNormals();
    mesh_->setNormals(calculateNormals(*mesh_));
    mesh_->recalculateBounds();
    if (auto* filter = gameObject().getComponent<MeshFilter>()) filter->setMesh(mesh_);
    if (auto* collider = gameObject().getComponent<MeshCollider>()) collider->setSharedMesh(mesh_);
}

std::vector<glm::vec3> BasicMeshGenerator::calculateNormals(const Mesh& mesh) {
    const auto& vertices = mesh.vertices();
    const auto& current = mesh.normals();
    std::vector<glm::vec3> out(vertices.size(), glm::vec3(0.0f));
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float length = glm::length(vertices[i]);
        if (length > kRadialNormalThreshold) {
            out[i] = vertices[i] / length;
        } else if (i < current.size()) {
            out[i] = current[i];
        }
    }
    return out;
}

void BasicMeshGenerator::generateUV(Mesh& mesh) {
    constexpr float kPi = 3.14159265358979f;
    std::vector<glm::vec2> uv;
    uv.reserve(mesh.vertexCount());
    for (const glm::vec3& p : mesh.vertices()) {
        const float y = std::fmax(-1.0f, std::fmin(1.0f, p.y));
        uv.emplace_back(std::atan2(p.z, p.x) / (2.0f * kPi), std::asin(y) / kPi + 0.5f);
    }
    mesh.setUv(std::move(uv));
}

bool BasicMeshGenerator::carveTriangle(int triangle) {
    if (!hasCubeIndex(triangle)) return false;
    // Truncation, as the stored index is a float vector.
    const glm::ivec3 cell(triangleIndexToCubeIndex[static_cast<size_t>(triangle)]);
    Cube* cube = grid.at(cell.x, cell.y, cell.z);
    if (!cube) return false;
    const std::vector<Cube*> neighbours = findNeighbours(cell.x, cell.y, cell.z);
    for (Point* p : cube->points) p->level = kCarvedLevel;
    for (Cube* c : neighbours) c->changed = true;
    ++carvedCells_;
    marchOnCubes();
    return true;
}

void BasicMeshGenerator::reset() {
    points = generatePoints();
    carvedCells_ = 0;
    march(true);
}

void BasicMeshGenerator::start() {
    points = generatePoints();
    march(true);
}

std::optional<BasicMeshGenerator::MeshHit> BasicMeshGenerator::castRay(const Ray& worldRay) const {
    // Mesh space: the ray's parameter stays the world distance because the direction is mapped
    // without renormalising.
    const glm::mat4 toLocal = transform().worldToLocalMatrix();
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(worldRay.origin, 1.0f));
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(worldRay.direction, 0.0f));
    const auto& vertices = mesh_->vertices();
    constexpr float kCell = step * kScale;
    constexpr float kOrigin = -0.5f * kScale;
    const int cells = amountPerAxis - 1;

    // The span of the ray inside the grid's box.
    float enter = 0.0f;
    float exit = std::numeric_limits<float>::max();
    for (int a = 0; a < 3; ++a) {
        const float lo = kOrigin, hi = kOrigin + kCell * static_cast<float>(cells);
        if (d[a] == 0.0f) {
            if (o[a] < lo || o[a] > hi) return std::nullopt;
            continue;
        }
        float t0 = (lo - o[a]) / d[a], t1 = (hi - o[a]) / d[a];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
    }
    if (enter > exit) return std::nullopt;

    // Cell by cell along the ray; triangles never leave their cell's box, so the first cell
    // with a hit inside its own span holds the nearest one.
    const glm::vec3 start = o + d * enter;
    glm::ivec3 cell;
    glm::vec3 next, delta;
    glm::ivec3 stepDir;
    for (int a = 0; a < 3; ++a) {
        cell[a] =
            std::clamp(static_cast<int>(std::floor((start[a] - kOrigin) / kCell)), 0, cells - 1);
        stepDir[a] = d[a] > 0.0f ? 1 : -1;
        if (d[a] == 0.0f) {
            next[a] = delta[a] = std::numeric_limits<float>::max();
            continue;
        }
        const float boundary =
            kOrigin + kCell * static_cast<float>(cell[a] + (d[a] > 0.0f ? 1 : 0));
        next[a] = (boundary - o[a]) / d[a];
        delta[a] = kCell / std::fabs(d[a]);
    }
    // A ray along a cell face or edge touches the triangles of the cells beside it, and a
    // triangle of a neighbour may be met inside this cell's span: each step tests the 27 cells
    // around it and accepts the nearest hit up to where it leaves the cell.
    constexpr float kSlack = 1e-4f;
    constexpr float kEdge = 1e-5f;
    std::optional<MeshHit> best;
    auto test = [&](const Cube& cube) {
        for (int t = cube.firstTriangle; t < cube.firstTriangle + cube.triangleCount; ++t) {
            const glm::vec3& a = vertices[static_cast<size_t>(t) * 3];
            const glm::vec3 e1 = vertices[static_cast<size_t>(t) * 3 + 1] - a;
            const glm::vec3 e2 = vertices[static_cast<size_t>(t) * 3 + 2] - a;
            const glm::vec3 p = glm::cross(d, e2);
            const float det = glm::dot(e1, p);
            if (det == 0.0f) continue;  // collapsed, or edge-on
            const glm::vec3 s = o - a;
            const float u = glm::dot(s, p) / det;
            if (u < -kEdge || u > 1.0f + kEdge) continue;
            const glm::vec3 q = glm::cross(s, e1);
            const float v = glm::dot(d, q) / det;
            if (v < -kEdge || u + v > 1.0f + kEdge) continue;
            const float dist = glm::dot(e2, q) / det;
            if (dist < 0.0f) continue;
            if (!best || dist < best->distance) best = MeshHit{t, dist};
        }
    };
    while (cell.x >= 0 && cell.y >= 0 && cell.z >= 0 && cell.x < cells && cell.y < cells &&
           cell.z < cells) {
        const float cellExit = std::min({next.x, next.y, next.z});
        for (const Cube* cube : findNeighbours(cell.x, cell.y, cell.z)) {
            if (cube->triangleCount > 0) test(*cube);
        }
        if (best && best->distance <= cellExit + kSlack) return best;
        if (cellExit > exit) break;
        const int axis = next.x <= next.y && next.x <= next.z ? 0 : (next.y <= next.z ? 1 : 2);
        cell[axis] += stepDir[axis];
        next[axis] += delta[axis];
    }
    return best;
}

void BasicMeshGenerator::update() {
    if (!Input::getButtonUp("Fire1")) return;
    Camera* camera = Camera::main();
    if (!camera) return;
    const Ray ray = camera->screenPointToRay(Input::mousePosition());
    const auto own = castRay(ray);
    if (!own) return;
    // Something else in front of the planet takes the press.
    if (const auto hit = Physics::raycast(ray);
        hit && hit->gameObject() != &gameObject() && hit->distance < own->distance) {
        return;
    }
    carveTriangle(own->triangle);
}

}  // namespace orbiclast
