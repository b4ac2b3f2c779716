#include "platform/TriangleMeshShape.h"

#include <BulletCollision/BroadphaseCollision/btQuantizedBvh.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "platform/Log.h"

namespace orbiclast {
namespace {

// Bullet pads flat leaf boxes this way when it builds; refitted leaves must match a build.
constexpr float kMinLeafDimension = 0.002f;
constexpr float kMinLeafHalfDimension = 0.001f;
// Past this share of triangles moved, a fresh tree is cheaper and better than a refit.
constexpr double kMaxRefitShare = 0.25;
// Room around the quantized region beyond the mesh and the expected bounds.
constexpr float kQuantizationSlack = 0.05f;

btVector3 toBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
glm::vec3 toGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}

glm::vec3 finite(const glm::vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) ? p : glm::vec3(0.0f);
}

bool sameBox(const btQuantizedBvhNode& n, const unsigned short mn[3], const unsigned short mx[3]) {
    return n.m_quantizedAabbMin[0] == mn[0] && n.m_quantizedAabbMin[1] == mn[1] &&
           n.m_quantizedAabbMin[2] == mn[2] && n.m_quantizedAabbMax[0] == mx[0] &&
           n.m_quantizedAabbMax[1] == mx[1] && n.m_quantizedAabbMax[2] == mx[2];
}

void setBox(btQuantizedBvhNode& n, const unsigned short mn[3], const unsigned short mx[3]) {
    for (int k = 0; k < 3; ++k) {
        n.m_quantizedAabbMin[k] = mn[k];
        n.m_quantizedAabbMax[k] = mx[k];
    }
}

}  // namespace

class TriangleMeshShape::Shape : public btBvhTriangleMeshShape {
public:
    using btBvhTriangleMeshShape::btBvhTriangleMeshShape;
    void setLocalBox(const btVector3& min, const btVector3& max) {
        m_localAabbMin = min;
        m_localAabbMax = max;
    }
};

TriangleMeshShape::TriangleMeshShape() = default;

btBvhTriangleMeshShape* TriangleMeshShape::shape() const {
    return shape_.get();
}
TriangleMeshShape::~TriangleMeshShape() = default;

TriangleMeshShape::Update TriangleMeshShape::take(const Mesh& mesh, const Bounds& expected,
                                                  const glm::vec3& scale, bool forceRebuild) {
    const bool sameSource = source_ == &mesh && topologyVersion_ == mesh.topologyVersion();
    const bool sameFrame = shape_ && positions_.size() == mesh.vertexCount() && scale == scale_;
    expected_ = expected;
    scale_ = scale;
    if (forceRebuild || !sameFrame || (!sameSource && !sameTriangles(mesh))) {
        rebuild(mesh);
        return Update::Rebuild;
    }
    if (sameSource && version_ == mesh.version()) return Update::Unchanged;
    // The same triangle list in another mesh (a fresh copy after a reset): every position may
    // differ, so all are compared.
    if (!collectChanges(mesh, !sameSource) ||
        static_cast<double>(dirtyTriangles_.size()) > kMaxRefitShare * triangleCount()) {
        rebuild(mesh);
        return Update::Rebuild;
    }
    source_ = &mesh;
    version_ = mesh.version();
    topologyVersion_ = mesh.topologyVersion();
    if (dirtyTriangles_.empty()) return Update::Unchanged;
    refit();
    return Update::Refit;
}

bool TriangleMeshShape::sameTriangles(const Mesh& mesh) const {
    const auto& t = mesh.triangles();
    return !badIndices_ && t.size() / 3 * 3 == indices_.size() &&
           std::equal(indices_.begin(), indices_.end(), t.begin());
}

void TriangleMeshShape::rebuild(const Mesh& mesh) {
    source_ = &mesh;
    version_ = mesh.version();
    topologyVersion_ = mesh.topologyVersion();

    positions_.resize(mesh.vertexCount());
    const auto& src = mesh.vertices();
    for (size_t i = 0; i < positions_.size(); ++i) positions_[i] = finite(src[i]);

    const auto& tris = mesh.triangles();
    indices_.assign(tris.begin(), tris.begin() + static_cast<std::ptrdiff_t>(tris.size() / 3 * 3));
    const auto vertexCount = static_cast<int32_t>(positions_.size());
    const auto inRange = [vertexCount](int32_t v) { return v >= 0 && v < vertexCount; };
    badIndices_ = false;
    for (size_t t = 0; t < indices_.size(); t += 3) {
        // A triangle with a corner outside the vertices collapses onto vertex 0: it keeps its
        // number but can never be hit.
        if (!inRange(indices_[t]) || !inRange(indices_[t + 1]) || !inRange(indices_[t + 2])) {
            indices_[t] = indices_[t + 1] = indices_[t + 2] = 0;
            badIndices_ = true;
        }
    }
    if (badIndices_) {
        Log::warning("mesh collider: mesh '" + mesh.name() +
                     "' has triangle corners outside its vertices; those triangles cannot be hit");
    }

    vertexTriangleStart_.clear();
    vertexTriangles_.clear();
    if (!indices_.empty() && !positions_.empty()) {
        vertexTriangleStart_.assign(positions_.size() + 1, 0);
        for (int32_t v : indices_) ++vertexTriangleStart_[static_cast<size_t>(v) + 1];
        for (size_t i = 1; i < vertexTriangleStart_.size(); ++i) {
            vertexTriangleStart_[i] += vertexTriangleStart_[i - 1];
        }
        vertexTriangles_.resize(indices_.size());
        std::vector<int32_t> fill(vertexTriangleStart_.begin(), vertexTriangleStart_.end() - 1);
        for (size_t i = 0; i < indices_.size(); ++i) {
            vertexTriangles_[static_cast<size_t>(fill[static_cast<size_t>(indices_[i])]++)] =
                static_cast<int32_t>(i / 3);
        }
    }
    triangleStamp_.assign(indices_.size() / 3, 0);
    stamp_ = 0;
    buildTree();
}

