#include "platform/Scene.h"

#include <algorithm>
#include <exception>

#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/Time.h"

namespace orbiclast {
namespace {

// Game time is a float clock; a call due "at 0.5 s" must not slip a frame through rounding.
constexpr double kDueEpsilon = 1e-5;
constexpr float kMinimumRepeatRate = 1e-4f;
constexpr int kMaxCallsPerFrame = 100000;

std::map<std::string, Scene::Builder>& builders() {
    static std::map<std::string, Scene::Builder> b;
    return b;
}

void collectSubtree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.transform().children()) collectSubtree(c->gameObject(), out);
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // Children refer to their parents; drop components first, then the objects in any order.
    calls_.clear();
    routines_.clear();
    pendingLifecycle_.clear();
    waitingLifecycle_.clear();
    for (auto& walk : phaseWalks_) walk.clear();
    kinds_.clear();
    renderers_.clear();
    components_.clear();
    for (auto& o : objects_) o->components_.clear();
    objects_.clear();
}

GameObject* Scene::createObject(std::string name, Transform* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    object->id_ = nextId_++;
    object->oldestInSubtree_ = object->id_;
    GameObject* raw = object.get();
    objects_.push_back(std::move(object));
    if (parent) {
        raw->transform_.setParent(parent, false);
        if (parent->gameObject().destroyed_) raw->destroyed_ = true;
    }
    return raw;
}

GameObject* Scene::instantiate(const Template& tmpl, Transform* parent) {
    GameObject* root = createObject(tmpl.name + "(Clone)", parent);
    buildInstance(tmpl, *root);
    return root;
}

GameObject* Scene::instantiate(const Template& tmpl, const glm::vec3& position,
                               const glm::quat& rotation, Transform* parent) {
    GameObject* root = createObject(tmpl.name + "(Clone)", parent);
    root->transform_.setPosition(position);
    root->transform_.setRotation(rotation);
    buildInstance(tmpl, *root);
    return root;
}

void Scene::buildInstance(const Template& tmpl, GameObject& root) {
    if (tmpl.build) {
        try {
            tmpl.build(root);
        } catch (const std::exception& e) {
            Log::error("template '" + tmpl.name + "' failed: " + e.what());
        }
    }
    // The template has set the fields: the new components awake now, as instances do.
    flushLifecycle(false);
}

void Scene::markDestroyed(GameObject& object) {
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    // Renderers report what they covered while their objects are still whole.
    for (GameObject* o : subtree) {
        if (o->destroyed_) continue;
        for (auto& c : o->components_) {
            if (c->roles_ & Component::kRendererRole && !c->destroyed_ && c->enabled_) {
                rendererRemoved(static_cast<const Renderer&>(*c));
            }
        }
    }
    for (GameObject* o : subtree) {
        o->layoutChanged();
        o->destroyed_ = true;
        for (auto& c : o->components_) c->destroyed_ = true;
    }
}

void Scene::destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    markDestroyed(*object);
    destroyQueue_.push_back(object->shared_from_this());
}

void Scene::destroy(Component* component) {
    if (!component || component->destroyed_) return;
    if (!(component->roles_ & Component::kRendererRole)) {
        rendererChanged(*component);
    } else if (component->enabled_) {
        rendererRemoved(static_cast<const Renderer&>(*component));
    }
    component->owner_->layoutChanged();
    component->destroyed_ = true;
    componentDestroyQueue_.push_back(component->shared_from_this());
}

void Scene::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->transform_.parent()) object->transform_.setParent(nullptr, true);
    object->persistent_ = true;
}

GameObject* Scene::find(std::string_view name, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->name_ == name && (includeInactive || o->activeInHierarchy())) return o.get();
    }
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_) {
        if (o->tag_ == tag && o->activeInHierarchy()) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_) {
        if (o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
    }
    return out;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_) {
        if (!o->transform_.parent()) out.push_back(o.get());
    }
    return out;
}

