// The stb functions the engine and game call. The desktop links Debian's build of them; the
// page compiles them from the same headers.
#include <zlib.h>

#include <cstdlib>

// PNG files are deflated by zlib: stb's own deflate took 150 ms of one frame for a phone's
// screenshot.
static unsigned char* deflateForPng(unsigned char* data, int length, int* outLength, int) {
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out) return nullptr;
    if (compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}
#define STBIW_ZLIB_COMPRESS deflateForPng
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_PERLIN_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_perlin.h>
#include <stb_truetype.h>
