/*
 * Writes images as PNG files and reads them back. The PNG is first encoded completely in memory
 * and only then passed to the atomic file write, so a failed encoding never touches the target
 * file. Rows are turned over here on writing only; reading takes them in the order the decoder
 * returns.
 */
#include "assets/ImageFile.h"

#include <stb/stb_image_write.h>

#include <cstring>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Texture.h"

namespace orbiclast {

// Row y is copied whole to row height - 1 - y, so with four rows, row 0 lands in row 3. Flipping
// twice restores the image.
ImageData ImageFile::flipRows(const ImageData& image) {
    ImageData out(image.width, image.height);
    const size_t stride = static_cast<size_t>(image.width) * ImageData::kChannels;
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.pixels.data() + static_cast<size_t>(image.height - 1 - y) * stride,
                    image.pixels.data() + static_cast<size_t>(y) * stride, stride);
    return out;
}

bool ImageFile::writePng(const ImageData& image, const std::string& path) {
    if (image.empty()) return false;
    const ImageData top = flipRows(image);
    std::string png;
    // The encoder hands its output to this callback, which appends, so it may come in several
    // pieces. It captures nothing because a plain C function pointer is required; the string
    // travels through `context`.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
    };
    std::string error;
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, ImageData::kChannels,
                                top.pixels.data(), image.width * ImageData::kChannels)) {
        error = "cannot encode it";
    } else if (Files::writeAtomically(path, png, &error)) {
        return true;
    }
    Log::warning("could not write " + path + " (" + error + ")");
    return false;
}

std::optional<ImageData> ImageFile::readPng(const std::string& path) {
    const FileRead read = Files::read(path);
    if (!read.ok) return std::nullopt;
    // One decoder for every picture read back, the share dialog's thumbnail included.
    const auto texture =
        Texture2D::decodeImage(std::vector<uint8_t>(read.content.begin(), read.content.end()));
    if (!texture) return std::nullopt;
    ImageData image;
    image.width = texture->width();
    image.height = texture->height();
    image.pixels = texture->rawData();
    return image;
}

}  // namespace orbiclast
