#pragma once

#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Scene.h"

namespace orbiclast {

// The single-instance rule of the sound objects: the first component registers and survives
// scene loads; a later one destroys its own object. An instance whose object was destroyed
// counts as absent. Returns whether `self` is the registered instance.
template <class T>
bool registerSingleInstance(Ref<T>& registered, T& self) {
    T* current = registered.get();
    if (current && current != &self) {
        self.scene().destroy(&self.gameObject());
        return false;
    }
    registered = Ref<T>(&self);
    self.scene().dontDestroyOnLoad(&self.gameObject());
    return true;
}

}  // namespace orbiclast
