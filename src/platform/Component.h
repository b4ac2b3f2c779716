#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orbiclast {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;

// Base of every piece of game logic attached to a GameObject. The scene owns components; game
// code keeps `Ref<T>` handles (Ref.h) across frames, never raw pointers that may dangle.
//
// Callback order within a frame: fixedUpdate (once per 0.02 s fixed step, then the physics step
// and its onTriggerEnter / onCollisionEnter) -> update -> due delayed calls -> lateUpdate ->
// end-of-frame destruction -> render -> end-of-frame routines.
// `awake` runs once when the component's object is first active (for template instances: when
// `instantiate` returns, after the template has set the fields); `start` runs once before the
// component's first update, fixedUpdate or lateUpdate (a component created during a frame gets
// it before the next phase). Inactive objects, disabled components and destroyed components get
// no callbacks. A callback that throws ends there; the engine logs it and the game goes on.
//
// The scene walks a phase only over the components that implement it: the base `update`,
// `lateUpdate` and `fixedUpdate` take their component out of that phase's walk when first
// called, so an override must not call them.
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // True from the moment destruction is requested (of the component or its object).
    bool isDestroyed() const { return destroyed_; }
    // Creation order within the scene: a later component has a larger serial.
    std::uint64_t serial() const { return serial_; }

    virtual void awake() {}
    virtual void start() {}
    virtual void update() { skippedPhases_ |= kUpdatePhase; }
    virtual void lateUpdate() { skippedPhases_ |= kLateUpdatePhase; }
    virtual void fixedUpdate() { skippedPhases_ |= kFixedUpdatePhase; }
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onValidate() {}
    virtual void onDestroy() {}
    // In the end-of-frame destruction step, on the components of the parent of an object
    // destroyed by itself (not with its parent): after the object's own onDestroy calls,
    // before it leaves the parent. Inactive and disabled ones get it too.
    virtual void onChildDestroyed(GameObject& /*child*/) {}

    // Delayed calls of this component's own registered methods, by name, on game time. They stop
    // when the component is destroyed. An unknown name is logged and ignored.
    void invoke(std::string_view method, float delaySeconds);
    void invokeRepeating(std::string_view method, float delaySeconds, float rateSeconds);
    void cancelInvoke();
    void cancelInvoke(std::string_view method);
    bool isInvoking(std::string_view method) const;
    // Runs `routine` once at the end of the current frame (after rendering), unless this
    // component dies first.
    void atEndOfFrame(std::function<void()> routine);

    // Calls a registered method now; false when the name is unknown.
    bool callMethod(std::string_view method);
    bool hasMethod(std::string_view method) const;

    // Type name for log lines.
    std::string typeName() const;

protected:
    template <class T>
    void invokable(std::string name, void (T::*method)()) {
        if (!methods_) methods_ = std::make_unique<Methods>();
        (*methods_)[std::move(name)] = [this, method] { (static_cast<T*>(this)->*method)(); };
    }

    // What the scene keeps extra lists of; set by the constructors of those kinds.
    enum Role : std::uint8_t { kRendererRole = 1 };
    void addRole(Role role) { roles_ |= role; }
    // The picture of this component's object changed (its mesh, materials or drawing flags):
    // cameras that keep their target redraw it.
    void renderStateChanged();

private:
    friend class GameObject;
    friend class Scene;
    using Methods = std::unordered_map<std::string, std::function<void()>>;
    enum PhaseBit : std::uint8_t { kFixedUpdatePhase = 1, kUpdatePhase = 2, kLateUpdatePhase = 4 };

    GameObject* owner_ = nullptr;
    std::uint64_t serial_ = 0;  // creation order in the scene
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    std::uint8_t roles_ = 0;
    std::uint8_t skippedPhases_ = 0;
    std::unique_ptr<Methods> methods_;  // most components register none
};

}  // namespace orbiclast
