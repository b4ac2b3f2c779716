#pragma once

#include <memory>

namespace orbiclast {

// A handle to a scene object or component that may die. `get()` is null once the target has
// been removed by the end-of-frame destruction step (or when the handle is empty), and also
// from the moment its destruction was requested, so code never acts on something dying.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, handles are made from pointers everywhere
        if (target) ptr_ = std::static_pointer_cast<T>(target->shared_from_this());
    }

    T* get() const {
        T* t = ptr_.lock().get();
        return t && !t->isDestroyed() ? t : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { ptr_.reset(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }

private:
    std::weak_ptr<T> ptr_;
};

}  // namespace orbiclast
