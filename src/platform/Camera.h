#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Ray.h"
#include "platform/Texture.h"

namespace orbiclast {

class Scene;
class Material;

// How transparent renderers are ordered: by distance from the camera (Perspective), by depth
// along the camera's forward axis (Orthographic), or by the projection's kind (Default).
enum class TransparencySortMode { Default, Perspective, Orthographic };
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Creation parameters of a camera.
struct CameraDef {
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    uint32_t cullingMask = ~0u;  // Layers::mask bits of the layers drawn
    float depth = 0.0f;          // cameras draw in increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::shared_ptr<RenderTexture> targetTexture;  // null: the screen
    bool retainTarget = false;                     // see Camera::retainTarget
};

// A view of the scene. The camera looks along its object's +z with +y up (left-handed); screen
// points are pixels with the origin at the bottom left of the camera's target (the screen, see
// Screen, or its target texture); viewport points run 0..1 over the camera's `rect`; the z of
// screen and viewport points is the distance along the camera's forward axis.
//
// Cameras render in increasing `depth`, the ones with a target texture before the screen ones,
// so a texture drawn this frame is ready for the cameras that show it.
class Camera : public Component {
public:
    Camera() = default;
    explicit Camera(const CameraDef& def);

    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    // Kept for code that reads it also when the camera is perspective.
    float orthographicSize = 5.0f;
    uint32_t cullingMask = ~0u;
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // normalized viewport x, y, width, height
    // Moves the whole picture by this much of normalized device space (-1..1 across the view):
    // an off-centre frustum, so a subject can sit in the middle of part of the screen.
    glm::vec2 lensShift{0.0f};
    std::shared_ptr<RenderTexture> targetTexture;
    TransparencySortMode transparencySortMode = TransparencySortMode::Default;
    // Drawn for CameraClearFlags::Skybox; null means RenderSettings::skybox().
    std::shared_ptr<Material> skybox;
    // For a camera with a target texture whose picture changes seldom (a layer of marks):
    // the picture is kept between frames. When renderers were only added on the camera's
    // layers since the last frame, only they are drawn over it. When mesh renderers were
    // taken away (removed or switched off) since the previous frame, the part of the picture
    // they covered is cleared and drawn anew from the renderers still there, and the new ones
    // are drawn over it. After anything else changed there (a renderer moved, shown, given
    // another mesh or material, an edit of a material, mesh or texture it draws, or the camera
    // itself changed) the picture is cleared and drawn anew. The result is the picture a full
    // drawing would give. Lines and particles on those layers, and shader globals or time read
    // by their shaders, are not followed: with lines or particles in view the camera draws
    // anew every frame.
    bool retainTarget = false;

    bool seesLayer(int layer) const {
        return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u;
    }
    // The sort mode after resolving Default.
    TransparencySortMode effectiveSortMode() const;

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    glm::vec3 forward() const;

    // World to camera space (camera space keeps the left-handed axes: +z forward).
    glm::mat4 worldToCameraMatrix() const;
    // Camera space to GL clip space (depth -1..1).
    glm::mat4 projectionMatrix() const;

    Ray screenPointToRay(const glm::vec3& screenPoint) const;
    Ray viewportPointToRay(const glm::vec3& viewportPoint) const;
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 worldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 viewportToWorldPoint(const glm::vec3& viewportPoint) const;
    glm::vec3 screenToWorldPoint(const glm::vec3& screenPoint) const;
    glm::vec3 screenToViewportPoint(const glm::vec3& screenPoint) const;
    glm::vec3 viewportToScreenPoint(const glm::vec3& viewportPoint) const;

    static constexpr const char* kMainCameraTag = "MainCamera";
    // The first enabled camera on an active object tagged "MainCamera" in the current engine's
    // scene (or the given scene); null when there is none.
    static Camera* main();
    static Camera* main(const Scene& scene);
    // Enabled cameras on active objects, in drawing order.
    static std::vector<Camera*> allCameras(const Scene& scene);

private:
    glm::mat4 centredProjection() const;
};

}  // namespace orbiclast
