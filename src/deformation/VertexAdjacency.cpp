#include "deformation/VertexAdjacency.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orbiclast {
namespace {

std::array<uint32_t, 3> positionKey(const glm::vec3& p) {
    std::array<uint32_t, 3> key{};
    for (int k = 0; k < 3; ++k) {
        const float v = p[k] == 0.0f ? 0.0f : p[k];  // -0 and +0 are the same place
        std::memcpy(&key[static_cast<size_t>(k)], &v, sizeof(float));
    }
    return key;
}

}  // namespace

void VertexAdjacency::clear() {
    triangles_.clear();
    vertexCount_ = 0;
    triangleStart_.clear();
    triangleList_.clear();
    twinGroup_.clear();
    groupStart_.clear();
    groupMembers_.clear();
}

void VertexAdjacency::build(const std::vector<int32_t>& triangles,
                            const std::vector<glm::vec3>& positions) {
    clear();
    triangles_.assign(triangles.begin(),
                      triangles.begin() + static_cast<std::ptrdiff_t>(triangles.size() / 3 * 3));
    vertexCount_ = positions.size();
    const size_t corners = triangles.size() / 3 * 3;
    const auto inRange = [&](int32_t v) { return v >= 0 && static_cast<size_t>(v) < vertexCount_; };

    triangleStart_.assign(vertexCount_ + 1, 0);
    for (size_t i = 0; i < corners; ++i) {
        if (inRange(triangles[i])) ++triangleStart_[static_cast<size_t>(triangles[i]) + 1];
    }
    for (size_t v = 1; v <= vertexCount_; ++v) triangleStart_[v] += triangleStart_[v - 1];
    triangleList_.resize(static_cast<size_t>(triangleStart_[vertexCount_]));
    std::vector<int32_t> fill(triangleStart_.begin(), triangleStart_.end() - 1);
    for (size_t i = 0; i < corners; ++i) {
        const int32_t v = triangles[i];
        if (!inRange(v)) continue;
        triangleList_[static_cast<size_t>(fill[static_cast<size_t>(v)]++)] =
            static_cast<int32_t>(i / 3);
    }

    std::vector<int32_t> used;
    used.reserve(vertexCount_);
    for (size_t v = 0; v < vertexCount_; ++v) {
        if (triangleStart_[v + 1] > triangleStart_[v]) used.push_back(static_cast<int32_t>(v));
    }
    std::vector<std::array<uint32_t, 3>> keys(vertexCount_);
    for (int32_t v : used)
        keys[static_cast<size_t>(v)] = positionKey(positions[static_cast<size_t>(v)]);
    // Stable on index, so each group lists its members in ascending order.
    std::stable_sort(used.begin(), used.end(), [&](int32_t a, int32_t b) {
        return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });
    twinGroup_.assign(vertexCount_, -1);
    groupMembers_ = used;
    for (size_t i = 0; i < used.size(); ++i) {
        if (i == 0 ||
            keys[static_cast<size_t>(used[i])] != keys[static_cast<size_t>(used[i - 1])]) {
            groupStart_.push_back(static_cast<int32_t>(i));
        }
        twinGroup_[static_cast<size_t>(used[i])] = static_cast<int32_t>(groupStart_.size() - 1);
    }
    groupStart_.push_back(static_cast<int32_t>(used.size()));
}

void VertexAdjacency::oneRing(int32_t vertex, std::vector<int32_t>& out) const {
    out.clear();
    if (vertex < 0 || static_cast<size_t>(vertex) >= vertexCount_) return;
    const auto& t = triangles_;
    for (const int32_t* p = trianglesBegin(vertex); p != trianglesEnd(vertex); ++p) {
        const size_t base = static_cast<size_t>(*p) * 3;
        out.insert(out.end(), {t[base], t[base + 1], t[base + 2]});
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

const int32_t* VertexAdjacency::trianglesBegin(int32_t vertex) const {
    if (vertex < 0 || static_cast<size_t>(vertex) >= vertexCount_) return nullptr;
    return triangleList_.data() + triangleStart_[static_cast<size_t>(vertex)];
}

const int32_t* VertexAdjacency::trianglesEnd(int32_t vertex) const {
    if (vertex < 0 || static_cast<size_t>(vertex) >= vertexCount_) return nullptr;
    return triangleList_.data() + triangleStart_[static_cast<size_t>(vertex) + 1];
}

const int32_t* VertexAdjacency::twinsBegin(int32_t vertex) const {
    if (vertex < 0 || static_cast<size_t>(vertex) >= vertexCount_) return nullptr;
    const int32_t g = twinGroup_[static_cast<size_t>(vertex)];
    return g < 0 ? nullptr : groupMembers_.data() + groupStart_[static_cast<size_t>(g)];
}

const int32_t* VertexAdjacency::twinsEnd(int32_t vertex) const {
    if (vertex < 0 || static_cast<size_t>(vertex) >= vertexCount_) return nullptr;
    const int32_t g = twinGroup_[static_cast<size_t>(vertex)];
    return g < 0 ? nullptr : groupMembers_.data() + groupStart_[static_cast<size_t>(g) + 1];
}

void VertexAdjacency::scanOneRing(int32_t vertex, const std::vector<int32_t>& triangles,
                                  std::vector<int32_t>& out) {
    out.clear();
    const size_t corners = triangles.size() / 3 * 3;
    for (size_t p = 0; p < corners; ++p) {
        if (triangles[p] != vertex) continue;
        const size_t b = p - p % 3;
        out.insert(out.end(), {triangles[b], triangles[b + 1], triangles[b + 2]});
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace orbiclast
