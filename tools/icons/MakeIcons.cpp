// orbiclast_make_icons OUT_DIR
// Writes the desktop icons into OUT_DIR as a hicolor theme tree: <n>x<n>/apps/<id>.png for the
// usual sizes and scalable/apps/<id>.svg. Run by the build; the files are installed from there.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/AppIcon.h"
#include "assets/ImageFile.h"

using namespace orbiclast;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string id = AppIcon::kAppId;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path path = out / dim / "apps" / (id + ".png");
        if (!ImageFile::writePng(AppIcon::render(size), path.string())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::filesystem::path svg = out / "scalable" / "apps" / (id + ".svg");
    std::error_code ec;
    std::filesystem::create_directories(svg.parent_path(), ec);
    std::ofstream file(svg, std::ios::binary | std::ios::trunc);
    file << AppIcon::svg();
    if (!file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", svg.c_str());
        return 1;
    }
    return 0;
}
