#pragma once

#include <memory>
#include <vector>

#include "platform/Component.h"

namespace orbiclast {

class Material;

// Draws its object's MeshFilter mesh with one material per triangle set. Whether it draws is
// the component's enabled flag; the renderer reads these fields every frame.
class MeshRenderer : public Component {
public:
    std::vector<std::shared_ptr<Material>> materials;
};

}  // namespace orbiclast
