#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "deformation/DamageMarkers.h"
#include "platform/Texture.h"

namespace orbiclast {

class Scene;
class Camera;
class Transform;

// The marker plane (z = 0) in which damage markers live on the layer "deformation", and the
// orthographic camera that draws them into the planet's damage texture. The planet shader
// samples that texture at the marker-plane point of each surface texture coordinate, through
// the same linear map that `mapToTexture` applies for the current quality, so a marker placed
// at mapToTexture(uv) lands on the surface whose texture coordinate is uv.
//
// Other cameras must leave the "deformation" layer out of their culling masks (the plane runs
// through the planet).
class DamageCamera {
public:
    static constexpr float kMinX = DamageMarkers::kMinX;
    static constexpr float kMaxX = DamageMarkers::kMaxX;
    static constexpr float kMinY = DamageMarkers::kMinY;
    static constexpr float kMaxY = DamageMarkers::kMaxY;

    struct Def {
        // Pixels of the damage texture; the default keeps the plane's proportions exactly.
        int width = 1140;
        int height = 1100;
        float distance = 10.0f;  // how far in front of the plane (towards -z) the camera sits
    };

    // Makes the camera object "Damage Camera" (under `parent` when given) drawing into a new
    // render texture, and publishes that texture and the plane's extent as the shader globals
    // "_DamageTex" and "_MarkerRect". The marker map starts at quality "high".
    static Camera* create(Scene& scene, const Def& def, Transform* parent = nullptr);
    static Camera* create(Scene& scene) { return create(scene, Def{}); }

    // The plane's map for the planet shader and its publication; DamageMarkers owns both.
    static glm::vec4 markerMap(const std::string& quality) {
        return DamageMarkers::markerMap(quality);
    }
    static void applyQuality(const std::string& quality) { DamageMarkers::applyQuality(quality); }
};

}  // namespace orbiclast
