#include "audio/SoundEffects.h"

#include <algorithm>

#include "audio/SingleInstance.h"
#include "audio/SoundTable.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Time.h"

namespace orbiclast {
namespace {
constexpr const char* kMainSource = "audioSource";
constexpr const char* kLaserSource = "laser";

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

void SoundEffects::record(const char* operation, int clip, const char* source, float volume,
                          bool started) {
    recent_[recorded_ % kRecentOperations] =
        Operation{Time::frameCount(), operation, clip, source, volume, started};
    ++recorded_;
}

std::vector<SoundEffects::Operation> SoundEffects::recentOperations() const {
    const std::size_t kept = std::min(recorded_, kRecentOperations);
    std::vector<Operation> out;
    out.reserve(kept);
    for (std::size_t i = recorded_ - kept; i < recorded_; ++i) {
        out.push_back(recent_[i % kRecentOperations]);
    }
    return out;
}

void SoundEffects::play(const char* operation, int number, float volume) {
    AudioSource* source = audioSource.get();
    const bool haveClip = number >= 0 && number < static_cast<int>(audios.size()) &&
                          audios[static_cast<size_t>(number)];
    record(operation, number, kMainSource, volume, source && haveClip);
    if (!source) return;
    if (!haveClip) {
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

void SoundEffects::playUnlessBusy(const char* operation, int number) {
    if (mainBusy()) {
        record(operation, number, kMainSource, 1.0f, false);
        return;
    }
    play(operation, number);
}

bool SoundEffects::mainBusy() const {
    const AudioSource* source = audioSource.get();
    return source && source->isPlaying();
}

void SoundEffects::playWater() {
    play("playWater", SoundTable::slot("water_splash"));
}
void SoundEffects::playOxygen() {
    play("playOxygen", SoundTable::slot("oxygen_hiss"));
}
void SoundEffects::playAddPlanet() {
    play("playAddPlanet", SoundTable::slot("planet_added_chime"));
}
void SoundEffects::playSelectWeapon() {
    play("playSelectWeapon", SoundTable::slot("select_click"), 0.2f);
}
void SoundEffects::playExplosion() {
    play("playExplosion", SoundTable::slot("explosion"));
}
void SoundEffects::playIceLaserForced() {
    play("playIceLaserForced", SoundTable::slot("ice_beam"));
}
void SoundEffects::playIceLaser() {
    playUnlessBusy("playIceLaser", SoundTable::slot("ice_beam"));
}
void SoundEffects::playNatureLaserForced() {
    play("playNatureLaserForced", SoundTable::slot("repair_hum"));
}
void SoundEffects::playNatureLaser() {
    playUnlessBusy("playNatureLaser", SoundTable::slot("repair_hum"));
}
void SoundEffects::playHorror() {
    playUnlessBusy("playHorror", SoundTable::slot("horror_drone"));
}
void SoundEffects::playWaterLaserForced() {
    play("playWaterLaserForced", SoundTable::slot("water_jet"));
}
void SoundEffects::playWaterLaser() {
    playUnlessBusy("playWaterLaser", SoundTable::slot("water_jet"));
}

void SoundEffects::laserOperation(const char* operation, bool start, bool onlyWhenSilent) {
    AudioSource* l = laser.get();
    const bool starts = start && l && !(onlyWhenSilent && l->isPlaying());
    record(operation, -1, kLaserSource, 1.0f, starts);
    if (!l) return;
    if (starts) {
        l->play();
    } else if (!start) {
        l->stop();
    }
}

void SoundEffects::playLaserForced() {
    laserOperation("playLaserForced", true, false);
}

void SoundEffects::playLaser() {
    laserOperation("playLaser", true, true);
}

void SoundEffects::stopLaser() {
    laserOperation("stopLaser", false, false);
}

void SoundEffects::stopAudio() {
    record("stopAudio", -1, kMainSource, 1.0f, false);
    if (AudioSource* s = audioSource.get()) s->stop();
}

}  // namespace orbiclast
