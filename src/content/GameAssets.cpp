#include "content/GameAssets.h"

#include <algorithm>
#include <cmath>

#include "content/MenuPictures.h"
#include "content/PlanetMesh.h"

namespace orbiclast {
namespace {

constexpr int kMenuPictureSize = AssetLoader::kMenuPictureSize;

std::shared_ptr<Texture2D> upload(ImageData& image, TextureWrapMode wrap) {
    if (image.width <= 0 || image.height <= 0) return Texture2D::whiteTexture();
    auto texture = std::make_shared<Texture2D>(image.width, image.height);
    if (!texture->setRawData(std::move(image.pixels))) return Texture2D::whiteTexture();
    texture->setWrapMode(wrap);
    texture->filterMode = FilterMode::Trilinear;
    texture->apply();
    return texture;
}

std::shared_ptr<const GameAssets>& slot() {
    static std::shared_ptr<const GameAssets> assets;
    return assets;
}

// A texture that a later image fills: one grey texel until then.
std::shared_ptr<Texture2D> placeholder(TextureWrapMode wrap, glm::u8vec4 fill) {
    auto texture = std::make_shared<Texture2D>(1, 1, fill);
    texture->setWrapMode(wrap);
    texture->filterMode = FilterMode::Trilinear;
    return texture;
}

void fill(Texture2D& texture, ImageData& image) {
    if (image.empty()) return;
    texture.resize(image.width, image.height);
    texture.setRawData(std::move(image.pixels));
    texture.apply();
}

// Longitude wraps; latitude stops at the poles. The planet's pass reads these on every pixel
// of the globe: filtered within one mipmap level, the cheaper way.
std::shared_ptr<Texture2D> planetTexture(ImageData& image) {
    auto texture = upload(image, TextureWrapMode::Repeat);
    texture->wrapModeV = TextureWrapMode::Clamp;
    texture->filterMode = FilterMode::BilinearMips;
    return texture;
}

void uploadRest(GameAssets& assets, GeneratedAssets& generated, SoundSet sounds);

}  // namespace

std::shared_ptr<GameAssets> GameAssets::from(GeneratedAssets generated, SoundSet sounds) {
    auto assets = std::make_shared<GameAssets>();
    for (size_t i = 0; i < generated.planetTextures.size(); ++i) {
        ImageData picture = MenuPictures::render(generated.planetTextures[i], kMenuPictureSize,
                                                 i == 5, &generated.ring);
        assets->menuPictures[i] = upload(picture, TextureWrapMode::Clamp);
    }
    GameAssets::packNightLights(generated.planetTextures[PlanetTextures::kEarth], generated.earthNightLights);
    for (size_t i = 0; i < generated.planetTextures.size(); ++i) {
        assets->planetTextures[i] = planetTexture(generated.planetTextures[i]);
    }
    uploadRest(*assets, generated, std::move(sounds));
    return assets;
}

std::shared_ptr<GameAssets> GameAssets::fromFirstFrame(GeneratedAssets generated, SoundSet sounds) {
    auto assets = std::make_shared<GameAssets>();
    GameAssets::packNightLights(generated.planetTextures[PlanetTextures::kEarth], generated.earthNightLights);
    for (size_t i = 0; i < generated.planetTextures.size(); ++i) {
        assets->menuPictures[i] = placeholder(TextureWrapMode::Clamp, {0, 0, 0, 0});
        if (generated.planetTextures[i].empty()) {
            assets->planetTextures[i] = placeholder(TextureWrapMode::Repeat, {128, 128, 128, 255});
            assets->planetTextures[i]->wrapModeV = TextureWrapMode::Clamp;
            assets->planetTextures[i]->filterMode = FilterMode::BilinearMips;
        } else {
            assets->planetTextures[i] = planetTexture(generated.planetTextures[i]);
        }
    }
    uploadRest(*assets, generated, std::move(sounds));
    return assets;
}

// The planet shader reads albedo and city light with one texture fetch.
void GameAssets::packNightLights(ImageData& earth, const ImageData& night) {
    if (earth.empty() || night.empty()) return;
    const float sx = static_cast<float>(night.width) / static_cast<float>(earth.width);
    const float sy = static_cast<float>(night.height) / static_cast<float>(earth.height);
    auto red = [&night](int x, int y) {
        x = (x % night.width + night.width) % night.width;  // longitude wraps
        y = std::clamp(y, 0, night.height - 1);
        return static_cast<float>(night.pixels[(static_cast<size_t>(y) * night.width + x) * 4]);
    };
    for (int y = 0; y < earth.height; ++y) {
        const float fy = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
        const int y0 = static_cast<int>(std::floor(fy));
        const float ty = fy - static_cast<float>(y0);
        for (int x = 0; x < earth.width; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) * sx - 0.5f;
            const int x0 = static_cast<int>(std::floor(fx));
            const float tx = fx - static_cast<float>(x0);
            const float top = red(x0, y0) * (1.0f - tx) + red(x0 + 1, y0) * tx;
            const float bottom = red(x0, y0 + 1) * (1.0f - tx) + red(x0 + 1, y0 + 1) * tx;
            const float v = top * (1.0f - ty) + bottom * ty;
            earth.pixels[(static_cast<size_t>(y) * earth.width + x) * 4 + 3] =
                static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
        }
    }
}

