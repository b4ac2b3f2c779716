#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Layers.h"
#include "platform/Transform.h"

namespace orbiclast {

class Scene;

// A named node of the scene tree with a transform and components. Objects are created and
// destroyed through their Scene; destruction is requested at once (no more callbacks) and
// carried out at the end-of-frame step, when the object leaves finds and child lists.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);
    // Sets the layer of this object and all its descendants.
    void setLayerRecursively(int layer);

    bool activeSelf() const { return active_; }
    // Kept up to date by setActive and re-parenting, so reading it costs nothing.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return scene_; }
    uint64_t id() const { return id_; }
    bool isDestroyed() const { return destroyed_; }

    // Constructs a T (with `args`) on this object. Its awake runs at the scene's next lifecycle
    // flush (at the latest before the next frame phase; `Scene::instantiate` flushes on return).
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (c->isDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (c->isDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }

    // Depth first in child order, this object first; inactive objects only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visit(includeInactive, [&](const GameObject& o) {
            found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }

    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visit(includeInactive, [&](const GameObject& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }

    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent()) {
            if (T* c = t->gameObject().getComponent<T>()) return c;
        }
        return nullptr;
    }

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Marks this object as read by the UI layout: from then on every change that can move
    // what the layout made of it (activity, local position or scale, parent, child order,
    // components added, enabled or destroyed) advances its scene's `layoutVersion`.
    void watchLayout() { layoutWatched_ = true; }
    bool layoutWatched() const { return layoutWatched_; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    void attach(std::shared_ptr<Component> component);
    // Called by Transform after its parent link changed, and after it moved.
    void parentChanged();
    void transformChanged();
    // A change the UI layout may depend on (see watchLayout).
    void layoutChanged();
    void refreshActiveInHierarchy();
    // Adds layers and the oldest id of a subtree that joined below this object to its own
    // and its ancestors' summaries (which only ever grow: they may overstate, never miss).
    void includeInSummaries(uint32_t layers, uint64_t oldestId);
    // Calls `fn` on this object and its descendants until it returns false.
    template <class Fn>
    bool visit(bool includeInactive, Fn&& fn) const {
        if (!includeInactive && !active_) return true;
        if (destroyed_) return true;
        if (!fn(*this)) return false;
        for (const Transform* c : transform_.children()) {
            if (!c->gameObject().visit(includeInactive, fn)) return false;
        }
        return true;
    }

    Scene& scene_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = Layers::kDefault;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;
    bool layoutWatched_ = false;
    uint64_t id_ = 0;
    // Layers used in this object's subtree and the smallest id in it: a move of the subtree
    // tells the cameras of those layers, unless every object in it is newer than their draw.
    uint32_t subtreeLayers_ = Layers::mask(Layers::kDefault);
    uint64_t oldestInSubtree_ = ~0ull;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace orbiclast
