#include "audio/BackgroundMusic.h"

#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Scene.h"

namespace orbiclast {
namespace {
Ref<BackgroundMusic>& registered() {
    static Ref<BackgroundMusic> instance;
    return instance;
}
}  // namespace

BackgroundMusic* BackgroundMusic::Instance() { return registered().get(); }

void BackgroundMusic::awake() {
    BackgroundMusic* current = Instance();
    if (current && current != this) {
        scene().destroy(&gameObject());
        return;
    }
    registered() = Ref<BackgroundMusic>(this);
    scene().dontDestroyOnLoad(&gameObject());
}

}  // namespace orbiclast
