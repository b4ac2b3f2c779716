#include "content/ImageFile.h"

#include <stb/stb_image_write.h>

#include <cstring>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Texture.h"

namespace orbiclast {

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
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const ImageData top = flipRows(image);
    const int ok = stbi_write_png(path.c_str(), image.width, image.height, ImageData::kChannels,
                                  top.pixels.data(), image.width * ImageData::kChannels);
    if (!ok) Log::warning("could not write " + path + " (check the folder is writable)");
    return ok != 0;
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