std::vector<Component*> Scene::componentsOfKind(bool (*sampleIsKind)(const Component&),
                                                bool includeInactive) const {
    std::vector<Component*> out;
    int kindsFound = 0;
    for (const auto& [type, kind] : kinds_) {
        // One sample answers for all: components of one concrete type share their bases.
        if (kind.items.empty() || !sampleIsKind(*kind.items.front())) continue;
        ++kindsFound;
        for (Component* c : kind.items) {
            if (c->destroyed_ || (!includeInactive && !c->owner_->activeInHierarchy())) continue;
            out.push_back(c);
        }
    }
    if (kindsFound > 1) {
        std::sort(out.begin(), out.end(),
                  [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
    }
    return out;
}

void Scene::registerComponent(std::shared_ptr<Component> component) {
    Component* c = component.get();
    c->serial_ = nextSerial_++;
    Kind& kind = kinds_[std::type_index(typeid(*c))];
    kind.items.push_back(c);
    for (size_t phase = 0; phase < phaseWalks_.size(); ++phase) {
        if (!(kind.skippedPhases & (1u << phase))) phaseWalks_[phase].push_back(c);
    }
    if (c->roles_ & Component::kRendererRole) renderers_.push_back(static_cast<Renderer*>(c));
    rendererChanged(*c);  // a part joining an object that was drawn may change its picture
    pendingLifecycle_.push_back(c);
    components_.push_back(std::move(component));
}

uint64_t Scene::layerVersion(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layerVersions_.size())
               ? layerVersions_[static_cast<size_t>(layer)]
               : 0;
}

void Scene::touchLayers(uint32_t layers) {
    for (size_t i = 0; layers != 0 && i < layerVersions_.size(); ++i, layers >>= 1) {
        if (layers & 1u) {
            ++layerVersions_[i];
            layerChanges_[i].unboxed = true;
        }
    }
}

void Scene::rendererRemoved(const Renderer& r) {
    const GameObject& o = r.gameObject();
    if (o.id_ >= renderedObjects_) return;
    const int layer = o.layer();
    if (!r.drawsMesh()) {
        touchLayers(Layers::mask(layer));
        return;
    }
    // A mesh draws within its bounds, so the pixels it covered lie in the box's image.
    areaRemoved(layer, r.worldBounds());
}

void Scene::areaRemoved(int layer, const Bounds& b) {
    if (layer < 0 || layer >= static_cast<int>(layerVersions_.size())) return;
    ++layerVersions_[static_cast<size_t>(layer)];
    LayerChanges& c = layerChanges_[static_cast<size_t>(layer)];
    if (!c.boxed) {
        c.box = b;
    } else {
        c.box.min = glm::min(c.box.min, b.min);
        c.box.max = glm::max(c.box.max, b.max);
    }
    c.boxed = true;
    // A few boxes are kept as they are: a picture can be patched in their own pixels.
    constexpr size_t kKeptBoxes = 64;
    if (c.boxes.size() < kKeptBoxes) {
        c.boxes.push_back(b);
    } else {
        c.many = true;
    }
}

const std::vector<Bounds>* Scene::layerChangeBoxes(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layerChanges_.size())) return nullptr;
    const LayerChanges& c = layerChanges_[static_cast<size_t>(layer)];
    return c.unboxed || !c.boxed || c.many ? nullptr : &c.boxes;
}

Scene::LayerChange Scene::layerChanges(int layer, Bounds* box) const {
    if (layer < 0 || layer >= static_cast<int>(layerChanges_.size())) return LayerChange::None;
    const LayerChanges& c = layerChanges_[static_cast<size_t>(layer)];
    if (c.unboxed) return LayerChange::Unboxed;
    if (!c.boxed) return LayerChange::None;
    if (box) *box = c.box;
    return LayerChange::Boxed;
}

void Scene::markRendered() const {
    ++renderedFrames_;
    for (LayerChanges& c : layerChanges_) {
        c.boxed = c.unboxed = c.many = false;
        c.boxes.clear();
    }
    renderedObjects_ = nextId_;
}

void Scene::rendererChanged(const Component& c) {
    // An object made after the last drawn frame is new to every camera whatever it does.
    if (c.owner_) subtreeChanged(Layers::mask(c.owner_->layer()), c.owner_->id_);
}

void Scene::safeCall(Component& c, const char* callback, const std::function<void()>& fn) {
    if (c.destroyed_) return;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::error(c.typeName() + "." + callback + " on '" + c.gameObject().name() +
                   "' failed: " + e.what());
    } catch (...) {
        Log::error(c.typeName() + "." + callback + " on '" + c.gameObject().name() +
                   "' failed with an unknown fault");
    }
}

void Scene::flushLifecycle() {
    flushLifecycle(true);
}