void TriangleMeshShape::rescale(const glm::vec3& scale) {
    if (scale == scale_) return;
    scale_ = scale;
    buildTree();
}

void TriangleMeshShape::buildTree() {
    // The old tree stays alive until the next build: a collision object may still hold it.
    retiredShape_ = std::move(shape_);
    retiredArrays_ = std::move(arrays_);
    parent_.clear();
    leafOfTriangle_.clear();
    subtreeOfNode_.clear();
    if (indices_.empty() || positions_.empty()) return;

    glm::vec3 lo = positions_[0] * scale_;
    glm::vec3 hi = lo;
    for (const auto& p : positions_) {
        lo = glm::min(lo, p * scale_);
        hi = glm::max(hi, p * scale_);
    }
    const glm::vec3 ea = expected_.min * scale_;
    const glm::vec3 eb = expected_.max * scale_;
    Bounds q{glm::min(lo, glm::min(ea, eb)), glm::max(hi, glm::max(ea, eb))};
    const glm::vec3 extent = q.max - q.min;
    const float slack = kQuantizationSlack * std::max({extent.x, extent.y, extent.z}) + 1e-4f;
    q.min -= glm::vec3(slack);
    q.max += glm::vec3(slack);

    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(indices_.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices_.data());
    part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(int32_t));
    part.m_numVertices = static_cast<int>(positions_.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(positions_.data());
    part.m_vertexStride = static_cast<int>(sizeof(glm::vec3));
    part.m_vertexType = PHY_FLOAT;
    arrays_ = std::make_unique<btTriangleIndexVertexArray>();
    arrays_->addIndexedMesh(part, PHY_INTEGER);
    arrays_->setScaling(toBt(scale_));
    arrays_->setPremadeAabb(toBt(lo), toBt(hi));
    shape_ = std::make_unique<Shape>(arrays_.get(), true, toBt(q.min), toBt(q.max), true);
    // Bullet widens the box it is given; refits may use all of what it quantizes over.
    const btOptimizedBvh* bvh = shape_->getOptimizedBvh();
    const unsigned short qLo[3] = {0, 0, 0};
    const unsigned short qHi[3] = {65533, 65533, 65533};
    const glm::vec3 bvhLo = toGlm(bvh->unQuantize(qLo));
    const glm::vec3 bvhHi = toGlm(bvh->unQuantize(qHi));
    const glm::vec3 inset = (bvhHi - bvhLo) * 1e-5f;
    quantization_ = Bounds{bvhLo + inset, bvhHi - inset};
    indexTree();
}

void TriangleMeshShape::indexTree() {
    btOptimizedBvh* bvh = shape_->getOptimizedBvh();
    auto& nodes = bvh->getQuantizedNodeArray();
    parent_.assign(static_cast<size_t>(nodes.size()), -1);
    subtreeOfNode_.assign(static_cast<size_t>(nodes.size()), -1);
    leafOfTriangle_.assign(indices_.size() / 3, -1);
    std::vector<int32_t> stack{0};
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        const btQuantizedBvhNode& n = nodes[i];
        if (n.isLeafNode()) {
            const int t = n.getTriangleIndex();
            if (t >= 0 && static_cast<size_t>(t) < leafOfTriangle_.size()) {
                leafOfTriangle_[static_cast<size_t>(t)] = i;
            }
            continue;
        }
        const int32_t left = i + 1;
        const int32_t right =
            nodes[left].isLeafNode() ? i + 2 : i + 1 + nodes[left].getEscapeIndex();
        parent_[static_cast<size_t>(left)] = i;
        parent_[static_cast<size_t>(right)] = i;
        stack.push_back(left);
        stack.push_back(right);
    }
    auto& headers = bvh->getSubtreeInfoArray();
    for (int h = 0; h < headers.size(); ++h) {
        subtreeOfNode_[static_cast<size_t>(headers[h].m_rootNodeIndex)] = h;
    }
}

