#include "audio/SoundEffects.h"

#include "audio/SingleInstance.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace orbiclast {
namespace {
Ref<SoundEffects>& registered() {
    static Ref<SoundEffects> instance;
    return instance;
}
}  // namespace

SoundEffects* SoundEffects::Instance() {
    return registered().get();
}

void SoundEffects::awake() {
    registerSingleInstance(registered(), *this);
}

void SoundEffects::play(int number) {
    play(number, 1.0f);
}

void SoundEffects::play(int number, float volume) {
    AudioSource* source = audioSource.get();
    if (!source) return;
    if (number < 0 || number >= static_cast<int>(audios.size()) ||
        !audios[static_cast<size_t>(number)]) {
        // A short table is a scene fault; say so once and keep the game going silently.
        if (!warnedShortTable_) {
            Log::warning("sound effects: no clip " + std::to_string(number) + " in a table of " +
                         std::to_string(audios.size()));
            warnedShortTable_ = true;
        }
        return;
    }
    source->playOneShot(audios[static_cast<size_t>(number)], volume);
}

bool SoundEffects::mainBusy() const {
    const AudioSource* source = audioSource.get();
    return source && source->isPlaying();
}

void SoundEffects::playWater() {
    play(1);
}
void SoundEffects::playOxygen() {
    play(2);
}
void SoundEffects::playAddPlanet() {
    play(5);
}
void SoundEffects::playSelectWeapon() {
    play(9, 0.2f);
}
void SoundEffects::playExplosion() {
    play(12);
}
void SoundEffects::playIceLaserForced() {
    play(14);
}
void SoundEffects::playIceLaser() {
    if (!mainBusy()) play(14);
}
void SoundEffects::playNatureLaserForced() {
    play(15);
}
void SoundEffects::playNatureLaser() {
    if (!mainBusy()) play(15);
}
void SoundEffects::playHorror() {
    if (!mainBusy()) play(16);
}
void SoundEffects::playWaterLaserForced() {
    play(17);
}
void SoundEffects::playWaterLaser() {
    if (!mainBusy()) play(17);
}

void SoundEffects::playLaserForced() {
    if (AudioSource* l = laser.get()) l->play();
}

void SoundEffects::playLaser() {
    AudioSource* l = laser.get();
    if (l && !l->isPlaying()) l->play();
}

void SoundEffects::stopLaser() {
    if (AudioSource* l = laser.get()) l->stop();
}

void SoundEffects::stopAudio() {
    if (AudioSource* s = audioSource.get()) s->stop();
}

}  // namespace orbiclast
