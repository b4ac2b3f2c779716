#include "platform/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Files.h"

namespace orbiclast {
namespace {

int wrap(int i, int n, TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Repeat:
            i %= n;
            return i < 0 ? i + n : i;
        case TextureWrapMode::Mirror: {
            const int period = 2 * n;
            int m = i % period;
            if (m < 0) m += period;
            return m < n ? m : period - 1 - m;
        }
        case TextureWrapMode::Clamp:
            break;
    }
    return std::clamp(i, 0, n - 1);
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The texels of the larger level that one texel of the smaller covers along one side, and
// their weights in 256ths by how much of each it covers.
struct Span {
    int first = 0, count = 0;
    int weight[4] = {};
};

std::vector<Span> halvingSpans(int from, int to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        // In 1/to of a texel: the texel covers [begin, end), at most four of the larger's.
        const int64_t begin = static_cast<int64_t>(i) * from, end = begin + from;
        Span& span = spans[static_cast<size_t>(i)];
        span.first = static_cast<int>(begin / to);
        span.count = static_cast<int>((end - 1) / to) - span.first + 1;
        int given = 0;
        for (int k = 0; k < span.count; ++k) {
            const int64_t texel = span.first + k;
            const int64_t covered = std::min(end, (texel + 1) * to) - std::max(begin, texel * to);
            span.weight[k] = k + 1 < span.count
                                 ? static_cast<int>((covered * 256 + from / 2) / from)
                                 : 256 - given;
            given += span.weight[k];
        }
    }
    return spans;
}

}  // namespace

glm::ivec2 halveRgba8(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const auto stride = static_cast<size_t>(width) * 4;
    if (width % 2 == 0 && height % 2 == 0) {
        // The common case, kept to plain byte loops the compiler vectorizes.
        const auto rowBytes = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y) {
            const uint8_t* a = pixels + static_cast<size_t>(2 * y) * stride;
            const uint8_t* b = a + stride;
            uint8_t* to = out.data() + static_cast<size_t>(y) * rowBytes;
            for (size_t x = 0; x < rowBytes; x += 4) {
                for (size_t c = 0; c < 4; ++c) {
                    const size_t i = 2 * x + c;
                    to[x + c] = static_cast<uint8_t>((a[i] + a[i + 4] + b[i] + b[i + 4] + 2) >> 2);
                }
            }
        }
        return {w, h};
    }
    const std::vector<Span> columns = halvingSpans(width, w);
    const std::vector<Span> rows = halvingSpans(height, h);
    uint8_t* to = out.data();
    for (const Span& row : rows) {
        for (const Span& column : columns) {
            int sum[4] = {};
            for (int j = 0; j < row.count; ++j) {
                const uint8_t* line = pixels + static_cast<size_t>(row.first + j) * stride;
                for (int i = 0; i < column.count; ++i) {
                    const uint8_t* texel = line + static_cast<size_t>(column.first + i) * 4;
                    const int weight = row.weight[j] * column.weight[i];
                    for (int c = 0; c < 4; ++c) sum[c] += texel[c] * weight;
                }
            }
            for (int c = 0; c < 4; ++c) *to++ = static_cast<uint8_t>((sum[c] + 32768) >> 16);
        }
    }
    return {w, h};
}

Texture::Texture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {}

Texture2D::Texture2D(int width, int height, glm::u8vec4 fill) : Texture(width, height) {
    resize(width_, height_, fill);
}

void Texture2D::resize(int width, int height, glm::u8vec4 fill) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.x;
        pixels_[i + 1] = fill.y;
        pixels_[i + 2] = fill.z;
        pixels_[i + 3] = fill.w;
    }
    bump();
}

glm::u8vec4 Texture2D::getPixel32(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Texture2D::setPixel32(int x, int y, glm::u8vec4 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    pixels_[i] = color.x;
    pixels_[i + 1] = color.y;
    pixels_[i + 2] = color.z;
    pixels_[i + 3] = color.w;
}

glm::vec4 Texture2D::getPixel(int x, int y) const {
    return glm::vec4(getPixel32(x, y)) / 255.0f;
}

void Texture2D::setPixel(int x, int y, const glm::vec4& color) {
    const glm::vec4 c = glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f;
    setPixel32(x, y, glm::u8vec4(c));
}

glm::vec4 Texture2D::getPixelBilinear(float u, float v) const {
    const float fx = u * static_cast<float>(width_) - 0.5f;
    const float fy = v * static_cast<float>(height_) - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    auto at = [&](int x, int y) {
        return getPixel(wrap(x, width_, wrapModeU), wrap(y, height_, wrapModeV));
    };
    const glm::vec4 bottom = glm::mix(at(x0, y0), at(x0 + 1, y0), tx);
    const glm::vec4 top = glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return glm::mix(bottom, top, ty);
}

bool Texture2D::setRawData(std::vector<uint8_t> rgba) {
    if (rgba.size() != pixels_.size()) return false;
    pixels_ = std::move(rgba);
    bump();
    return true;
}

std::vector<uint8_t> Texture2D::encodeToPng() const {
    // Image files start with the top row; ours starts at the bottom.
    const int stride = width_ * 4;
    std::vector<uint8_t> flipped(pixels_.size());
    for (int y = 0; y < height_; ++y) {
        std::copy_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * stride, stride,
                    flipped.begin() + static_cast<ptrdiff_t>(height_ - 1 - y) * stride);
    }
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(appendBytes, &png, width_, height_, 4, flipped.data(), stride)) {
        png.clear();
    }
    return png;
}

