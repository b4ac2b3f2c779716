#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Texture.h"
#include "platform/ui/RectTransform.h"

namespace orbiclast {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A TrueType font rasterised into glyph atlases, one per pixel size, on first use (Latin-1 and
// Latin Extended-A, enough for country names). Atlases are white RGBA textures whose alpha is
// the glyph coverage; characters outside the range draw as '?'. Main thread only.
class Font {
public:
    // Null (logged once per path) when the file cannot be read or is no font.
    static std::shared_ptr<Font> load(const std::string& path);
    // DejaVu Sans from the system fonts, or the file named by ORBICLAST_FONT or
    // `setDefaultPath`. Null (logged once) when none can be loaded: text then draws nothing.
    static std::shared_ptr<Font> defaultFont();
    static void setDefaultPath(std::string path);
    static constexpr const char* kSystemDefaultPath =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    struct Glyph {
        glm::vec2 min{0.0f}, max{0.0f};  // quad around the pen on the baseline, y up, pixels
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};
        float advance = 0.0f;
    };
    struct Atlas {
        int pixelSize = 0;
        float ascent = 0.0f;   // above the baseline, pixels
        float descent = 0.0f;  // below the baseline (negative), pixels
        float lineGap = 0.0f;
        std::shared_ptr<Texture2D> texture;
        std::unordered_map<uint32_t, Glyph> glyphs;
        uint64_t lastUse = 0;
        const Glyph* find(uint32_t codepoint) const;
    };
    // The atlas for a size (rounded and clamped to 4..200 pixels). At most kMaxAtlases are
    // kept; the one unused longest goes first (a texture still held by a caller stays valid).
    const Atlas& atlas(float pixelSize);
    static constexpr size_t kMaxAtlases = 12;
    size_t atlasCount() const { return atlases_.size(); }

    struct Quad {
        UiRect rect;
        UiRect uv;
    };
    struct Layout {
        std::vector<Quad> quads;
        std::shared_ptr<Texture2D> texture;
        std::vector<float> lineWidths;
        float lineHeight = 0.0f;
    };
    // Places the glyphs of `text` (UTF-8, '\n' breaks lines) in `box` (pixels, y up). With
    // `wrap`, lines break at spaces to fit the box width (a word longer than the box stays
    // whole). Lines may run outside the box vertically.
    Layout layout(std::string_view text, float pixelSize, const UiRect& box, TextAnchor anchor,
                  bool wrap, float lineSpacing = 1.0f);
    float measureWidth(std::string_view text, float pixelSize);

    static std::vector<uint32_t> decodeUtf8(std::string_view text);

    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    ~Font();

private:
    std::unique_ptr<Impl> impl_;
    std::map<int, Atlas> atlases_;
    uint64_t useClock_ = 0;
};

}  // namespace orbiclast
