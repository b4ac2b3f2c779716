#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Mesh.h"
#include "platform/Ref.h"
#include "platform/Template.h"

namespace orbiclast {

class Renderer;

// The world: owns every GameObject and component, runs the lifecycle phases in order, the
// delayed calls and end-of-frame routines, and applies destruction at the end-of-frame step.
//
// Walks never see tree edits made during them: each phase visits the components that existed
// when it began (in creation order), and skips any that died or were deactivated meanwhile.
// Objects created during a walk are in the tree at once; their components start before the
// next phase. Destruction requested during a frame stops callbacks at once and takes the
// objects out of finds and child lists at `endOfFrameDestroy`.
//
// Each phase walks only the components that implement its callback (see Component), so a
// frame costs in proportion to the components that take part, not to every object.
//
// A scene load keeps the objects marked with `dontDestroyOnLoad` (single instances) and
// replaces everything else with what the registered builder makes.
class Scene {
public:
    explicit Scene(std::string name = "Untitled");
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }

    GameObject* createObject(std::string name, Transform* parent = nullptr);
    GameObject* instantiate(const Template& tmpl, Transform* parent = nullptr);
    GameObject* instantiate(const Template& tmpl, const glm::vec3& position,
                            const glm::quat& rotation, Transform* parent = nullptr);
    void destroy(GameObject* object);
    void destroy(Component* component);
    void dontDestroyOnLoad(GameObject* object);

    // Finds skip inactive and destroyed-pending objects unless asked otherwise.
    GameObject* find(std::string_view name, bool includeInactive = false) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    std::vector<GameObject*> roots() const;
    size_t objectCount() const { return objects_.size(); }

    // Live components of type T in creation order. The cost follows the number of component
    // types and of matches, not of all components.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        const auto found = componentsOfKind(isKind<T>, includeInactive);
        return found.empty() ? nullptr : dynamic_cast<T*>(found.front());
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : componentsOfKind(isKind<T>, includeInactive)) {
            out.push_back(dynamic_cast<T*>(c));
        }
        return out;
    }

    // Every renderer not yet removed, in creation order (`Component::serial` increases along
    // it); destroyed ones leave at the end-of-frame step, so check isActiveAndEnabled.
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    // What cameras that keep their target (Camera::retainTarget) rely on. A layer's version
    // changes when something that was there at the last drawn frame changes what the layer
    // shows: a renderer on it removed, switched off or given other materials or meshes, an
    // object on it moved, deactivated or moved to another layer. Renderers added since need
    // no change: they come later in `renderers()`.
    uint64_t layerVersion(int layer) const;
    // Called by a renderer when it draws a frame: what exists now counts as seen.
    void markRendered() const;
    // Drawn frames so far (markRendered calls).
    uint64_t renderedFrames() const { return renderedFrames_; }
    // The changes of a layer since the last drawn frame: none; only mesh renderers taken away
    // (removed or switched off), all within `*box` (world space); or others.
    enum class LayerChange { None, Boxed, Unboxed };
    LayerChange layerChanges(int layer, Bounds* box) const;
    // The boxes of a Boxed layer's changes one by one, while they are few (else null).
    const std::vector<Bounds>* layerChangeBoxes(int layer) const;
    // What `c` shows (or its object's make-up) changed.
    void rendererChanged(const Component& c);
    // A renderer stops drawing (removed or switched off).
    void rendererRemoved(const Renderer& r);
    // What a renderer drew on `layer` within `box` (world space) is gone, the rest of it stays:
    // a part of a batch taken away (MeshBatch). Only for what was drawn in a frame before.
    void areaRemoved(int layer, const Bounds& box);
    // Advances whenever an object marked with GameObject::watchLayout changes in a way the UI
    // layout reads; a layout made at one version holds until it moves.
    uint64_t layoutVersion() const { return layoutVersion_; }
    void layoutChanged() { ++layoutVersion_; }
    void subtreeChanged(uint32_t layers, uint64_t oldestId) {
        if (oldestId < renderedObjects_) touchLayers(layers);
    }

    // Frame phases, called by the Engine in this order.
    void runFixedUpdate();
    void runUpdate();
    void runDelayedCalls();
    void runLateUpdate();
    void endOfFrameDestroy();
    void runEndOfFrameRoutines();
    // Awake and start whatever is due (objects made outside the frame loop, e.g. by content).
    void flushLifecycle();

    // Runs `fn` as a callback of `c`: nothing when `c` cannot receive callbacks, and a thrown
    // fault is logged with the component and callback name and swallowed.
    static void safeCall(Component& c, const char* callback, const std::function<void()>& fn);

    // Scene loading by name through builders registered at start (content registers them).
    using Builder = std::function<void(Scene&)>;
    static void registerBuilder(const std::string& name, Builder builder);
    static bool hasBuilder(const std::string& name);
    static std::vector<std::string> builderNames();
    // Replaces the scene content at once; false (and logged) when no builder has the name.
    bool load(const std::string& name);
    // Requests a load at the end of the current frame (safe from callbacks).
    void requestLoad(const std::string& name) { pendingLoad_ = name; }
    void applyPendingLoad();

    // Delayed-call plumbing for Component.
    void scheduleCall(Component& c, std::string_view method, float delay, float rate);
    void cancelCalls(const Component& c, std::string_view method);
    bool hasCall(const Component& c, std::string_view method) const;
    void addEndOfFrameRoutine(Component& c, std::function<void()> routine);

    // Engine systems that belong to this scene (the physics world), by key. Their owners create
    // them on first use; they are released after every component of the scene.
    std::shared_ptr<void>& systemSlot(const std::string& key) { return systems_[key]; }

