#include "platform/GameObject.h"

#include "platform/Scene.h"

namespace orbiclast {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (!t->gameObject().active_) return false;
    }
    return true;
}

void GameObject::setLayerRecursively(int layer) {
    layer_ = layer;
    for (Transform* c : transform_.children()) c->gameObject().setLayerRecursively(layer);
}

void GameObject::attach(std::shared_ptr<Component> component) {
    component->owner_ = this;
    if (destroyed_) component->destroyed_ = true;
    components_.push_back(component);
    scene_.registerComponent(std::move(component));
}

}  // namespace orbiclast
