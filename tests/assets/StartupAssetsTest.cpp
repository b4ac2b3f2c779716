// A window start takes the first frame's assets early and the rest later; whatever order the
// workers finish in, the player must end up seeing the same pictures and hearing the same
// music as a start that made everything first.
#include <gtest/gtest.h>

#include <future>

#include "SmallAssetSettings.h"
#include "TempFolder.h"
#include "assets/MenuPictures.h"
#include "assets/StartupAssets.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

AssetSettings small(const std::string& cacheFolder) {
    return test::smallAssetSettings(2, cacheFolder);
}

StartupAssets::Sounds quiet() {
    StartupAssets::Sounds sounds;
    sounds.effects = [] {
        SoundSet set = GameAssets::quietSounds();
        set.music = nullptr;
        return set;
    };
    sounds.music = [] {
        SoundSet set;
        set.music =
            std::make_shared<const AudioClip>("music", 8000, 2, std::vector<float>(16000, 0.25f));
        return set;
    };
    return sounds;
}

std::vector<uint8_t> pixelsOf(const Texture2D& texture) {
    return texture.rawData();
}

TEST(StartupAssets, LaterPlanetsAndMenuPicturesLandInTheTexturesHandedOutFirst) {
    // Once from scratch, once from the cache the first run filled.
    test::TempFolder cache;
    GeneratedAssets serial = AssetLoader::generate(small(""));
    const ImageData earthAlbedo = serial.planetTextures[PlanetTextures::kEarth];
    // Earth's texture carries its city lights in alpha.
    GameAssets::packNightLights(serial.planetTextures[PlanetTextures::kEarth],
                                serial.earthNightLights);
    for (const char* run : {"cold", "warm"}) {
        SCOPED_TRACE(run);
        StartupAssets startup(small(cache.str() + "/assets"), quiet());
        const std::shared_ptr<GameAssets> assets = startup.take();
        const auto earth = static_cast<size_t>(PlanetTextures::kEarth);
        EXPECT_EQ(pixelsOf(*assets->planetTextures[earth]), serial.planetTextures[earth].pixels);
        // The satellite's Mercury is small until the full one replaces it.
        EXPECT_LT(assets->planetTextures[0]->width(), 64);

        // Held the way the scene holds them: the same objects must change.
        const auto textures = assets->planetTextures;
        const auto pictures = assets->menuPictures;
        startup.needPlanet(PlanetTextures::kSaturn);
        EXPECT_EQ(pixelsOf(*textures[PlanetTextures::kSaturn]),
                  serial.planetTextures[PlanetTextures::kSaturn].pixels);
        startup.needMenuPictures();
        for (size_t id = 0; id < textures.size(); ++id) {
            SCOPED_TRACE(id);
            EXPECT_EQ(textures[id], assets->planetTextures[id]);
            EXPECT_EQ(pixelsOf(*textures[id]), serial.planetTextures[id].pixels);
            const ImageData expected = MenuPictures::render(
                id == PlanetTextures::kEarth ? earthAlbedo : serial.planetTextures[id],
                AssetLoader::kMenuPictureSize, id == PlanetTextures::kSaturn, &serial.ring);
            EXPECT_EQ(pixelsOf(*pictures[id]), expected.pixels);
        }
    }
}

TEST(StartupAssets, WithoutWaitingTheOpenMenuGetsItsPicturesFromLaterFrames) {
    test::TestScene world;
    GeneratedAssets serial = AssetLoader::generate(small(""));
    StartupAssets startup(small(""), quiet());
    startup.setMenuPicturesWait(false);
    const std::shared_ptr<GameAssets> assets = startup.take();
    const size_t mars = 3;
    const std::vector<uint8_t> placeholder = pixelsOf(*assets->menuPictures[mars]);
    startup.waitUntilMade();
    startup.needMenuPictures();
    EXPECT_EQ(pixelsOf(*assets->menuPictures[mars]), placeholder);
    for (int i = 0; i <= PlanetTextures::kCount; ++i) startup.deliverReady(world.scene());
    EXPECT_TRUE(startup.complete());
    const ImageData expected = MenuPictures::render(
        serial.planetTextures[mars], AssetLoader::kMenuPictureSize, false, &serial.ring);
    EXPECT_EQ(pixelsOf(*assets->menuPictures[mars]), expected.pixels);
}

TEST(StartupAssets, QuickMusicComesWithTheFirstFrame) {
    StartupAssets::Sounds sounds = quiet();
    sounds.musicIsQuick = true;
    StartupAssets startup(small(""), sounds);
    const std::shared_ptr<GameAssets> assets = startup.take();
    ASSERT_TRUE(assets->sounds.music);
    EXPECT_EQ(assets->sounds.music->frameCount(), 8000u);
}

TEST(StartupAssets, TheMusicSourceSwapsItsMomentOfSilenceForTheMusicAndKeepsPlaying) {
    test::TestScene world;
    // The music is made only once the first frame's assets have been taken.
    std::promise<void> taken;
    StartupAssets::Sounds sounds = quiet();
    sounds.music = [made = sounds.music, wait = taken.get_future().share()] {
        wait.wait();
        return made();
    };
    StartupAssets startup(small(""), sounds);
    const std::shared_ptr<GameAssets> assets = startup.take();
    taken.set_value();
    ASSERT_NE(assets->sounds.music->frameCount(), 8000u);
    GameObject* object = world.scene().createObject("BackgroundMusic");
    auto* source = object->addComponent<AudioSource>();
    source->clip = assets->sounds.music;
    source->loop = true;
    source->playOnAwake = true;
    world.step();
    ASSERT_TRUE(source->clip);
    ASSERT_TRUE(source->isPlaying());

    startup.waitUntilMade();
    // One planet a call; the music at the first.
    for (int i = 0; i <= PlanetTextures::kCount; ++i) startup.deliverReady(world.scene());
    EXPECT_EQ(source->clip->frameCount(), 8000u);
    EXPECT_EQ(source->clip, assets->sounds.music);  // later scene loads get it too
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(startup.complete());
}

}  // namespace
}  // namespace orbiclast
