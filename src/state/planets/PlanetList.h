#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

// The planet catalogue: one line per planet, naming its descriptor's file. Any order will do:
// each descriptor is keyed by its id.
#include "state/planets/CeresPlanet.h"
#include "state/planets/EarthPlanet.h"
#include "state/planets/ErisPlanet.h"
#include "state/planets/JupiterPlanet.h"
#include "state/planets/MakePlanet.h"
#include "state/planets/MarsPlanet.h"
#include "state/planets/MercuryPlanet.h"
#include "state/planets/MysteryPlanet.h"
#include "state/planets/NeptunePlanet.h"
#include "state/planets/PlutoPlanet.h"
#include "state/planets/SaturnPlanet.h"
#include "state/planets/UranPlanet.h"
#include "state/planets/VenusPlanet.h"

namespace orbiclast {

namespace planet_list {

// Ids looked for; a planet keyed at or above this is not seen.
inline constexpr int32_t kSearched = 64;

template <int32_t... Ids>
constexpr std::array<PlanetDescriptor, sizeof...(Ids)> searched(
    std::integer_sequence<int32_t, Ids...>) {
    std::array<PlanetDescriptor, sizeof...(Ids)> out{kPlanet<Ids>...};
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].name[0] != '\0') out[i].id = static_cast<int32_t>(i);
    }
    return out;
}
inline constexpr auto kSearchedPlanets = searched(std::make_integer_sequence<int32_t, kSearched>{});

constexpr int32_t leadingCount() {
    int32_t n = 0;
    while (n < kSearched && kSearchedPlanets[static_cast<size_t>(n)].id == n) ++n;
    return n;
}
inline constexpr int32_t kCount = leadingCount();

template <size_t... I>
constexpr std::array<PlanetDescriptor, sizeof...(I)> leading(std::index_sequence<I...>) {
    return {kSearchedPlanets[I]...};
}
inline constexpr auto kPlanets = leading(std::make_index_sequence<static_cast<size_t>(kCount)>{});

constexpr bool anyAfterTheEnd() {
    for (const PlanetDescriptor& p : kSearchedPlanets) {
        if (p.id >= kCount) return true;
    }
    return false;
}

constexpr int32_t countWith(bool PlanetDescriptor::*flag) {
    int32_t n = 0;
    for (const PlanetDescriptor& p : kPlanets) n += p.*flag ? 1 : 0;
    return n;
}
constexpr int32_t firstWith(bool PlanetDescriptor::*flag) {
    for (const PlanetDescriptor& p : kPlanets) {
        if (p.*flag) return p.id;
    }
    return -1;
}

constexpr bool namesAreUnique() {
    for (size_t a = 0; a < kPlanets.size(); ++a) {
        for (size_t b = a + 1; b < kPlanets.size(); ++b) {
            if (std::string_view(kPlanets[a].name) == kPlanets[b].name) return false;
        }
    }
    return true;
}

template <size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> names(std::index_sequence<I...>) {
    return {std::string_view(kPlanets[I].name)...};
}

}  // namespace planet_list

// Every planet of the catalogue, by id. Every count, table and switch over planets is read from
// here: the menu grid, the textures and menu pictures, the cloud looks, the ring, the state
// dump, the command line. A new planet is a descriptor file beside the others (specialising
// `kPlanet` with the next free id) and its line at the top of this file.
class PlanetList {
public:
    static constexpr int32_t kCount = planet_list::kCount;

    static constexpr const std::array<PlanetDescriptor, kCount>& all() {
        return planet_list::kPlanets;
    }
    // The planet with `id`; null for an id outside the catalogue.
    static constexpr const PlanetDescriptor* find(int32_t id) {
        return id >= 0 && id < kCount ? &planet_list::kPlanets[static_cast<size_t>(id)] : nullptr;
    }
    // False for an id outside the catalogue.
    static constexpr bool has(int32_t id, bool PlanetDescriptor::*flag) {
        const PlanetDescriptor* planet = find(id);
        return planet && planet->*flag;
    }
    // Every id, in order.
    static constexpr std::array<int32_t, kCount> ids() {
        std::array<int32_t, kCount> out{};
        for (const PlanetDescriptor& p : all()) out[static_cast<size_t>(p.id)] = p.id;
        return out;
    }
    // The catalogue names, by id.
    static constexpr std::array<std::string_view, kCount> names() {
        return planet_list::names(std::make_index_sequence<static_cast<size_t>(kCount)>{});
    }

    // The planet with countries, the one whose texture is the moon rock, and the background's.
    static constexpr int32_t kEarth = planet_list::firstWith(&PlanetDescriptor::countries);
    static constexpr int32_t kMoon = planet_list::firstWith(&PlanetDescriptor::moon);
    static constexpr int32_t kSky = planet_list::firstWith(&PlanetDescriptor::sky);
    // The first planet with a ring.
    static constexpr int32_t kRinged = planet_list::firstWith(&PlanetDescriptor::ring);
};

static_assert(PlanetList::kCount > 0, "the catalogue starts at id 0");
static_assert(!planet_list::anyAfterTheEnd(),
              "planet ids run from 0 without a gap: a planet after a missing id is not seen");
static_assert(planet_list::namesAreUnique(), "every planet has a name of its own");
// That every planet but the one with countries names its painter is checked by PlanetListTest:
// gcc's undefined-behaviour sanitizer cannot compare function addresses in a constant.
static_assert(planet_list::countWith(&PlanetDescriptor::countries) == 1,
              "the country map, the casualty board and the night lights are one planet's");
static_assert(planet_list::countWith(&PlanetDescriptor::moon) == 1,
              "one planet dresses the satellite");
static_assert(planet_list::countWith(&PlanetDescriptor::sky) == 1,
              "one planet dresses the background sphere");

}  // namespace orbiclast
