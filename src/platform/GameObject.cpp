#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Scene.h"

namespace orbiclast {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    layoutChanged();
    scene_.subtreeChanged(subtreeLayers_, oldestInSubtree_);
    refreshActiveInHierarchy();
}

void GameObject::refreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    const bool now = active_ && (!parent || parent->gameObject().activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (Transform* c : transform_.children()) c->gameObject().refreshActiveInHierarchy();
}

void GameObject::setLayer(int layer) {
    if (layer == layer_) return;
    scene_.subtreeChanged(Layers::mask(layer_) | Layers::mask(layer), id_);
    layer_ = layer;
    // A leaf's summary is its own layer; above, the summaries may keep the old one.
    if (transform_.childCount() == 0) subtreeLayers_ = Layers::mask(layer);
    includeInSummaries(Layers::mask(layer), id_);
}

void GameObject::setLayerRecursively(int layer) {
    setLayer(layer);
    for (Transform* c : transform_.children()) c->gameObject().setLayerRecursively(layer);
}

void GameObject::includeInSummaries(uint32_t layers, uint64_t oldestId) {
    for (Transform* t = &transform_; t; t = t->parent()) {
        GameObject& o = t->gameObject();
        if ((o.subtreeLayers_ & layers) == layers && o.oldestInSubtree_ <= oldestId) return;
        o.subtreeLayers_ |= layers;
        o.oldestInSubtree_ = std::min(o.oldestInSubtree_, oldestId);
    }
}

void GameObject::parentChanged() {
    refreshActiveInHierarchy();
    if (Transform* parent = transform_.parent()) {
        parent->gameObject().includeInSummaries(subtreeLayers_, oldestInSubtree_);
    }
    transformChanged();
}

void GameObject::transformChanged() {
    scene_.subtreeChanged(subtreeLayers_, oldestInSubtree_);
}

void GameObject::layoutChanged() {
    if (layoutWatched_) scene_.layoutChanged();
}

void GameObject::attach(std::shared_ptr<Component> component) {
    component->owner_ = this;
    layoutChanged();
    if (destroyed_) component->destroyed_ = true;
    components_.push_back(component);
    scene_.registerComponent(std::move(component));
}

}  // namespace orbiclast
