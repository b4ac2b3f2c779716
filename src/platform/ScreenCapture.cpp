#include "platform/ScreenCapture.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Screen.h"

namespace orbiclast {
namespace {
ScreenCapture::Reader& reader() {
    static ScreenCapture::Reader r;
    return r;
}
}  // namespace

void ScreenCapture::setReader(Reader r) {
    reader() = std::move(r);
}
bool ScreenCapture::hasReader() {
    return static_cast<bool>(reader());
}

std::shared_ptr<Texture2D> ScreenCapture::captureScreenshotAsTexture() {
    std::shared_ptr<Texture2D> shot;
    if (reader()) shot = reader()();
    if (!shot)
        shot = std::make_shared<Texture2D>(Screen::width(), Screen::height(),
                                           glm::u8vec4(0, 0, 0, 255));
    return shot;
}

bool ScreenCapture::captureScreenshot(const std::string& path) {
    return writePng(*captureScreenshotAsTexture(), path);
}

bool ScreenCapture::writePng(const Texture2D& texture, const std::string& path) {
    const std::vector<uint8_t> png = texture.encodeToPng();
    if (png.empty()) {
        Log::error("Could not encode the capture for " + path);
        return false;
    }
    std::string error;
    if (!Files::writeAtomically(
            path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
            &error)) {
        Log::error("Could not write the capture: " + error);
        return false;
    }
    return true;
}

}  // namespace orbiclast
