// orbiclast_asset_preview OUT_DIR [--height H] [--no-cache] [--timings]
// Generates every image asset and writes them as PNG files into OUT_DIR, with generation time;
// --timings also paints each planet texture alone on one thread and prints how long it took.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <glm/common.hpp>
#include <string>

#include "assets/AssetLoader.h"
#include "assets/ImageFile.h"
#include "assets/MenuPictures.h"

using namespace orbiclast;

namespace {

// All planet textures side by side at a quarter of their size, for a look at a glance.
ImageData contactSheet(const GeneratedAssets& assets) {
    const ImageData& first = assets.planetTextures[0];
    const int cw = first.width / 4;
    const int ch = first.height / 4;
    const int columns = 4;
    const int rows = (PlanetTextures::kCount + columns - 1) / columns;
    ImageData sheet(cw * columns, ch * rows);
    for (int id = 0; id < PlanetTextures::kCount; ++id) {
        const ImageData& src = assets.planetTextures[static_cast<size_t>(id)];
        const int ox = (id % columns) * cw;
        const int oy = (rows - 1 - id / columns) * ch;  // first row at the top of the picture
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                glm::vec4 sum(0.0f);
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) sum += src.color(x * 4 + i, y * 4 + j);
                sheet.setColor(ox + x, oy + y, sum / 16.0f);
            }
    }
    return sheet;
}

// Markers and icons over a checkerboard (to show their alpha), markers in the top row.
ImageData spriteSheet(const GeneratedAssets& assets) {
    const int cell = 128;
    ImageData sheet(cell * ToolIcons::kCount / 2, cell * 3);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
            sheet.setColor(
                x, y,
                dark ? glm::vec4(0.25f, 0.25f, 0.3f, 1.0f) : glm::vec4(0.6f, 0.6f, 0.65f, 1.0f));
        }
    auto blit = [&](const ImageData& src, int ox, int oy) {
        for (int y = 0; y < src.height && oy + y < sheet.height; ++y)
            for (int x = 0; x < src.width && ox + x < sheet.width; ++x) {
                const glm::vec4 s = src.color(x, y);
                const glm::vec4 d = sheet.color(ox + x, oy + y);
                sheet.setColor(ox + x, oy + y,
                               glm::vec4(glm::vec3(d) * (1.0f - s.w) + glm::vec3(s) * s.w, 1.0f));
            }
    };
    for (int k = 0; k < Sprites::kMarkerCount; ++k)
        blit(assets.markers[static_cast<size_t>(k)], k * cell, 2 * cell);
    for (int t = 0; t < ToolIcons::kCount; ++t)
        blit(assets.toolIcons[static_cast<size_t>(t)], (t % 5) * cell + 16,
             (1 - t / 5) * cell + 16);
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [--height H] [--no-cache] [--timings]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    AssetSettings settings;
    bool timings = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--height" && i + 1 < argc) {
            settings.planetHeight = settings.cloudHeight = std::atoi(argv[++i]);
            settings.planetWidth = settings.cloudWidth = settings.planetHeight * 2;
        } else if (arg == "--no-cache") {
            settings.useCache = false;
        } else if (arg == "--timings") {
            timings = true;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const GeneratedAssets assets = AssetLoader::generate(settings, [](float f) {
        std::fprintf(stderr, "\r%3d %%", static_cast<int>(f * 100.0f + 0.5f));
    });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "\rgenerated in %.2f s\n", seconds);

    if (timings) {
        const auto outlines = CountryOutlines::load(CountryOutlines::defaultPath());
        for (int id = 0; id < PlanetTextures::kCount; ++id) {
            const auto t0 = std::chrono::steady_clock::now();
            PlanetTextures::make(id, settings.planetWidth, settings.planetHeight, settings.seed,
                                 outlines ? &*outlines : nullptr);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            std::printf("%-8s %7.1f ms\n", PlanetTextures::name(id), ms);
        }
    }

    bool ok = true;
    for (int id = 0; id < PlanetTextures::kCount; ++id)
        ok &= ImageFile::writePng(
            assets.planetTextures[static_cast<size_t>(id)],
            out + "/planet_" + std::to_string(id) + "_" + PlanetTextures::name(id) + ".png");
    for (int id = 0; id < PlanetTextures::kCount; ++id) {
        const ImageData picture = MenuPictures::render(
            assets.planetTextures[static_cast<size_t>(id)], 128, id == 5, &assets.ring);
        ok &= ImageFile::writePng(picture, out + "/menu_" + std::to_string(id) + ".png");
    }
    ok &= ImageFile::writePng(contactSheet(assets), out + "/planets.png");
    ok &= ImageFile::writePng(spriteSheet(assets), out + "/sprites.png");
    ImageData cloudy = assets.planetTextures[PlanetTextures::kEarth];
    if (cloudy.width == assets.clouds.width && cloudy.height == assets.clouds.height) {
        for (int y = 0; y < cloudy.height; ++y)
            for (int x = 0; x < cloudy.width; ++x) {
                const glm::vec4 c = assets.clouds.color(x, y);
                cloudy.setColor(x, y,
                                glm::mix(cloudy.color(x, y), glm::vec4(glm::vec3(c), 1.0f), c.w));
            }
        ok &= ImageFile::writePng(cloudy, out + "/earth_with_clouds.png");
    }
    ok &= ImageFile::writePng(assets.earthOceanMask, out + "/earth_ocean_mask.png");
    if (!assets.earthNightLights.empty())
        ok &= ImageFile::writePng(assets.earthNightLights, out + "/earth_night_lights.png");
    ok &= ImageFile::writePng(assets.clouds, out + "/clouds.png");
    ok &= ImageFile::writePng(assets.ring, out + "/ring.png");
    for (int k = 0; k < Sprites::kMarkerCount; ++k)
        ok &= ImageFile::writePng(
            assets.markers[static_cast<size_t>(k)],
            out + "/marker_" + Sprites::markerName(static_cast<MarkerSprite>(k)) + ".png");
    for (int t = 0; t < ToolIcons::kCount; ++t)
        ok &= ImageFile::writePng(assets.toolIcons[static_cast<size_t>(t)],
                                  out + "/icon_" + ToolIcons::toolName(t) + ".png");
    std::printf("%s\n", out.c_str());
    return ok ? 0 : 1;
}
