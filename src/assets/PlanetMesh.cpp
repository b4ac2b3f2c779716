/*
 * Builds the planet sphere and converts between longitude and latitude, texture coordinates and
 * points in mesh or world space. Every position starts as a geographic direction and is then
 * turned about y, so the mesh builder and the point helpers agree as long as they use the same
 * yaw. The yaw baked into a mesh and the yaw of its parent are a pair: changing one without the
 * other moves the surface away from the country borders.
 */
#include "assets/PlanetMesh.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "art/SphereRaster.h"
#include "state/GameInstance.h"

namespace orbiclast {
namespace {

glm::vec3 geographic(float lonDeg, float latDeg) {
    return SphereRaster::direction(lonDeg, latDeg);
}

// The unit tangent of growing longitude. It does not depend on latitude, so it stays well defined
// at the poles.
glm::vec3 eastward(float lonDeg) {
    const float lon = lonDeg * SphereRaster::kDegToRad;
    return glm::vec3(-std::sin(lon), 0.0f, std::cos(lon));
}

// The derivative of the geographic direction by latitude, already of unit length; at longitude 0,
// latitude 0 it is (0, 1, 0).
glm::vec3 northward(float lonDeg, float latDeg) {
    const float lon = lonDeg * SphereRaster::kDegToRad;
    const float lat = latDeg * SphereRaster::kDegToRad;
    return glm::vec3(-std::sin(lat) * std::cos(lon), std::cos(lat), -std::sin(lat) * std::sin(lon));
}

}  // namespace

PlanetQuality PlanetMesh::qualityOf(std::string_view quality) {
    return isHigh(quality) ? PlanetQuality::High : PlanetQuality::Low;
}

float PlanetMesh::meshYaw(PlanetQuality quality) {
    return quality == PlanetQuality::High ? 270.0f : 180.0f;
}

float PlanetMesh::parentYaw(PlanetQuality quality) {
    return quality == PlanetQuality::High ? -90.0f : 0.0f;
}

glm::vec3 PlanetMesh::rotateY(glm::vec3 p, float degrees) {
    const float a = degrees * SphereRaster::kDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return glm::vec3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c);
}

glm::vec3 PlanetMesh::surfacePoint(float longitude, float latitude, PlanetQuality quality) {
    return rotateY(geographic(longitude, latitude), meshYaw(quality));
}

glm::vec3 PlanetMesh::borderPoint(float longitude, float latitude) {
    return 2.0f * rotateY(geographic(longitude, latitude), 180.0f);
}

// The two yaws add up to 180 for either quality (180 + 0 and 270 - 90), which is why this lands on
// borderPoint for the same coordinates.
glm::vec3 PlanetMesh::worldPoint(float longitude, float latitude, PlanetQuality quality) {
    return 2.0f * rotateY(surfacePoint(longitude, latitude, quality), parentYaw(quality));
}

glm::vec2 PlanetMesh::uvOf(float longitude, float latitude) {
    return glm::vec2((longitude + 180.0f) / 360.0f, (latitude + 90.0f) / 180.0f);
}

// The inverse of uvOf: (0.75, 0.75) gives longitude 90, latitude 45, and uvOf turns that back into
// (0.75, 0.75).
glm::vec2 PlanetMesh::longitudeLatitudeOf(glm::vec2 uv) {
    return glm::vec2(uv.x * 360.0f - 180.0f, uv.y * 180.0f - 90.0f);
}

MeshRef PlanetMesh::build(PlanetQuality quality) {
    return quality == PlanetQuality::High
               ? build(kHighSegments, kHighRings, meshYaw(quality), "planet_high")
               : build(kLowSegments, kLowRings, meshYaw(quality), "planet_low");
}

