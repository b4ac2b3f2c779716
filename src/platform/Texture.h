#pragma once

#include <cstdint>
#include <glm/gtc/type_precision.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace orbiclast {

enum class TextureWrapMode { Repeat, Clamp, Mirror };
// Trilinear and BilinearMips build mipmaps. BilinearMips filters within the nearest level only:
// half the texel reads of trilinear (a software rasterizer's biggest cost per pixel), at the
// price of a step in sharpness where the level changes, hard to see on smooth pictures.
enum class FilterMode { Point, Bilinear, Trilinear, BilinearMips };

// What a material samples. The renderer keeps the GPU copy and refreshes it when `version()`
// changes; textures hold no GPU handles themselves, so they can be made and edited in headless
// runs and on worker threads (one writer at a time; hand over before the renderer sees it).
class Texture {
public:
    virtual ~Texture() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    TextureWrapMode wrapModeU = TextureWrapMode::Repeat;
    TextureWrapMode wrapModeV = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;
    void setWrapMode(TextureWrapMode mode) { wrapModeU = wrapModeV = mode; }

    uint64_t version() const { return version_; }

protected:
    Texture(int width, int height);
    void bump() { ++version_; }
    int width_;
    int height_;

private:
    std::string name_;
    uint64_t version_ = 1;
};

// RGBA8 pixels kept on the CPU, row 0 at the bottom (texture coordinate v = 0), uploaded by
// the renderer after `apply()`.
class Texture2D : public Texture {
public:
    Texture2D(int width, int height, glm::u8vec4 fill = {0, 0, 0, 0});

    // Pixel (x, y) with x right and y up; out-of-range reads clamp, writes are ignored.
    glm::u8vec4 getPixel32(int x, int y) const;
    void setPixel32(int x, int y, glm::u8vec4 color);
    glm::vec4 getPixel(int x, int y) const;  // 0..1 per channel
    void setPixel(int x, int y, const glm::vec4& color);
    // Bilinear sample at texture coordinates with the texture's wrap modes.
    glm::vec4 getPixelBilinear(float u, float v) const;

    // width * height * 4 bytes, bottom row first.
    const std::vector<uint8_t>& rawData() const { return pixels_; }
    std::vector<uint8_t>& editRawData() { return pixels_; }
    // Replaces all pixels; false (nothing changed) when the size does not match.
    bool setRawData(std::vector<uint8_t> rgba);
    void resize(int width, int height, glm::u8vec4 fill = {0, 0, 0, 0});
    // Marks the pixels changed so the renderer uploads them again.
    void apply() { bump(); }

    // The GPU copy keeps the alpha channel only, as the one channel of a red texture: a quarter
    // of the memory and of every read, for maps whose colour nothing samples. Shaders read it
    // as `.r`. Set before the first draw (a change uploads the texture anew).
    bool gpuAlphaOnly = false;

    // PNG bytes (top row first, as image files are); empty on failure.
    std::vector<uint8_t> encodeToPng() const;
    // A texture from PNG bytes (grey, grey and alpha, RGB or RGBA; no palette; every chunk
    // whole up to IEND); null for anything else and for what cannot be decoded.
    static std::shared_ptr<Texture2D> decodeImage(const std::vector<uint8_t>& bytes);
    static std::shared_ptr<Texture2D> loadFile(const std::string& path);

    // Shared 1x1 textures used when a material lacks a texture it samples.
    static std::shared_ptr<Texture2D> whiteTexture();
    static std::shared_ptr<Texture2D> blackTexture();  // transparent black
    // A soft round dot, the default look of particles.
    static std::shared_ptr<Texture2D> softDotTexture();

private:
    std::vector<uint8_t> pixels_;
};

// A colour (and optional depth) target a camera draws into, which materials can then sample.
// The pixels live on the GPU only; `version()` changes when the size changes.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, bool depthBuffer = true);
    bool hasDepth() const { return depth_; }
    void resize(int width, int height);
    // Counts frames drawn into it (the renderer bumps it), so code can tell fresh content.
    uint64_t frameCount() const { return frames_; }
    void markDrawn() { ++frames_; }

private:
    bool depth_;
    uint64_t frames_ = 0;
};

// The next smaller mipmap level of RGBA8 pixels (rows in either order) in the size GL gives it,
// each side halved and rounded down but at least 1. Every texel is the average of the area of
// the larger level it covers: the plain 2x2 average where both sides are even. Returns the new
// size; `out` is resized to it.
glm::ivec2 halveRgba8(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out);

using TextureRef = std::shared_ptr<Texture>;
using Texture2DRef = std::shared_ptr<Texture2D>;
using RenderTextureRef = std::shared_ptr<RenderTexture>;

}  // namespace orbiclast
