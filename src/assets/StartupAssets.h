#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "assets/AssetLoader.h"
#include "assets/GameAssets.h"
#include "assets/SoundLibrary.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class AudioSource;
class GameObject;
class Scene;

// The game's assets for a start in a window. Construction starts the work at once, so it runs
// while the window and its renderer open. What the first frame shows (AssetLoader's first
// part and the sound effects) is taken when ready(); the other planets, the menu pictures and
// the music follow on the same workers at a lower priority and reach the scene through an
// AssetDelivery component. All members are for the main thread.
class StartupAssets {
public:
    // Where the sounds come from; each function runs once, on a worker thread.
    struct Sounds {
        std::function<SoundSet()> effects;  // fills the effect table and the laser hum
        std::function<SoundSet()> music;    // fills the music
        // The music is waited for with the first frame when it will only be read.
        bool musicIsQuick = false;
        // SoundLibrary's two parts, cached in `dir`.
        static Sounds cached(const std::string& dir = SoundLibrary::defaultCacheDir());
    };

    explicit StartupAssets(AssetSettings images = {}, Sounds sounds = Sounds::cached());
    ~StartupAssets();
    StartupAssets(const StartupAssets&) = delete;
    StartupAssets& operator=(const StartupAssets&) = delete;

    // Of the first frame's part, 0..1.
    float progress() const { return loader_.progress(); }
    bool ready() const { return loader_.ready(); }
    // Blocks until ready; call once.
    std::shared_ptr<GameAssets> take();

    // After take(): hands over the next thing made (one a call, so no frame takes them all),
    // and the music as soon as it is there (`scene` holds its audio source).
    void deliverReady(Scene& scene);
    // Blocks until the planet's texture and menu picture are in place, making them here if
    // no worker has begun them.
    void needPlanet(int id);
    void needMenuPictures();
    // Off where no frame may wait long (a browser tab): the menu then shows each picture as
    // deliverReady brings it.
    void setMenuPicturesWait(bool wait) { menuPicturesWait_ = wait; }
    bool complete() const;
    // Blocks until everything is made (not delivered): for tests and benchmarks.
    void waitUntilMade();
    // Drops the work not begun and waits for the running work; nothing more is delivered.
    void cancel();

private:
    void deliver(int id, bool wait);

    // Declared before the loader, whose tasks write into them.
    std::shared_ptr<SoundSet> effects_ = std::make_shared<SoundSet>();
    std::shared_ptr<SoundSet> music_ = std::make_shared<SoundSet>();
    std::shared_ptr<GameAssets::PlanetMeshes> meshes_ =
        std::make_shared<GameAssets::PlanetMeshes>();
    AssetLoader loader_;
    std::shared_ptr<GameAssets> assets_;
    std::shared_ptr<const AudioClip> quietMusic_;
    std::array<bool, PlanetTextures::kCount> delivered_{};
    bool musicDelivered_ = false;
    bool cancelled_ = false;
    bool menuPicturesWait_ = true;
};

// Feeds a scene the assets a StartupAssets makes after the first frame. In update it hands
// over whatever is ready; in lateUpdate, after every control and reload of the frame and
// before it is drawn, it waits for what the frame is about to show: the selected planet's
// texture, the background sphere's while it is on, and the menu pictures while the planet
// menu or an advertisement is open. Once everything is delivered it does nothing.
class AssetDelivery : public Component {
public:
    std::shared_ptr<StartupAssets> assets;

    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    void findViews();
    Ref<GameObject> backgroundSphere_;
    Ref<GameObject> subMenu_;
    Ref<GameObject> adCanvas_;
};

// Adds the delivering object to the game scene (no-op for a null `assets`).
void addAssetDelivery(Scene& scene, std::shared_ptr<StartupAssets> assets);

}  // namespace orbiclast
