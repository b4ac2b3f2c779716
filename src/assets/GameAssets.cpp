/*
 * Turns generated images, sounds and the two planet meshes into the set of textures and handles
 * that scenes share. One path uploads everything at once; the other puts placeholder textures
 * where pictures are still to come and fills the same texture objects later. Both pack the night
 * lights into Earth's alpha and then end in uploadRest. Uploading moves an image's pixels away, so
 * every step that still reads an image has to run before its upload. The finished set is published
 * through a single process-wide slot.
 */
#include "assets/GameAssets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/MenuPictures.h"
#include "assets/PlanetMesh.h"
#include "state/planets/PlanetList.h"

namespace orbiclast {
namespace {

constexpr int kMenuPictureSize = AssetLoader::kMenuPictureSize;

// Treat `image` as used up afterwards, since its pixel buffer is handed over by move. An image
// without a size, or one whose pixels the texture refuses, yields the white texture instead, so
// callers get no separate error to handle.
std::shared_ptr<Texture2D> upload(ImageData& image, TextureWrapMode wrap) {
    if (image.width <= 0 || image.height <= 0) return Texture2D::whiteTexture();
    auto texture = std::make_shared<Texture2D>(image.width, image.height);
    if (!texture->setRawData(std::move(image.pixels))) return Texture2D::whiteTexture();
    texture->setWrapMode(wrap);
    texture->filterMode = FilterMode::Trilinear;
    texture->apply();
    return texture;
}

// Being local to the function, the pointer is constructed on first use, whatever order other
// files' statics are set up in. It is null until setAssets() has run.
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

// Changes the texture object in place, so everyone holding the pointer gets the new picture. An
// empty image leaves the placeholder as it is. The resize comes first because the new pixels are
// laid out for the new size. Wrap and filter modes are not set here, so the placeholder must
// already have the final ones.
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

// Declared early because the two factory functions below call it before its definition. Both
// unnamed namespaces in this file are the same one.
void uploadRest(GameAssets& assets, GeneratedAssets& generated, SoundSet sounds);

}  // namespace

std::shared_ptr<GameAssets> GameAssets::from(GeneratedAssets generated, SoundSet sounds) {
    auto assets = std::make_shared<GameAssets>();
    for (size_t i = 0; i < generated.planetTextures.size(); ++i) {
        const bool ringed = PlanetList::has(static_cast<int32_t>(i), &PlanetDescriptor::ring);
        // The menu picture has to be made while the planet's and the ring's pixels are still here,
        // and before packNightLights overwrites Earth's alpha with city light.
        ImageData picture = MenuPictures::render(generated.planetTextures[i], kMenuPictureSize,
                                                 ringed, &generated.ring);
        assets->menuPictures[i] = upload(picture, TextureWrapMode::Clamp);
    }
    // Must stand between the two loops: the next one moves Earth's pixels into its texture, and a
    // later change to the image would no longer reach it.
    packNightLights(generated.planetTextures[PlanetTextures::kEarth], generated.earthNightLights);
    for (size_t i = 0; i < generated.planetTextures.size(); ++i) {
        assets->planetTextures[i] = planetTexture(generated.planetTextures[i]);
    }
    uploadRest(*assets, generated, std::move(sounds));
    return assets;
}

GameAssets::PlanetMeshes GameAssets::PlanetMeshes::build() {
    return {PlanetMesh::build(PlanetQuality::Low), PlanetMesh::build(PlanetQuality::High)};
}

std::shared_ptr<GameAssets> GameAssets::fromFirstFrame(GeneratedAssets generated, SoundSet sounds,
                                                       PlanetMeshes meshes) {
    auto assets = std::make_shared<GameAssets>();
    // uploadRest builds a mesh only where the pointer is still null, so these must be set before
    // it is called.
    assets->lowQualityMesh = std::move(meshes.low);
    assets->highQualityMesh = std::move(meshes.high);
    // Does nothing while Earth's image is still empty. deliverPlanet() packs nothing itself, so an
    // Earth that arrives later needs the light in its alpha already.
    packNightLights(generated.planetTextures[PlanetTextures::kEarth], generated.earthNightLights);
    for (size_t i = 0; i < generated.planetTextures.size(); ++i) {
        // Fully transparent, so a menu button shows no globe until the real picture is delivered.
        assets->menuPictures[i] = placeholder(TextureWrapMode::Clamp, {0, 0, 0, 0});
        if (generated.planetTextures[i].empty()) {
            // Opaque mid-grey, with the same wrap and filter modes that planetTexture() sets,
            // because fill() will not set them when the real image comes.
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
    // Where each column and row of Earth's texture falls in the night texture: two neighbours
    // and the weight of the second. Longitude wraps, latitude stops at the poles.
    struct Tap {
        size_t first, second;
        float t;
    };
    auto taps = [](int to, int from, bool wrap) {
        std::vector<Tap> out(static_cast<size_t>(to));
        const float scale = static_cast<float>(from) / static_cast<float>(to);
        for (int i = 0; i < to; ++i) {
            // Maps the centre of a target cell to source coordinates in which whole numbers are
            // cell centres. With `to` 4 and `from` 2, i = 0 gives 0.5 * 0.5 - 0.5 = -0.25, so lo
            // is -1 and t is 0.75. Wrapped, the neighbours are cells 1 and 0; clamped, both are
            // cell 0.
            const float f = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
            const int lo = static_cast<int>(std::floor(f));
            auto fit = [&](int k) {
                // The remainder of a negative number is negative in C++, so `from` is added and
                // the remainder taken again: -1 with `from` 2 becomes 1.
                return static_cast<size_t>(wrap ? (k % from + from) % from
                                                : std::clamp(k, 0, from - 1));
            };
            out[static_cast<size_t>(i)] = {fit(lo), fit(lo + 1), f - static_cast<float>(lo)};
        }
        return out;
    };
    const std::vector<Tap> columns = taps(earth.width, night.width, true);
    const std::vector<Tap> rows = taps(earth.height, night.height, false);
    const auto stride = static_cast<size_t>(night.width);
    for (size_t y = 0; y < rows.size(); ++y) {
        const uint8_t* a = night.pixels.data() + rows[y].first * stride * 4;
        const uint8_t* b = night.pixels.data() + rows[y].second * stride * 4;
        const float ty = rows[y].t;
        // The offset of 3 lands on the alpha byte of the row's first pixel; steps of 4 then leave
        // red, green and blue untouched.
        uint8_t* out = earth.pixels.data() + y * columns.size() * 4 + 3;
        for (const Tap& c : columns) {
            // The bytes are promoted to int before the subtraction, so a darker second neighbour
            // gives a proper negative difference.
            const float top = a[c.first * 4] + (a[c.second * 4] - a[c.first * 4]) * c.t;
            const float bottom = b[c.first * 4] + (b[c.second * 4] - b[c.first * 4]) * c.t;
            *out = static_cast<uint8_t>(std::clamp(top + (bottom - top) * ty + 0.5f, 0.0f, 255.0f));
            out += 4;
        }
    }
}

// An id out of range is ignored. Either image may be empty, in which case the texture it was meant
// for keeps its present content.
void GameAssets::deliverPlanet(int id, AssetLoader::Planet planet) {
    if (id < 0 || id >= PlanetTextures::kCount) return;
    const auto i = static_cast<size_t>(id);
    if (planetTextures[i]) fill(*planetTextures[i], planet.texture);
    if (menuPictures[i]) fill(*menuPictures[i], planet.menuPicture);
}

namespace {

// Moves the remaining images out of `generated`, the night lights among them, so packNightLights
// has to have read those before.
void uploadRest(GameAssets& out, GeneratedAssets& generated, SoundSet sounds) {
    GameAssets* assets = &out;
    assets->earthOceanMask = upload(generated.earthOceanMask, TextureWrapMode::Repeat);
    // Both images or neither: with one missing, both pointers stay null. The test is needed
    // because upload() would turn an empty image into a white texture, which a null check could
    // not tell from real data.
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
    assets->clouds->gpuAlphaOnly = true;  // cover only: the shaders read no colour
    for (size_t i = 0; i < generated.markers.size(); ++i) {
        assets->markers[i] = upload(generated.markers[i], TextureWrapMode::Clamp);
    }
    // The target list already has ToolIcons::kCount entries and is indexed without a check, so the
    // generated list must not be longer than that.
    for (size_t i = 0; i < generated.toolIcons.size(); ++i) {
        assets->toolIcons[i] = upload(generated.toolIcons[i], TextureWrapMode::Clamp);
    }
    // from() sets no meshes, so on that path both are built here.
    if (!assets->lowQualityMesh) assets->lowQualityMesh = PlanetMesh::build(PlanetQuality::Low);
    if (!assets->highQualityMesh) {
        assets->highQualityMesh = PlanetMesh::build(PlanetQuality::High);
    }
    assets->sounds = std::move(sounds);
}

}  // namespace

std::shared_ptr<GameAssets> GameAssets::load(const AssetSettings& settings,
                                             const AssetLoader::Progress& progress) {
    // The language does not fix which argument is evaluated first, so generating the images and
    // loading the sounds must not depend on each other.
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
        // 4000 samples at 8000 per second on one channel last half a second.
        quiet.effects.push_back(std::make_shared<AudioClip>("quiet" + std::to_string(i), 8000, 1,
                                                            std::vector<float>(4000, 0.0f)));
    }
    // The hum and the music share the first effect's clip object rather than having clips of their
    // own.
    quiet.laserHum = quiet.effects[0];
    quiet.music = quiet.effects[0];
    return quiet;
}

void GameContent::setAssets(std::shared_ptr<const GameAssets> assets) {
    // The slot has no lock, so a replacement must not overlap with another thread's read. The
    // previous set lives on for as long as someone else holds it.
    slot() = std::move(assets);
}

const std::shared_ptr<const GameAssets>& GameContent::assets() {
    // This is a reference to the slot itself, so it follows the next setAssets(). Copy the pointer
    // to keep hold of one particular set.
    return slot();
}

}  // namespace orbiclast
