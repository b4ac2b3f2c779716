#pragma once

#include <optional>
#include <string>

#include "platform/ImageData.h"

namespace orbiclast {

// PNG files for generated images (stb_image_write; read back through Texture2D::decodeImage).
// Files are written top row first, as viewers expect; ImageData keeps the bottom row first, so
// both directions flip.
class ImageFile {
public:
    // Creates the folder if needed; false (and one warning in the log) when it cannot write.
    static bool writePng(const ImageData& image, const std::string& path);
    // nullopt when the file is missing or not a decodable image with at least one pixel.
    static std::optional<ImageData> readPng(const std::string& path);
    static ImageData flipRows(const ImageData& image);
};

}  // namespace orbiclast