void Scene::flushLifecycle(bool runStart) {
    // A flush without starts (one per instantiation) visits only the components made since the
    // last flush, so a frame that makes thousands of objects stays linear. Ones left waiting for
    // their start or for activation are revisited when starts run, before the next update.
    if (runStart && !waitingLifecycle_.empty()) {
        // Everything waiting was made before everything pending: creation order holds.
        waitingLifecycle_.insert(waitingLifecycle_.end(), pendingLifecycle_.begin(),
                                 pendingLifecycle_.end());
        pendingLifecycle_.swap(waitingLifecycle_);
        waitingLifecycle_.clear();
    }
    // Awakes and starts can create further components; those join the next pass.
    for (int pass = 0; pass < 64 && !pendingLifecycle_.empty(); ++pass) {
        std::vector<Component*> batch;
        batch.swap(pendingLifecycle_);
        for (Component* c : batch) {
            if (c->destroyed_ || c->awoken_ || !c->owner_->activeInHierarchy()) continue;
            c->awoken_ = true;
            safeCall(*c, "awake", [c] { c->awake(); });
        }
        if (runStart) {
            for (Component* c : batch) {
                if (c->destroyed_ || !c->awoken_ || c->started_ || !c->enabled_ ||
                    !c->owner_->activeInHierarchy()) {
                    continue;
                }
                c->started_ = true;
                safeCall(*c, "start", [c] { c->start(); });
            }
        }
        const bool grew = !pendingLifecycle_.empty();
        std::vector<Component*>& left = runStart ? pendingLifecycle_ : waitingLifecycle_;
        for (Component* c : batch) {
            if (!c->destroyed_ && (!c->started_ || !c->awoken_)) left.push_back(c);
        }
        if (!grew) break;
    }
    if (runStart) {
        // Components still held back (inactive, disabled) wait for the next flush with starts.
        waitingLifecycle_.insert(waitingLifecycle_.end(), pendingLifecycle_.begin(),
                                 pendingLifecycle_.end());
        pendingLifecycle_.clear();
    }
}

void Scene::runPhase(Phase phase) {
    flushLifecycle(true);
    const auto index = static_cast<size_t>(phase);
    const auto bit = static_cast<uint8_t>(1u << index);
    std::vector<Component*>& walk = phaseWalks_[index];
    // Components created during this walk are appended beyond `count` and wait for the next
    // one; ones that died or were switched off during it are skipped here.
    const size_t count = walk.size();
    bool skipped = false;
    for (size_t i = 0; i < count; ++i) {
        Component* c = walk[i];
        if (c->destroyed_ || !c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_) {
            continue;
        }
        switch (phase) {
            case Phase::FixedUpdate:
                safeCall(*c, "fixedUpdate", [c] { c->fixedUpdate(); });
                break;
            case Phase::Update:
                safeCall(*c, "update", [c] { c->update(); });
                break;
            case Phase::LateUpdate:
                safeCall(*c, "lateUpdate", [c] { c->lateUpdate(); });
                break;
        }
        skipped = skipped || (c->skippedPhases_ & bit);
    }
    if (!skipped) return;
    // The base callback ran: that type does not implement the phase. Its instances, present
    // and future, leave the walk.
    for (Component* c : walk) {
        if (c->skippedPhases_ & bit) kinds_[std::type_index(typeid(*c))].skippedPhases |= bit;
    }
    std::erase_if(walk, [bit](const Component* c) { return (c->skippedPhases_ & bit) != 0; });
}

void Scene::runFixedUpdate() {
    runPhase(Phase::FixedUpdate);
}
void Scene::runUpdate() {
    runPhase(Phase::Update);
}
void Scene::runLateUpdate() {
    runPhase(Phase::LateUpdate);
}

void Scene::scheduleCall(Component& c, std::string_view method, float delay, float rate) {
    if (!c.hasMethod(method)) {
        Log::error("invoke: " + c.typeName() + " has no invokable method '" + std::string(method) +
                   "'");
        return;
    }
    if (c.destroyed_) return;
    Call call;
    call.target = c.weak_from_this();
    call.key = &c;
    call.method = std::string(method);
    call.due = static_cast<double>(Time::time()) + std::max(0.0f, delay);
    call.rate = rate > 0.0f ? std::max(rate, kMinimumRepeatRate) : -1.0f;
    call.order = nextCallOrder_++;
    calls_.push_back(std::move(call));
}

void Scene::cancelCalls(const Component& c, std::string_view method) {
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                [&](const Call& call) {
                                    return call.key == &c &&
                                           (method.empty() || call.method == method);
                                }),
                 calls_.end());
}

bool Scene::hasCall(const Component& c, std::string_view method) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& call) {
        return call.key == &c && (method.empty() || call.method == method) &&
               !call.target.expired();
    });
}

void Scene::runDelayedCalls() {
    const double now = static_cast<double>(Time::time()) + kDueEpsilon;
    for (int guard = 0; guard < kMaxCallsPerFrame; ++guard) {
        size_t best = calls_.size();
        for (size_t i = 0; i < calls_.size(); ++i) {
            const Call& c = calls_[i];
            if (c.due > now) continue;
            if (best == calls_.size() || c.due < calls_[best].due ||
                (c.due == calls_[best].due && c.order < calls_[best].order)) {
                best = i;
            }
        }
        if (best == calls_.size()) return;
        std::shared_ptr<Component> target = calls_[best].target.lock();
        const std::string method = calls_[best].method;
        if (!target || target->destroyed_) {
            calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(best));
            continue;
        }
        if (calls_[best].rate > 0.0f) {
            calls_[best].due += calls_[best].rate;
            calls_[best].order = nextCallOrder_++;
        } else {
            calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(best));
        }
        safeCall(*target, method.c_str(), [&] { target->callMethod(method); });
    }
    Log::warning("delayed calls: too many due in one frame; the rest wait for the next frame");
}

