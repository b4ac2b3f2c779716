#include "planet/Decorations.h"

#include "platform/GameObject.h"
#include "platform/MeshFilter.h"

namespace orbiclast {

void rotator::start() {
    t = &transform();
}

void rotator::update() {
    if (t) t->rotate(factor, Space::Self);
}

void GlowingSupport::onValidate() {
    auto* filter = gameObject().getComponent<MeshFilter>();
    Mesh* mesh = filter ? filter->mesh().get() : nullptr;
    if (!mesh) return;
    std::vector<glm::vec3> vertices = mesh->vertices();
    for (auto& v : vertices) v *= 0.8f;
    mesh->setVertices(std::move(vertices));
}

}  // namespace orbiclast
