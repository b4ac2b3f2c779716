#pragma once

#include <cmath>
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/ImageData.h"

namespace orbiclast {

// Fraction of one job done, in [0, 1]. Called on the thread that runs the job.
using ProgressFn = std::function<void(float)>;

// One pixel of an equirectangular image: u = (longitude + 180) / 360 and
// v = (latitude + 90) / 180 at the pixel centre, with `dir` the matching point on the unit
// sphere in the geographic frame (x towards longitude 0, z towards longitude 90 east, y north).
struct SpherePixel {
    int x = 0;
    int y = 0;
    float longitude = 0.0f;  // degrees
    float latitude = 0.0f;   // degrees
    glm::vec3 dir{0.0f};
};

class SphereRaster {
public:
    static constexpr float kDegToRad = 3.14159265f / 180.0f;

    static glm::vec3 direction(float longitudeDeg, float latitudeDeg) {
        const float lon = longitudeDeg * kDegToRad;
        const float lat = latitudeDeg * kDegToRad;
        return glm::vec3(std::cos(lat) * std::cos(lon), std::sin(lat),
                         std::cos(lat) * std::sin(lon));
    }
    static float longitudeOfColumn(int x, int width) {
        return (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 360.0f - 180.0f;
    }
    static float latitudeOfRow(int y, int height) {
        return (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 180.0f - 90.0f;
    }

    // Calls shade(pixel) -> RGBA in [0, 1] for every pixel, row by row, reporting progress
    // every few rows. Sampling at pixel centres keeps columns 0 and width-1 neighbours across
    // the seam, as texture wrapping expects.
    template <class Shade>
    static void fill(ImageData& image, Shade&& shade, const ProgressFn& progress = {}) {
        const int w = image.width;
        const int h = image.height;
        std::vector<glm::vec3> columnDirs(static_cast<size_t>(w));
        std::vector<float> cosLon(static_cast<size_t>(w));
        std::vector<float> sinLon(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) {
            const float lon = longitudeOfColumn(x, w) * kDegToRad;
            cosLon[static_cast<size_t>(x)] = std::cos(lon);
            sinLon[static_cast<size_t>(x)] = std::sin(lon);
        }
        SpherePixel px;
        for (int y = 0; y < h; ++y) {
            px.y = y;
            px.latitude = latitudeOfRow(y, h);
            const float lat = px.latitude * kDegToRad;
            const float cl = std::cos(lat);
            const float sl = std::sin(lat);
            for (int x = 0; x < w; ++x) {
                px.x = x;
                px.longitude = longitudeOfColumn(x, w);
                px.dir = glm::vec3(cl * cosLon[static_cast<size_t>(x)], sl,
                                   cl * sinLon[static_cast<size_t>(x)]);
                image.setColor(x, y, shade(static_cast<const SpherePixel&>(px)));
            }
            if (progress && ((y & 15) == 15 || y == h - 1))
                progress(static_cast<float>(y + 1) / static_cast<float>(h));
        }
    }
};

}  // namespace orbiclast
