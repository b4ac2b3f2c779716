/*
 * Checks the application icon without a reference picture: two rendered sizes are compared with
 * each other, and out-of-range sizes with the limits they are clamped to. The pixel checks read
 * colours whose w component is the opacity. The SVG form is checked as text, by searching and
 * counting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/vec3.hpp>
#include <string>

#include "assets/AppIcon.h"

namespace orbiclast {
namespace {

// The desktop shows the icon from 16 px to 512 px: every size must be the same picture, with
// a transparent surround so it sits on any panel colour.
TEST(AppIcon, EverySizeIsTheSamePicture) {
    // 512 / 64 = 8, so each pixel of the small picture is compared with the mean of an 8 by 8
    // block of the big one.
    const ImageData big = AppIcon::render(512);
    const ImageData small = AppIcon::render(64);
    ASSERT_EQ(big.width, 512);
    ASSERT_EQ(small.width, 64);
    float worst = 0.0f;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            glm::vec4 sum(0.0f);
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    const glm::vec4 c = big.color(x * 8 + i, y * 8 + j);
                    // Colours are weighted by opacity, so the colour stored in a transparent pixel
                    // doesn't count. Half opaque red and half transparent blue averages to (0.5,
                    // 0, 0, 0.5).
                    sum += glm::vec4(glm::vec3(c) * c.w, c.w);
                }
            const glm::vec4 mean = sum / 64.0f;
            const glm::vec4 s = small.color(x, y);
            const glm::vec4 premultiplied(glm::vec3(s) * s.w, s.w);
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(mean[k] - premultiplied[k]));
        }
    EXPECT_LT(worst, 0.2f);
    for (const ImageData* image : {&big, &small}) {
        EXPECT_LT(image->color(0, 0).w, 0.05f);
        EXPECT_LT(image->color(image->width - 1, 0).w, 0.05f);
        // An eighth of the height off the centre: (256, 192) in the big picture, (32, 24) in the
        // small one.
        EXPECT_GT(image->color(image->width / 2, image->height / 2 - image->height / 8).w, 0.99f);
    }
}

TEST(AppIcon, OddSizesAreClampedNotFatal) {
    EXPECT_EQ(AppIcon::render(0).width, 1);
    EXPECT_EQ(AppIcon::render(-5).height, 1);
    EXPECT_EQ(AppIcon::render(100000).width, 4096);
}

TEST(AppIcon, SvgIsAStandaloneDocument) {
    const std::string svg = AppIcon::svg();
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("viewBox=\"0 0 512 512\""), std::string::npos);
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_GT(count("<circle"), 0u);
    EXPECT_EQ(count("url(#"), count("<radialGradient"));
    // A coordinate that is not a number would be printed as "nan".
    EXPECT_EQ(svg.find("nan"), std::string::npos);
}

}  // namespace
}  // namespace orbiclast