MeshRef PlanetMesh::build(int segments, int rings, float yawDegrees, std::string name) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    const auto S = static_cast<size_t>(segments);
    const auto R = static_cast<size_t>(rings);
    // Two poles of S vertices and R - 1 inner rings of S + 1, the extra one closing the seam. For
    // 48 x 32 this is 96 + 31 * 49 = 1615.
    const size_t vertexCount = 2 * S + (R - 1) * (S + 1);

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> tangents;
    positions.reserve(vertexCount);
    normals.reserve(vertexCount);
    uvs.reserve(vertexCount);
    tangents.reserve(vertexCount);

    auto add = [&](float lon, float lat, glm::vec2 uv) {
        glm::vec3 p = rotateY(geographic(lon, lat), yawDegrees);
        // The cosine of 90 degrees is not exactly zero in float, so the pole is set outright;
        // otherwise its copies would lie slightly apart.
        if (std::abs(lat) >= 90.0f) p = glm::vec3(0.0f, lat > 0.0f ? 1.0f : -1.0f, 0.0f);
        const glm::vec3 t = rotateY(eastward(lon), yawDegrees);
        const glm::vec3 b = rotateY(northward(lon, lat), yawDegrees);
        // Position, tangent and bitangent are turned together, so the yaw cannot change the sign.
        // At longitude 0, latitude 0 before the turn, cross(p, t) is (0, -1, 0) against a
        // northward (0, 1, 0), giving w = -1.
        const float w = glm::dot(glm::cross(p, t), b) >= 0.0f ? 1.0f : -1.0f;
        positions.push_back(p);
        normals.push_back(p);
        uvs.push_back(uv);
        tangents.emplace_back(t, w);
    };
    auto lonOf = [&](float column) {
        return column / static_cast<float>(segments) * 360.0f - 180.0f;
    };

    // South pole, one vertex per column at the column's middle longitude.
    for (size_t j = 0; j < S; ++j) {
        const float c = static_cast<float>(j) + 0.5f;
        add(lonOf(c), -90.0f, glm::vec2(c / static_cast<float>(segments), 0.0f));
    }
    for (size_t i = 1; i < R; ++i) {
        const float v = static_cast<float>(i) / static_cast<float>(rings);
        for (size_t j = 0; j <= S; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            add(lonOf(static_cast<float>(j)), v * 180.0f - 90.0f, glm::vec2(u, v));
        }
    }
    const size_t northBase = positions.size();
    for (size_t j = 0; j < S; ++j) {
        const float c = static_cast<float>(j) + 0.5f;
        add(lonOf(c), 90.0f, glm::vec2(c / static_cast<float>(segments), 1.0f));
    }

    // Index of column j on inner ring i, valid for i from 1 to R - 1 and j from 0 to S. It relies
    // on the order of the add calls above: south pole first, then the rings going north. With S =
    // 48, ring(1, 0) is 48 and ring(2, 0) is 97.
    auto ring = [&](size_t i, size_t j) { return static_cast<int32_t>(S + (i - 1) * (S + 1) + j); };
    std::vector<int32_t> triangles;
    triangles.reserve(6 * S * (R - 1));
    // Every triangle starts at a non-pole corner: a crater patch is the one-ring of a
    // triangle's first corner, and a pole vertex's ring would be a single sliver.
    for (size_t j = 0; j < S; ++j) {
        triangles.insert(triangles.end(), {ring(1, j), ring(1, j + 1), static_cast<int32_t>(j)});
    }
    // Quads only join two inner rings; with rings = 2 there are none and both caps share ring 1.
    for (size_t i = 1; i + 1 < R; ++i) {
        for (size_t j = 0; j < S; ++j) {
            const int32_t a = ring(i, j);          // south-west
            const int32_t b = ring(i, j + 1);      // south-east
            const int32_t c = ring(i + 1, j + 1);  // north-east
            const int32_t d = ring(i + 1, j);      // north-west
            triangles.insert(triangles.end(), {a, d, b, d, c, b});
        }
    }
    for (size_t j = 0; j < S; ++j) {
        triangles.insert(triangles.end(),
                         {ring(R - 1, j), static_cast<int32_t>(northBase + j), ring(R - 1, j + 1)});
    }

    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->setVertices(std::move(positions));
    mesh->setTriangles(std::move(triangles));
    mesh->setUv(std::move(uvs));
    mesh->setNormals(std::move(normals));
    mesh->setTangents(std::move(tangents));
    // Sized by vertexCount because `positions` has been moved from by now; the two must stay
    // equal.
    mesh->setColors(std::vector<glm::vec4>(vertexCount, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)));
    mesh->recalculateBounds();
    return mesh;
}

}  // namespace orbiclast
