#pragma once

#include <cstdint>

#include "platform/ImageData.h"

namespace orbiclast {

// The planet menu's pictures: each planet texture drawn as a lit globe on a transparent square,
// its ring behind and in front for Saturn. Pure CPU work, so they are made with the textures.
class MenuPictures {
public:
    static constexpr uint32_t kVersion = 1;  // bumped when the pictures' look changes

    // `texture` is an equirectangular planet texture (u = longitude, v = latitude).
    static ImageData render(const ImageData& texture, int size, bool ringed,
                            const ImageData* ring = nullptr);
};

}  // namespace orbiclast