void GameAssets::deliverPlanet(int id, AssetLoader::Planet planet) {
    if (id < 0 || id >= PlanetTextures::kCount) return;
    const auto i = static_cast<size_t>(id);
    if (planetTextures[i]) fill(*planetTextures[i], planet.texture);
    if (menuPictures[i]) fill(*menuPictures[i], planet.menuPicture);
}

namespace {

void uploadRest(GameAssets& out, GeneratedAssets& generated, SoundSet sounds) {
    GameAssets* assets = &out;
    assets->earthOceanMask = upload(generated.earthOceanMask, TextureWrapMode::Repeat);
    if (!generated.earthNightLights.empty() && !generated.earthCountryIds.empty()) {
        assets->earthNightLights = upload(generated.earthNightLights, TextureWrapMode::Repeat);
        assets->earthNightLights->wrapModeV = TextureWrapMode::Clamp;
        // Ids are looked up, not blended: the nearest texel only.
        assets->earthCountryIds = upload(generated.earthCountryIds, TextureWrapMode::Repeat);
        assets->earthCountryIds->wrapModeV = TextureWrapMode::Clamp;
        assets->earthCountryIds->filterMode = FilterMode::Point;
    }
    assets->ring = upload(generated.ring, TextureWrapMode::Clamp);
    assets->clouds = upload(generated.clouds, TextureWrapMode::Repeat);
    assets->clouds->wrapModeV = TextureWrapMode::Clamp;  // read by latitude: no wrap at a pole
    assets->clouds->filterMode = FilterMode::BilinearMips;
    for (size_t i = 0; i < generated.markers.size(); ++i) {
        assets->markers[i] = upload(generated.markers[i], TextureWrapMode::Clamp);
    }
    for (size_t i = 0; i < generated.toolIcons.size(); ++i) {
        assets->toolIcons[i] = upload(generated.toolIcons[i], TextureWrapMode::Clamp);
    }
    assets->lowQualityMesh = PlanetMesh::build(PlanetQuality::Low);
    assets->highQualityMesh = PlanetMesh::build(PlanetQuality::High);
    assets->sounds = std::move(sounds);
}

}  // namespace

std::shared_ptr<GameAssets> GameAssets::load(const AssetSettings& settings,
                                             const AssetLoader::Progress& progress) {
    return from(AssetLoader::generate(settings, progress), SoundLibrary::load());
}

std::shared_ptr<GameAssets> GameAssets::loadSmall() {
    AssetSettings small;
    small.planetWidth = 128;
    small.planetHeight = 64;
    small.cloudWidth = 64;
    small.cloudHeight = 32;
    small.ringWidth = 64;
    small.markerSize = 32;
    small.iconSize = 32;
    small.useCache = false;
    return from(AssetLoader::generate(small), quietSounds());
}

SoundSet GameAssets::quietSounds() {
    SoundSet quiet;
    for (int i = 0; i < 18; ++i) {
        quiet.effects.push_back(std::make_shared<AudioClip>("quiet" + std::to_string(i), 8000, 1,
                                                            std::vector<float>(4000, 0.0f)));
    }
    quiet.laserHum = quiet.effects[0];
    quiet.music = quiet.effects[0];
    return quiet;
}

void GameContent::setAssets(std::shared_ptr<const GameAssets> assets) {
    slot() = std::move(assets);
}

const std::shared_ptr<const GameAssets>& GameContent::assets() {
    return slot();
}

}  // namespace orbiclast
