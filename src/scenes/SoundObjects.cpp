/*
 * Fills a scene with its sound objects, one for effects and one for music, taking clips from the
 * given SoundSet. On each object the SoundEffects or BackgroundMusic component is added before the
 * audio sources.
 */
#include "scenes/SoundObjects.h"

#include "audio/BackgroundMusic.h"
#include "audio/SoundEffects.h"
#include "platform/Scene.h"

namespace orbiclast {

void addSoundObjects(Scene& scene, const SoundSet& sounds) {
    GameObject* effects = scene.createObject("SoundEffects");
    // The single-instance check runs first, so a duplicate never starts a sound.
    auto* soundEffects = effects->addComponent<SoundEffects>();
    // Two sources, so the looping hum has its own clip, loop flag and volume apart from the main
    // one.
    auto* main = effects->addComponent<AudioSource>();
    auto* laser = effects->addComponent<AudioSource>();
    laser->clip = sounds.laserHum;
    laser->loop = true;
    laser->volume = 0.6f;
    soundEffects->audios = sounds.effects;
    soundEffects->audioSource = main;
    soundEffects->laser = laser;

    GameObject* music = scene.createObject("BackgroundMusic");
    music->addComponent<BackgroundMusic>();
    auto* player = music->addComponent<AudioSource>();
    player->clip = sounds.music;
    player->loop = true;
    player->volume = 0.5f;
    player->bus = AudioBus::Music;
    player->playOnAwake = true;
}

}  // namespace orbiclast