namespace {

// PNG without a palette, every chunk whole: every picture the game reads back is one it wrote
// (RGBA), and stb_image fills what a file leaves out from memory it never set (the palette
// entries a picture uses but does not give; a PNM file cut short) and sizes its buffer from a
// chunk's declared length before reading it (a 91-byte file asked for 2 GB).
uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// stb_image's inflate also takes the length and distance codes deflate does not have (286-287,
// 30-31) and copies bytes it never wrote; zlib refuses them. The stream is inflated into a
// scratch buffer, output discarded, up to what the picture's rows can hold.
bool validDeflate(const std::vector<uint8_t>& compressed, uint64_t maxOutput) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    std::array<Bytef, 16384> scratch;
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = scratch.data();
        z.avail_out = static_cast<uInt>(scratch.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (z.total_out > maxOutput) status = Z_DATA_ERROR;
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // the stream stops short
    }
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

bool decodablePng(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    constexpr size_t kColourType = 25;  // in the header chunk, which comes first
    constexpr uint8_t kPalette = 3;
    if (bytes.size() <= kColourType ||
        !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()) ||
        bytes[kColourType] == kPalette)
        return false;
    // Rows of at most 8 bytes a pixel (16-bit RGBA) and a filter byte each; interlacing adds
    // at most one more filter byte a row in each of its seven passes.
    const uint64_t width = bigEndian32(&bytes[16]);
    const uint64_t height = bigEndian32(&bytes[20]);
    const uint64_t maxOutput = (width * 8 + 7) * height + 7 * height;
    std::vector<uint8_t> compressed;
    size_t at = sizeof kSignature;
    while (at + 8 <= bytes.size()) {
        const uint32_t length = bigEndian32(&bytes[at]);
        if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) return false;
        const auto type = bytes.begin() + static_cast<ptrdiff_t>(at) + 4;
        if (std::equal(type, type + 4, "IEND")) return validDeflate(compressed, maxOutput);
        if (std::equal(type, type + 4, "IDAT"))
            compressed.insert(compressed.end(), type + 4, type + 4 + length);
        at += 12 + size_t{length};
    }
    return false;
}

}  // namespace

std::shared_ptr<Texture2D> Texture2D::decodeImage(const std::vector<uint8_t>& bytes) {
    if (!decodablePng(bytes)) return nullptr;
    int w = 0, h = 0, channels = 0;
    stbi_uc* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) return nullptr;
    auto tex = std::make_shared<Texture2D>(w, h);
    auto& px = tex->editRawData();
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        std::copy_n(data + static_cast<size_t>(h - 1 - y) * stride, stride,
                    px.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * stride));
    }
    stbi_image_free(data);
    tex->apply();
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::loadFile(const std::string& path) {
    FileRead read = Files::read(path);
    if (!read.ok) return nullptr;
    const std::vector<uint8_t> bytes(read.content.begin(), read.content.end());
    auto tex = decodeImage(bytes);
    if (tex) tex->setName(path);
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::whiteTexture() {
    static const auto tex = [] {
        auto t = std::make_shared<Texture2D>(1, 1, glm::u8vec4(255));
        t->setName("white");
        // Reads white in any sampler state. Clamped and bilinear like the glyph atlases it is
        // drawn among: a driver that compiles a shader for each sampler state it meets
        // (llvmpipe, at the first draw) then compiles the UI's once for both.
        t->setWrapMode(TextureWrapMode::Clamp);
        return t;
    }();
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::blackTexture() {
    static const auto tex = [] {
        auto t = std::make_shared<Texture2D>(1, 1, glm::u8vec4(0));
        t->setName("black");
        return t;
    }();
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::softDotTexture() {
    static const auto tex = [] {
        constexpr int kSize = 64;
        auto t = std::make_shared<Texture2D>(kSize, kSize);
        t->setName("soft dot");
        t->setWrapMode(TextureWrapMode::Clamp);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                t->setPixel(x, y, {1.0f, 1.0f, 1.0f, a * a * (3.0f - 2.0f * a)});
            }
        }
        t->apply();
        return t;
    }();
    return tex;
}

RenderTexture::RenderTexture(int width, int height, bool depthBuffer)
    : Texture(width, height), depth_(depthBuffer) {
    wrapModeU = wrapModeV = TextureWrapMode::Clamp;
}

void RenderTexture::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    bump();
}

}  // namespace orbiclast
