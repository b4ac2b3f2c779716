#include "platform/Mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace orbiclast {

Mesh::Mesh(const Mesh& other) {
    *this = other;
}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    name_ = other.name_;
    vertices_ = other.vertices_;
    normals_ = other.normals_;
    uv_ = other.uv_;
    tangents_ = other.tangents_;
    colors_ = other.colors_;
    subMeshes_ = other.subMeshes_;
    allTrianglesValid_ = false;
    bounds_ = other.bounds_;
    dynamic_ = other.dynamic_;
    marked_ = other.marked_;
    isMarked_ = other.isMarked_;
    ++version_;
    ++topologyVersion_;
    dirty_ = Dirty{kAllAttributes, 0, static_cast<uint32_t>(vertices_.size()), true};
    forgetPositionEdits();
    return *this;
}

void Mesh::forgetMarks() {
    marked_.clear();
    isMarked_.clear();
}

void Mesh::markTriangle(int32_t triangle) {
    const size_t count = getTriangles(0).size() / 3;
    if (triangle < 0 || static_cast<size_t>(triangle) >= count) return;
    if (isMarked_.size() != count) isMarked_.assign(count, 0);
    uint8_t& flag = isMarked_[static_cast<size_t>(triangle)];
    if (flag) return;
    flag = 1;
    marked_.push_back(triangle);
}

bool Mesh::isMarked(int32_t triangle) const {
    return triangle >= 0 && static_cast<size_t>(triangle) < isMarked_.size() &&
           isMarked_[static_cast<size_t>(triangle)] != 0;
}

void Mesh::forgetPositionEdits() {
    positionEdits_.clear();
    positionHistoryFloor_ = version_;
}

bool Mesh::positionEditsSince(uint64_t version, std::vector<VertexRange>& out) const {
    if (version < positionHistoryFloor_) return false;
    for (const PositionEdit& e : positionEdits_) {
        if (e.version > version) out.push_back(e.range);
    }
    return true;
}

void Mesh::touch(uint32_t attributes, uint32_t begin, uint32_t end) {
    ++version_;
    if (begin >= end) return;
    if (attributes & kPositions) {
        if (positionEdits_.size() == kPositionHistory) {
            positionHistoryFloor_ = positionEdits_.front().version;
            positionEdits_.erase(positionEdits_.begin());
        }
        positionEdits_.push_back(PositionEdit{version_, VertexRange{begin, end}});
    }
    if (dirty_.attributes == 0) {
        dirty_.begin = begin;
        dirty_.end = end;
    } else {
        dirty_.begin = std::min(dirty_.begin, begin);
        dirty_.end = std::max(dirty_.end, end);
    }
    dirty_.attributes |= attributes;
}

void Mesh::markDirty(uint32_t attributes, uint32_t begin, uint32_t end) {
    end = std::min<uint32_t>(end, static_cast<uint32_t>(vertices_.size()));
    touch(attributes, begin, end);
}

void Mesh::setVertices(std::vector<glm::vec3> v) {
    const bool resized = v.size() != vertices_.size();
    vertices_ = std::move(v);
    touch(resized ? kAllAttributes : kPositions, 0, static_cast<uint32_t>(vertices_.size()));
    recalculateBounds();
}

void Mesh::setNormals(std::vector<glm::vec3> n) {
    normals_ = std::move(n);
    touch(kNormals, 0, static_cast<uint32_t>(vertices_.size()));
}

void Mesh::setUv(std::vector<glm::vec2> uv) {
    uv_ = std::move(uv);
    touch(kUv, 0, static_cast<uint32_t>(vertices_.size()));
}

void Mesh::setTangents(std::vector<glm::vec4> t) {
    tangents_ = std::move(t);
    touch(kTangents, 0, static_cast<uint32_t>(vertices_.size()));
}

void Mesh::setColors(std::vector<glm::vec4> c) {
    colors_ = std::move(c);
    touch(kColors, 0, static_cast<uint32_t>(vertices_.size()));
}

void Mesh::setSubMeshCount(int count) {
    subMeshes_.resize(static_cast<size_t>(std::max(1, count)));
    allTrianglesValid_ = false;
    ++version_;
    ++topologyVersion_;
    dirty_.topology = true;
}

const std::vector<int32_t>& Mesh::getTriangles(int subMesh) const {
    static const std::vector<int32_t> kNone;
    if (subMesh < 0 || subMesh >= subMeshCount()) return kNone;
    return subMeshes_[static_cast<size_t>(subMesh)];
}

const std::vector<int32_t>& Mesh::triangles() const {
    if (subMeshes_.size() == 1) return subMeshes_[0];
    if (!allTrianglesValid_) {
        allTriangles_.clear();
        for (const auto& s : subMeshes_)
            allTriangles_.insert(allTriangles_.end(), s.begin(), s.end());
        allTrianglesValid_ = true;
    }
    return allTriangles_;
}

void Mesh::setTriangles(std::vector<int32_t> indices, int subMesh) {
    if (subMesh < 0) return;
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
    allTrianglesValid_ = false;
    if (subMesh == 0) forgetMarks();
    ++version_;
    ++topologyVersion_;
    dirty_.topology = true;
}

void Mesh::recalculateNormals() {
    std::vector<glm::vec3> n(vertices_.size(), glm::vec3(0.0f));
    const size_t count = vertices_.size();
    for (const auto& set : subMeshes_) {
        for (size_t i = 0; i + 2 < set.size(); i += 3) {
            const auto a = static_cast<size_t>(set[i]);
            const auto b = static_cast<size_t>(set[i + 1]);
            const auto c = static_cast<size_t>(set[i + 2]);
            if (a >= count || b >= count || c >= count) continue;
            // The cross product's length is twice the area: area weighting for free.
            const glm::vec3 face =
                glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            n[a] += face;
            n[b] += face;
            n[c] += face;
        }
    }
    for (auto& v : n) {
        const float len = glm::length(v);
        v = len > 1e-20f ? v / len : glm::vec3(0.0f);
    }
    normals_ = std::move(n);
    touch(kNormals, 0, static_cast<uint32_t>(count));
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds{};
        return;
    }
    Bounds b{vertices_[0], vertices_[0]};
    for (const auto& v : vertices_) {
        b.min = glm::min(b.min, v);
        b.max = glm::max(b.max, v);
    }
    bounds_ = b;
}

Mesh::Dirty Mesh::takeDirty() {
    Dirty d = dirty_;
    dirty_ = Dirty{};
    return d;
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    tangents_.clear();
    colors_.clear();
    subMeshes_.assign(1, {});
    allTrianglesValid_ = false;
    forgetMarks();
    bounds_ = Bounds{};
    ++version_;
    ++topologyVersion_;
    dirty_ = Dirty{kAllAttributes, 0, 0, true};
    forgetPositionEdits();
}

}  // namespace orbiclast
