#pragma once

#include <array>
#include <glm/vec3.hpp>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "procgen/TerrainFace.h"

namespace orbiclast {

class MeshFilter;

// A cube-sphere planet surface: six child objects named "mesh", one per cube face, each
// showing the mesh its TerrainFace builds with the material "Lumikit_WaterOceanGrass2".
//
// All work happens in the validation hook (`onValidate`, run when a field is edited): the face
// objects that are missing are made (once; later validations reuse them), six TerrainFaces
// are made anew for `resolution`, and every face mesh is rebuilt, with fresh random radii in
// the band |x| < 0.1. Faces in order: up, down, left, right, forward, back.
class SPlanetMeshed : public Component {
public:
    static constexpr int kFaceCount = 6;
    static const std::array<glm::vec3, kFaceCount> kDirections;

    int resolution = 10;

    void onValidate() override;
    // Always true, whatever the position.
    bool whichShader(const glm::vec3& worldPosition) const;

    const std::array<TerrainFace, kFaceCount>& faces() const { return terrainFaces; }

private:
    void Initialize();
    void GenerateMesh();

    std::array<Ref<MeshFilter>, kFaceCount> meshFilters;
    std::array<TerrainFace, kFaceCount> terrainFaces;
};

}  // namespace orbiclast
