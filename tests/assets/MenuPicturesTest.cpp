#include <gtest/gtest.h>

#include "assets/MenuPictures.h"
#include "assets/PlanetTextures.h"
#include "assets/Sprites.h"
#include "platform/ScreenCapture.h"
#include "platform/Texture.h"

namespace orbiclast {
namespace {

TEST(MenuPictures, AreLitGlobesOnATransparentSquareWithTheRingOnlyWhenAsked) {
    const ImageData earth = PlanetTextures::make(2, 128, 64);
    const ImageData ring = Sprites::ring(64, 4);
    const ImageData plain = MenuPictures::render(earth, 64, false);
    ASSERT_EQ(plain.width, 64);
    EXPECT_EQ(plain.color(0, 0).w, 0.0f) << "corners stay transparent";
    EXPECT_EQ(plain.color(63, 63).w, 0.0f);
    EXPECT_GT(plain.color(32, 32).w, 0.99f) << "the globe fills the centre";
    // Lit from the upper left: that side is brighter than the lower right.
    auto lum = [](glm::vec4 c) { return c.x + c.y + c.z; };
    EXPECT_GT(lum(plain.color(20, 44)), lum(plain.color(44, 20)));

    const ImageData ringed = MenuPictures::render(earth, 64, true, &ring);
    // Beside the smaller globe, on the ring's band, there is something to see.
    EXPECT_GT(ringed.color(4, 32).w, 0.1f);
    EXPECT_EQ(plain.color(0, 32).w, 0.0f);
}

}  // namespace
}  // namespace orbiclast
