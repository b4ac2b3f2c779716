/*
 * Looks a planet up in PlanetList by id and hands the work to its painter, or to makeEarth when
 * the planet is drawn from countries.
 */
#include "assets/PlanetTextures.h"

namespace orbiclast {

const char* PlanetTextures::name(int id) {
    const PlanetDescriptor* planet = PlanetList::find(id);
    return planet ? planet->name : "";
}

uint32_t PlanetTextures::version(int id) {
    const PlanetDescriptor* planet = PlanetList::find(id);
    return planet ? planet->textureVersion : 0;
}

ImageData PlanetTextures::make(int id, int width, int height, uint32_t seed,
                               const CountryOutlines* outlines, const ProgressFn& progress) {
    const PlanetDescriptor* planet = PlanetList::find(id);
    if (!planet || width < 2 || height < 1) return {};
    // Only the colour map is kept; the ocean mask made with it is dropped, so code that needs both
    // calls makeEarth itself.
    if (planet->countries) return makeEarth(width, height, seed, outlines, progress).color;
    ImageData image(width, height);
    planet->paint(image, seed, progress);
    return image;
}

}  // namespace orbiclast