bool TriangleMeshShape::inside(const glm::vec3& local) const {
    const glm::vec3 p = local * scale_;
    return p.x >= quantization_.min.x && p.y >= quantization_.min.y && p.z >= quantization_.min.z &&
           p.x <= quantization_.max.x && p.y <= quantization_.max.y && p.z <= quantization_.max.z;
}

bool TriangleMeshShape::collectChanges(const Mesh& mesh, bool everything) {
    ranges_.clear();
    if (everything || !mesh.positionEditsSince(version_, ranges_)) {
        ranges_.assign(1, Mesh::VertexRange{0, static_cast<uint32_t>(positions_.size())});
    }
    if (++stamp_ == 0) {
        std::fill(triangleStamp_.begin(), triangleStamp_.end(), 0u);
        stamp_ = 1;
    }
    dirtyTriangles_.clear();
    const auto& src = mesh.vertices();
    const auto count = static_cast<uint32_t>(positions_.size());
    for (const Mesh::VertexRange& r : ranges_) {
        for (uint32_t v = r.begin; v < std::min(r.end, count); ++v) {
            const glm::vec3 p = finite(src[v]);
            if (p == positions_[v]) continue;
            positions_[v] = p;
            if (!inside(p)) return false;
            for (int32_t k = vertexTriangleStart_[v]; k < vertexTriangleStart_[v + 1]; ++k) {
                const auto t = static_cast<size_t>(vertexTriangles_[static_cast<size_t>(k)]);
                if (triangleStamp_[t] == stamp_) continue;
                triangleStamp_[t] = stamp_;
                dirtyTriangles_.push_back(static_cast<int32_t>(t));
            }
        }
    }
    return true;
}

void TriangleMeshShape::leafBox(int triangle, unsigned short outMin[3],
                                unsigned short outMax[3]) const {
    const size_t base = static_cast<size_t>(triangle) * 3;
    const glm::vec3& a = positions_[static_cast<size_t>(indices_[base])];
    const glm::vec3& b = positions_[static_cast<size_t>(indices_[base + 1])];
    const glm::vec3& c = positions_[static_cast<size_t>(indices_[base + 2])];
    const glm::vec3 sa = a * scale_;
    const glm::vec3 sb = b * scale_;
    const glm::vec3 sc = c * scale_;
    glm::vec3 lo = glm::min(sa, glm::min(sb, sc));
    glm::vec3 hi = glm::max(sa, glm::max(sb, sc));
    for (int k = 0; k < 3; ++k) {
        if (hi[k] - lo[k] < kMinLeafDimension) {
            hi[k] += kMinLeafHalfDimension;
            lo[k] -= kMinLeafHalfDimension;
        }
    }
    const btOptimizedBvh* bvh = shape_->getOptimizedBvh();
    bvh->quantizeWithClamp(outMin, toBt(lo), 0);
    bvh->quantizeWithClamp(outMax, toBt(hi), 1);
}

void TriangleMeshShape::nodeUnion(int node, unsigned short outMin[3],
                                  unsigned short outMax[3]) const {
    auto& nodes = shape_->getOptimizedBvh()->getQuantizedNodeArray();
    const btQuantizedBvhNode& left = nodes[node + 1];
    const btQuantizedBvhNode& right =
        left.isLeafNode() ? nodes[node + 2] : nodes[node + 1 + left.getEscapeIndex()];
    for (int k = 0; k < 3; ++k) {
        outMin[k] = std::min(left.m_quantizedAabbMin[k], right.m_quantizedAabbMin[k]);
        outMax[k] = std::max(left.m_quantizedAabbMax[k], right.m_quantizedAabbMax[k]);
    }
}

void TriangleMeshShape::refit() {
    btOptimizedBvh* bvh = shape_->getOptimizedBvh();
    auto& nodes = bvh->getQuantizedNodeArray();
    auto& headers = bvh->getSubtreeInfoArray();
    auto store = [&](int node, const unsigned short mn[3], const unsigned short mx[3]) {
        setBox(nodes[node], mn, mx);
        const int32_t h = subtreeOfNode_[static_cast<size_t>(node)];
        if (h >= 0) headers[h].setAabbFromQuantizeNode(nodes[node]);
    };
    unsigned short mn[3];
    unsigned short mx[3];
    for (int32_t t : dirtyTriangles_) {
        const int32_t leaf = leafOfTriangle_[static_cast<size_t>(t)];
        if (leaf < 0) continue;
        leafBox(t, mn, mx);
        if (sameBox(nodes[leaf], mn, mx)) continue;
        store(leaf, mn, mx);
        // Up to where an ancestor's box stops changing: above it nothing can change either.
        for (int32_t p = parent_[static_cast<size_t>(leaf)]; p >= 0;
             p = parent_[static_cast<size_t>(p)]) {
            nodeUnion(p, mn, mx);
            if (sameBox(nodes[p], mn, mx)) break;
            store(p, mn, mx);
        }
    }
    shape_->setLocalBox(bvh->unQuantize(nodes[0].m_quantizedAabbMin),
                        bvh->unQuantize(nodes[0].m_quantizedAabbMax));
}

}  // namespace orbiclast
