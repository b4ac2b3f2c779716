#include "platform/ScreenCapture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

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
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::path temp = target.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        if (!out) {
            Log::error("Could not write " + temp.string() + ": check that the folder is writable");
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        Log::error("Could not move the capture to " + path + ": " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace orbiclast
