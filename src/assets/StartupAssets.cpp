/*
 * Runs the start-up work on a loader's workers and passes the results to the game in stages. The
 * constructor gives the loader the image settings and three tasks that write sounds and meshes
 * into shared holders. take() then builds GameAssets from what the first frame needs, and
 * deliver() and deliverReady() add the rest to that same object. Nothing is delivered before
 * take() or after cancel(). An AssetDelivery component drives this each frame, polling in update
 * and blocking in lateUpdate.
 */
#include "assets/StartupAssets.h"

#include "assets/SoundSynth.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "state/GameInstance.h"
#include "state/planets/PlanetList.h"

namespace orbiclast {
namespace {

// The task order given to the loader.
constexpr size_t kEffectsTask = 0;
constexpr size_t kMusicTask = 1;
constexpr size_t kMeshTask = 2;

// Each task holds its own share of the set it fills, so the target lives as long as the task. The
// main thread reads a set only once waitTask or taskDone says its task has ended.
std::vector<AssetLoader::Task> tasks(const std::shared_ptr<SoundSet>& effects,
                                     const std::shared_ptr<SoundSet>& music,
                                     const std::shared_ptr<GameAssets::PlanetMeshes>& meshes,
                                     StartupAssets::Sounds sounds) {
    std::vector<AssetLoader::Task> tasks(3);
    // Weights as the pixel count of a planet texture taking about as long to make.
    tasks[kEffectsTask] = {"sound effects", 1024.0 * 1024.0, true,
                           [effects, make = std::move(sounds.effects)] { *effects = make(); }};
    // The flag marks work the first frame waits for; music joins it only when it is quick.
    tasks[kMusicTask] = {"music", 8.0 * 1024.0 * 1024.0, sounds.musicIsQuick,
                         [music, make = std::move(sounds.music)] { *music = make(); }};
    tasks[kMeshTask] = {"planet meshes", 256.0 * 1024.0, true,
                        [meshes] { *meshes = GameAssets::PlanetMeshes::build(); }};
    return tasks;
}

}  // namespace

// The loads run later on a worker, so each keeps its own copy of `dir`; looksCached is asked at
// once, on the calling thread.
StartupAssets::Sounds StartupAssets::Sounds::cached(const std::string& dir) {
    Sounds sounds;
    sounds.effects = [dir] { return SoundLibrary::load(dir, SoundLibrary::Part::Effects); };
    sounds.music = [dir] { return SoundLibrary::load(dir, SoundLibrary::Part::Music); };
    sounds.musicIsQuick = SoundLibrary::looksCached(dir, SoundLibrary::Part::Music);
    return sounds;
}

StartupAssets::StartupAssets(AssetSettings images, Sounds sounds)
    : loader_(std::move(images), tasks(effects_, music_, meshes_, std::move(sounds))) {}

void StartupAssets::waitUntilMade() {
    for (int id = 0; id < PlanetTextures::kCount; ++id) loader_.waitPlanet(id);
    loader_.waitTask(kMusicTask);
}

StartupAssets::~StartupAssets() {
    cancel();
}

std::shared_ptr<GameAssets> StartupAssets::take() {
    GeneratedAssets first = loader_.take();
    loader_.waitTask(kEffectsTask);  // first-frame tasks: done with take()
    loader_.waitTask(kMeshTask);
    if (loader_.taskDone(kMusicTask)) {
        effects_->music = music_->music;
        musicDelivered_ = true;
    } else {
        // The music source starts on a moment of silence and swaps in the music when it comes.
        quietMusic_ = std::make_shared<const AudioClip>("music", SoundSynth::kSampleRate, 2,
                                                        std::vector<float>(2 * 4410, 0.0f));
        // Kept in a member so deliverReady can tell whether the source still holds this silent
        // clip.
        effects_->music = quietMusic_;
    }
    // The effects set is moved out here, so its music, real or silent, has to be in place first.
    assets_ = GameAssets::fromFirstFrame(std::move(first), std::move(*effects_), *meshes_);
    return assets_;
}

// The flag is set only after a planet was handed over, so a call without `wait` that got nothing
// can be repeated.
void StartupAssets::deliver(int id, bool wait) {
    const auto i = static_cast<size_t>(id);
    if (!assets_ || cancelled_ || delivered_[i]) return;
    std::optional<AssetLoader::Planet> planet = loader_.takePlanet(id, wait);
    if (!planet) return;
    assets_->deliverPlanet(id, std::move(*planet));
    delivered_[i] = true;
}

void StartupAssets::deliverReady(Scene& scene) {
    if (!assets_ || cancelled_) return;
    for (int id = 0; id < PlanetTextures::kCount; ++id) {
        if (!delivered_[static_cast<size_t>(id)] && loader_.planetReady(id)) {
            deliver(id, false);
            break;
        }
    }
    // Music is separate from the one planet a call: both may arrive in the same frame.
    if (musicDelivered_ || !loader_.taskDone(kMusicTask)) return;
    musicDelivered_ = true;
    assets_->sounds.music = music_->music;
    // The source was told to play on awake, when it had nothing to play yet.
    GameObject* object = scene.find("BackgroundMusic", true);
    AudioSource* source = object ? object->getComponent<AudioSource>() : nullptr;
    // A source given another clip meanwhile is left alone; one that is not playing gets the music
    // but is not started.
    if (source && source->clip == quietMusic_) {
        source->clip = assets_->sounds.music;
        if (source->isPlaying()) source->play();
    }
}

void StartupAssets::needPlanet(int id) {
    // Earth's texture came with the first frame; only its menu picture comes later.
    if (id >= 0 && id < PlanetTextures::kCount && id != PlanetTextures::kEarth) deliver(id, true);
}

void StartupAssets::needMenuPictures() {
    if (!menuPicturesWait_) return;
    // Once all are delivered, each of these calls returns at its flag, so asking every frame is
    // cheap.
    for (int id = 0; id < PlanetTextures::kCount; ++id) deliver(id, true);
}

bool StartupAssets::complete() const {
    // Cancelled counts as complete, so AssetDelivery stops polling and waiting.
    if (cancelled_) return true;
    for (bool d : delivered_) {
        if (!d) return false;
    }
    return musicDelivered_;
}

void StartupAssets::cancel() {
    cancelled_ = true;
    loader_.cancel();
}

void AssetDelivery::start() {
    findViews();
}

// Again after a scene load, which made new ones.
void AssetDelivery::findViews() {
    // `this->` is needed because the new local already hides the method of the same name.
    Scene& scene = this->scene();
    backgroundSphere_ = scene.find("BackgroundSphere", true);
    subMenu_ = scene.find("SubMenu", true);
    adCanvas_ = scene.find("AdCanvas", true);
}

void AssetDelivery::update() {
    if (assets && !assets->complete()) assets->deliverReady(scene());
}

void AssetDelivery::lateUpdate() {
    if (!assets || assets->complete()) return;
    // Searches again only when all three are gone, so a single missing object does not cause a
    // search every frame.
    if (!backgroundSphere_ && !subMenu_ && !adCanvas_) findViews();
    GameInstance& game = GameInstance::getInstance();
    if (game.selectedPlanet) assets->needPlanet(game.selectedPlanet->index);
    if (GameObject* sphere = backgroundSphere_.get(); sphere && sphere->activeInHierarchy())
        assets->needPlanet(PlanetList::kSky);
    const GameObject* menu = subMenu_.get();
    const GameObject* ad = adCanvas_.get();
    if ((menu && menu->activeInHierarchy()) || (ad && ad->activeInHierarchy()))
        assets->needMenuPictures();
}

void addAssetDelivery(Scene& scene, std::shared_ptr<StartupAssets> assets) {
    if (!assets) return;
    GameObject* object = scene.createObject("AssetDelivery");
    // Kept when the lab scenes replace the game's, so a later game scene gets the rest too.
    scene.dontDestroyOnLoad(object);
    // The component shares ownership, which keeps the loader alive for as long as the component
    // holds it.
    object->addComponent<AssetDelivery>()->assets = std::move(assets);
}

}  // namespace orbiclast
