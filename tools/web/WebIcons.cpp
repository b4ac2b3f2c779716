// orbiclast_web_icons OUT_DIR SIZE...
// Writes the page's icons, OUT_DIR/icon-<size>.png, from the game's own icon painter. Built with
// the page's compiler and run under node while the page is built.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/AppIcon.h"
#include "assets/ImageFile.h"

using namespace orbiclast;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        const std::string path = out + "/icon-" + std::to_string(size) + ".png";
        if (!ImageFile::writePng(AppIcon::render(size), path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