private:
    friend class GameObject;

    enum class Phase { FixedUpdate, Update, LateUpdate };
    struct Call {
        std::weak_ptr<Component> target;
        const Component* key = nullptr;
        std::string method;
        double due = 0.0;
        float rate = -1.0f;
        uint64_t order = 0;
    };
    struct Routine {
        std::weak_ptr<Component> target;
        std::function<void()> fn;
    };

    struct Kind {
        std::vector<Component*> items;  // creation order
        uint8_t skippedPhases = 0;      // phases this type is known not to implement
    };
    template <class T>
    static bool isKind(const Component& sample) {
        return dynamic_cast<const T*>(&sample) != nullptr;
    }
    std::vector<Component*> componentsOfKind(bool (*sampleIsKind)(const Component&),
                                             bool includeInactive) const;
    void touchLayers(uint32_t layers);
    void registerComponent(std::shared_ptr<Component> component);
    void flushLifecycle(bool runStart);
    void buildInstance(const Template& tmpl, GameObject& root);
    void runPhase(Phase phase);
    void markDestroyed(GameObject& object);
    void clearNonPersistent();

    std::map<std::string, std::shared_ptr<void>> systems_;  // first member: destroyed last
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<std::shared_ptr<Component>> components_;
    std::unordered_map<std::type_index, Kind> kinds_;
    std::array<std::vector<Component*>, 3> phaseWalks_;  // by Phase
    std::vector<Renderer*> renderers_;
    struct LayerChanges {
        Bounds box;
        bool boxed = false;    // `box` holds every change so far
        bool unboxed = false;  // some change has no box
        std::vector<Bounds> boxes;
        bool many = false;  // more boxes than kept
    };
    std::array<uint64_t, 32> layerVersions_{};
    mutable std::array<LayerChanges, 32> layerChanges_{};  // since the last drawn frame
    mutable uint64_t renderedFrames_ = 0;
    mutable uint64_t renderedObjects_ = 0;  // object ids below this were there at a draw

    std::vector<Component*> pendingLifecycle_;  // made since the last flush
    std::vector<Component*> waitingLifecycle_;  // visited, not yet started
    std::vector<std::shared_ptr<GameObject>> destroyQueue_;
    std::vector<std::shared_ptr<Component>> componentDestroyQueue_;
    std::vector<Call> calls_;
    std::vector<Routine> routines_;
    std::string pendingLoad_;
    uint64_t layoutVersion_ = 0;
    uint64_t nextId_ = 1;
    uint64_t nextSerial_ = 1;
    uint64_t nextCallOrder_ = 1;
};

}  // namespace orbiclast