void Scene::addEndOfFrameRoutine(Component& c, std::function<void()> routine) {
    routines_.push_back(Routine{c.weak_from_this(), std::move(routine)});
}

void Scene::runEndOfFrameRoutines() {
    std::vector<Routine> due;
    due.swap(routines_);
    for (auto& r : due) {
        std::shared_ptr<Component> target = r.target.lock();
        if (!target || target->destroyed_) continue;
        safeCall(*target, "end-of-frame routine", r.fn);
    }
}

void Scene::endOfFrameDestroy() {
    if (destroyQueue_.empty() && componentDestroyQueue_.empty()) return;
    // onDestroy may destroy more; keep going until the queues stay empty.
    for (int pass = 0; pass < 16 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty());
         ++pass) {
        std::vector<std::shared_ptr<GameObject>> objects;
        objects.swap(destroyQueue_);
        std::vector<std::shared_ptr<Component>> components;
        components.swap(componentDestroyQueue_);

        for (auto& c : components) {
            try {
                c->onDestroy();
            } catch (const std::exception& e) {
                Log::error(c->typeName() + ".onDestroy failed: " + e.what());
            }
        }
        for (auto& root : objects) {
            // Objects parented under the root after the request die with it too.
            markDestroyed(*root);
            std::vector<GameObject*> subtree;
            collectSubtree(*root, subtree);
            for (GameObject* o : subtree) {
                for (auto& c : o->components_) {
                    try {
                        c->onDestroy();
                    } catch (const std::exception& e) {
                        Log::error(c->typeName() + ".onDestroy failed: " + e.what());
                    }
                }
            }
            if (Transform* parent = root->transform_.parent()) {
                GameObject& p = parent->gameObject();
                for (size_t i = 0; !p.destroyed_ && i < p.components_.size(); ++i) {
                    Component& c = *p.components_[i];
                    if (c.destroyed_) continue;
                    try {
                        c.onChildDestroyed(*root);
                    } catch (const std::exception& e) {
                        Log::error(c.typeName() + ".onChildDestroyed failed: " + e.what());
                    }
                }
            }
            root->transform_.detachFromParent();
        }
        for (auto& c : components) {
            auto& list = c->owner_->components_;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
        }
    }
    auto dead = [](const auto& p) { return p->destroyed_; };
    for (auto& walk : phaseWalks_) std::erase_if(walk, dead);
    for (auto& [type, kind] : kinds_) std::erase_if(kind.items, dead);
    std::erase_if(renderers_, [](const Renderer* r) { return r->isDestroyed(); });
    std::erase_if(pendingLifecycle_, [](const Component* c) { return c->destroyed_; });
    std::erase_if(waitingLifecycle_, [](const Component* c) { return c->destroyed_; });
    components_.erase(std::remove_if(components_.begin(), components_.end(), dead),
                      components_.end());
    // Release objects children-first order does not matter: nothing dereferences on release.
    std::vector<std::shared_ptr<GameObject>> released;
    for (auto& o : objects_) {
        if (o->destroyed_) released.push_back(o);
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), dead), objects_.end());
    for (auto& o : released) o->components_.clear();
    released.clear();
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                [](const Call& c) { return c.target.expired(); }),
                 calls_.end());
}

void Scene::registerBuilder(const std::string& name, Builder builder) {
    builders()[name] = std::move(builder);
}

bool Scene::hasBuilder(const std::string& name) {
    return builders().count(name) > 0;
}

std::vector<std::string> Scene::builderNames() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : builders()) names.push_back(name);
    return names;
}

void Scene::clearNonPersistent() {
    for (const auto& o : objects_) {
        if (!o->transform_.parent() && !o->persistent_ && !o->destroyed_) destroy(o.get());
    }
    endOfFrameDestroy();
}

bool Scene::load(const std::string& name) {
    auto it = builders().find(name);
    if (it == builders().end()) {
        Log::error("no scene named '" + name + "'");
        return false;
    }
    clearNonPersistent();
    name_ = name;
    try {
        it->second(*this);
    } catch (const std::exception& e) {
        Log::error("building scene '" + name + "' failed: " + e.what());
    }
    flushLifecycle(false);
    return true;
}

void Scene::applyPendingLoad() {
    if (pendingLoad_.empty()) return;
    std::string name;
    name.swap(pendingLoad_);
    load(name);
}

}  // namespace orbiclast
