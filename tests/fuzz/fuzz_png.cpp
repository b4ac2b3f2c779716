// Pictures are read back from the cache folder (the share dialog's thumbnail of the shot it
// was handed, generated images): any bytes must decode to a picture or to nothing, the file
// reader and the texture decoder must agree pixel for pixel, and a decoded picture must write
// and read back unchanged.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "assets/ImageFile.h"
#include "platform/Texture.h"

namespace fuzz = orbiclast::fuzz;
using orbiclast::ImageFile;
using orbiclast::Texture2D;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto folder = fuzz::freshFolder("png");
    const auto path = (folder / "picture.png").string();
    fuzz::writeBytes(path, bytes);

    const auto image = ImageFile::readPng(path);
    const auto texture = Texture2D::decodeImage(std::vector<uint8_t>(data, data + size));
    FUZZ_CHECK(image.has_value() == (texture != nullptr));
    if (!image) return 0;
    FUZZ_CHECK(image->width > 0 && image->height > 0);
    FUZZ_CHECK(image->byteSize() ==
               static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4);
    FUZZ_CHECK(texture->width() == image->width && texture->height() == image->height);
    FUZZ_CHECK(texture->rawData() == image->pixels);

    const auto again = folder / "again.png";
    FUZZ_CHECK(ImageFile::writePng(*image, again.string()));
    const auto back = ImageFile::readPng(again.string());
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(back->width == image->width && back->height == image->height);
    FUZZ_CHECK(back->pixels == image->pixels);
    return 0;
}
