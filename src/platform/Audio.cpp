#include "platform/Audio.h"

#include "platform/SettingsStore.h"
#include "platform/SimulatedAudioBackend.h"

namespace orbiclast {
namespace {
std::unique_ptr<AudioBackend>& slot() {
    static std::unique_ptr<AudioBackend> b;
    return b;
}
}  // namespace

AudioBackend& Audio::backend() {
    if (!slot()) slot() = std::make_unique<SimulatedAudioBackend>();
    return *slot();
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    slot() = std::move(backend);
}

void Audio::loadSettings(const SettingsStore& store) {
    backend().setSettings(
        AudioSettings::fromValues([&store](const std::string& key) { return store.get(key); }));
}

void Audio::applySettings(const AudioSettings& settings, SettingsStore* store) {
    backend().setSettings(settings);
    if (!store) return;
    settings.toValues(
        [store](const std::string& key, const std::string& value) { store->set(key, value); });
    store->save();
}

AudioSource::~AudioSource() {
    if (id_ != kNoAudioSource) Audio::backend().destroySource(id_);
}

AudioSourceId AudioSource::ensureSource() {
    if (id_ == kNoAudioSource) id_ = Audio::backend().createSource(bus, volume);
    return id_;
}

void AudioSource::awake() {
    ensureSource();
    if (playOnAwake) play();
}

void AudioSource::onDestroy() {
    if (id_ == kNoAudioSource) return;
    Audio::backend().destroySource(id_);
    id_ = kNoAudioSource;
}

void AudioSource::play() {
    const AudioSourceId id = ensureSource();
    Audio::backend().setSourceVolume(id, volume);
    Audio::backend().play(id, clip, loop);
}

void AudioSource::stop() {
    if (id_ != kNoAudioSource) Audio::backend().stop(id_);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    const AudioSourceId id = ensureSource();
    Audio::backend().setSourceVolume(id, volume);
    Audio::backend().playOneShot(id, std::move(oneShot), volumeScale);
}

bool AudioSource::isPlaying() const {
    return id_ != kNoAudioSource && Audio::backend().isPlaying(id_);
}

void AudioSource::setVolume(float v) {
    volume = v;
    if (id_ != kNoAudioSource) Audio::backend().setSourceVolume(id_, v);
}

}  // namespace orbiclast
