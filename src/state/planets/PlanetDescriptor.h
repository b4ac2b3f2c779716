#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec4.hpp>

#include "platform/ImageData.h"

namespace orbiclast {

// What the cloud layer shows on one planet: Earth's weather, Venus's thick veil, banded haze on
// the giants, nothing on airless bodies (the layer's object stays active, only its drawing
// stops).
struct PlanetCloudLook {
    const char* name = "none";                // "weather", "veil", "haze" or "none"
    glm::vec4 color{1.0f, 1.0f, 1.0f, 0.0f};  // tint; alpha scales the whole layer
    float veil = 0.0f;                        // cover everywhere, under the cloud map's (0 to 1)
    float banding = 0.0f;                     // 0: the cloud map's own shapes, 1: zonal bands
    float bands = 0.0f;                       // band frequency, per radian of latitude
    constexpr bool visible() const { return color.w > 0.0f; }
};

// The small satellite on its orbit about the planet (the game's multiplier target, there on
// every planet): one of the planet's own moons, made from the moon rock, or a probe with two
// panels where the planet has no moon.
struct PlanetSatellite {
    const char* name = "probe";  // the look's name in the state dump: a moon's own, or "probe"
    bool probe = true;
    glm::vec4 tint{1.0f};  // a moon: multiplies the moon rock
    bool hazy = false;     // a moon under thick air: an even ball of the tint, no rock shows
    float size = 1.0f;     // the look's size on the usual one; the press target keeps its own

    static constexpr PlanetSatellite craft() { return {}; }
    static constexpr PlanetSatellite moon(const char* name, glm::vec4 tint, bool hazy = false,
                                          float size = 1.0f) {
        return {name, false, tint, hazy, size};
    }
};

// Fills an equirectangular planet texture of the image's size on the calling thread; the same
// seed gives the same bytes. `progress` gets the fraction done, in [0, 1], when it is set.
using PlanetPainter = void (*)(ImageData& image, uint32_t seed,
                               const std::function<void(float)>& progress);

// One planet of the catalogue: everything the game needs to know to show it. Its id (the key
// of `kPlanet`) is the id used everywhere: texture, menu entry, unlock persistence, analytics,
// strike recipes.
struct PlanetDescriptor {
    int32_t id = -1;        // set by PlanetList from the key; -1 past the catalogue's end
    const char* name = "";  // the catalogue name, shown in the menu and the dump
    // Paints the texture; null only for the planet with countries, whose texture is drawn from
    // the country outlines (PlanetTextures::makeEarth).
    PlanetPainter paint = nullptr;
    // Bumped whenever the painter changes its output, so cached copies are replaced.
    uint32_t textureVersion = 1;
    PlanetCloudLook clouds{};
    bool ring = false;  // shows the ring (the planet object's child 0), in the menu picture too
    PlanetSatellite satellite{};
    // Its texture is the moon rock that every moon look of `satellite` is tinted from. One
    // planet of the catalogue has this.
    bool moon = false;
    // Its texture dresses the sphere of the background scene mode. One planet has this.
    bool sky = false;
    // Earth: the country map, the casualty board, night lights, the ocean's shine, and a
    // texture drawn from the country outlines. One planet has this.
    bool countries = false;
};

// The descriptor with id `Id` (0 to 63). Each planet specialises it in its own file under
// src/state/planets, which only PlanetList.h includes: read the catalogue through PlanetList,
// never through this template, so every reader sees every planet.
template <int32_t Id>
inline constexpr PlanetDescriptor kPlanet{};

}  // namespace orbiclast
