#include "platform/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"

namespace orbiclast {

Transform& Component::transform() const {
    return owner_->transform();
}
Scene& Component::scene() const {
    return owner_->scene();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if ((roles_ & kRendererRole) && owner_) {
        if (enabled) {
            owner_->scene().rendererChanged(*this);
        } else {
            owner_->scene().rendererRemoved(static_cast<const Renderer&>(*this));
        }
    }
    enabled_ = enabled;
    if (owner_) owner_->layoutChanged();
}

void Component::renderStateChanged() {
    if (owner_) owner_->scene().rendererChanged(*this);
}

bool Component::hasMethod(std::string_view method) const {
    return methods_ && methods_->find(std::string(method)) != methods_->end();
}

bool Component::callMethod(std::string_view method) {
    if (!methods_) return false;
    auto it = methods_->find(std::string(method));
    if (it == methods_->end()) return false;
    it->second();
    return true;
}

void Component::invoke(std::string_view method, float delaySeconds) {
    scene().scheduleCall(*this, method, delaySeconds, -1.0f);
}

void Component::invokeRepeating(std::string_view method, float delaySeconds, float rateSeconds) {
    scene().scheduleCall(*this, method, delaySeconds, rateSeconds);
}

void Component::cancelInvoke() {
    scene().cancelCalls(*this, {});
}
void Component::cancelInvoke(std::string_view method) {
    scene().cancelCalls(*this, method);
}
bool Component::isInvoking(std::string_view method) const {
    return scene().hasCall(*this, method);
}

void Component::atEndOfFrame(std::function<void()> routine) {
    scene().addEndOfFrameRoutine(*this, std::move(routine));
}

std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
    return name;
}

}  // namespace orbiclast
