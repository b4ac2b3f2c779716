#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>

#include "platform/Mesh.h"

namespace orbiclast {

enum class PlanetQuality { Low, High };

// The planet's UV-sphere meshes (radius 1), one per quality.
//
// Texture coordinates: u = (longitude + 180) / 360, v = (latitude + 90) / 180, so a hit's
// texture coordinate is also its geographic position and the equirectangular planet textures
// map without distortion of the lookup.
//
// Orientation. The country borders are drawn at 2 * Ry(180) * g(lon, lat) in world space
// (g = (cos lat cos lon, sin lat, cos lat sin lon), the map object turned 180 degrees about y;
// the camera-pivot parent's yaw turns planet and map alike). The planet object (scale 2, no
// rotation of its own) sits under a parent whose yaw is 0 in the scene and -90 after the
// switch to "high" (the parent turns -90 for high, +90 back for low; the game always starts on
// "high", so the yaw is a function of the quality). For a mesh point m to land on the border
// point of the same (lon, lat), Ry(parentYaw) * m = Ry(180) * g, hence
//   m = Ry(180 - parentYaw) * g:  low  -> Ry(180) * g = (-cos lat cos lon, sin lat, -cos lat sin
//   lon)
//                                 high -> Ry(270) * g = (-cos lat sin lon, sin lat,  cos lat cos
//                                 lon)
// The high mesh is the low one turned by +90 degrees, the same turn the skull mesh gets on
// "high". Rotations follow the engine: a positive angle about y turns +z towards +x.
//
// Resolution. A missile crater moves the one-ring of one vertex (a patch two cells wide and
// two tall) by 0.072 mesh units on "low" and 0.288 on "high" (impacts land in the 0.02 s fixed
// step); the faces around the patch slope down to it, so a crater shows four cells across. At
// 1280 x 720 and the default camera depth the globe spans ~485 px and the face nearest the
// camera is magnified, ~6.9 px per degree of arc:
//   high 144 x 96 (27,360 triangles): cells of 2.5 x 1.9 degrees, a crater ~70 x 50 px, a pit
//                 inside the rocket's scorch mark rather than a polygon across a fifth of the
//                 face (96 x 64 gave ~100 x 75 px); finer meshes cost the software renderer more
//                 per frame (planet and cloud shell draw this mesh) for less gain;
//   low  48 x 32: cells of 7.5 x 5.6 degrees, a crater ~200 x 150 px whose shallow dent still
//                 spans enough pixels for its shading to show.
// Longitude seam: columns 0 and `segments` are separate vertices at longitude -180 and +180
// (the texture seam); poles have one vertex per column so each cap triangle gets its own u.
class PlanetMesh {
public:
    static constexpr int kHighSegments = 144;
    static constexpr int kHighRings = 96;
    static constexpr int kLowSegments = 48;
    static constexpr int kLowRings = 32;

    // "high" (exact, case-sensitive) is High; any other text is Low, as in the game state.
    static PlanetQuality qualityOf(std::string_view quality);

    // A fresh mesh for the quality: positions, triangles (wound so that cross(b - a, c - a)
    // points outward, the convention of Mesh::recalculateNormals), uv, unit normals, tangents
    // along +u with w = handedness (bitangent = cross(normal, tangent) * w points along +v),
    // and opaque red vertex colours (undamaged surface).
    static MeshRef build(PlanetQuality quality);
    // Any resolution and baked yaw; segments >= 3, rings >= 2.
    static MeshRef build(int segments, int rings, float yawDegrees, std::string name);

    // Yaw baked into the mesh: 180 for Low, 270 for High.
    static float meshYaw(PlanetQuality quality);
    // Yaw of the planet's parent while the quality is in force: 0 for Low, -90 for High.
    static float parentYaw(PlanetQuality quality);

    // Where (longitude, latitude) in degrees lies on the mesh of that quality (mesh space).
    static glm::vec3 surfacePoint(float longitude, float latitude, PlanetQuality quality);
    // The world point of a country border vertex (radius 2), for a camera-pivot parent at yaw 0.
    static glm::vec3 borderPoint(float longitude, float latitude);
    // The world point of the planet surface at (lon, lat) after the quality rotation.
    static glm::vec3 worldPoint(float longitude, float latitude, PlanetQuality quality);

    static glm::vec2 uvOf(float longitude, float latitude);
    static glm::vec2 longitudeLatitudeOf(glm::vec2 uv);

    // Turns p about +y by `degrees` (engine convention).
    static glm::vec3 rotateY(glm::vec3 p, float degrees);
};

}  // namespace orbiclast
