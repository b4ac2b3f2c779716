#include "audio/BackgroundMusic.h"

#include "audio/SingleInstance.h"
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

BackgroundMusic* BackgroundMusic::Instance() {
    return registered().get();
}

void BackgroundMusic::awake() {
    registerSingleInstance(registered(), *this);
}

}  // namespace orbiclast
