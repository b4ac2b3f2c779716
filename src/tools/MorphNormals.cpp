#include "tools/MorphNormals.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace orbiclast {

MorphNormals::MorphNormals(const Mesh& from, const std::vector<glm::vec3>& to) {
    const std::vector<glm::vec3>& a = from.vertices();
    const size_t count = a.size();
    std::vector<glm::dvec3> d(count, glm::dvec3(0.0));
    for (size_t i = 0; i < count && i < to.size(); ++i) d[i] = glm::dvec3(to[i]) - glm::dvec3(a[i]);
    std::vector<Sums> sums(count);
    for (int set = 0; set < from.subMeshCount(); ++set) {
        addFaces(from.getTriangles(set), a, d, sums);
    }
    terms_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        terms_[i] = Terms{glm::vec3(sums[i].n0), glm::vec3(sums[i].n1), glm::vec3(sums[i].n2)};
    }
}

void MorphNormals::addFaces(const std::vector<int32_t>& tris, const std::vector<glm::vec3>& a,
                            const std::vector<glm::dvec3>& d, std::vector<Sums>& sums) {
    const size_t count = a.size();
    for (size_t k = 0; k + 2 < tris.size(); k += 3) {
        const auto i = static_cast<size_t>(tris[k]);
        const auto j = static_cast<size_t>(tris[k + 1]);
        const auto l = static_cast<size_t>(tris[k + 2]);
        if (i >= count || j >= count || l >= count) continue;
        const glm::dvec3 e1 = glm::dvec3(a[j]) - glm::dvec3(a[i]);
        const glm::dvec3 e2 = glm::dvec3(a[l]) - glm::dvec3(a[i]);
        const glm::dvec3 f1 = d[j] - d[i];
        const glm::dvec3 f2 = d[l] - d[i];
        const glm::dvec3 n0 = glm::cross(e1, e2);
        const glm::dvec3 n1 = glm::cross(e1, f2) + glm::cross(f1, e2);
        const glm::dvec3 n2 = glm::cross(f1, f2);
        for (const size_t v : {i, j, l}) {
            sums[v].n0 += n0;
            sums[v].n1 += n1;
            sums[v].n2 += n2;
        }
    }
}

void MorphNormals::write(float t, std::vector<glm::vec3>& out) const {
    out.resize(terms_.size());
    for (size_t i = 0; i < terms_.size(); ++i) {
        const Terms& s = terms_[i];
        const glm::vec3 n = s.n0 + t * (s.n1 + t * s.n2);
        const float len = std::sqrt(glm::dot(n, n));
        out[i] = len > 1e-20f ? n / len : glm::vec3(0.0f);
    }
}

}  // namespace orbiclast
