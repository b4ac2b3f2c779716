#include "platform/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <set>

#include "platform/Files.h"
#include "platform/Log.h"

namespace orbiclast {

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

namespace {

constexpr uint32_t kFirstCodepoint = 32;
constexpr uint32_t kLastCodepoint = 0x17F;
constexpr uint32_t kReplacement = '?';
// Past Latin: the minus sign, the ellipsis and the small triangles that mark a fold.
constexpr int kExtraCodepoints[] = {0x2212, 0x2026, 0x25B8, 0x25BE};
constexpr int kExtraCount = static_cast<int>(std::size(kExtraCodepoints));

std::string& defaultPathOverride() {
    static std::string p;
    return p;
}

void logOnce(const std::string& message) {
    static std::set<std::string> said;
    if (said.insert(message).second) Log::warning(message);
}

}  // namespace

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::load(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    FileRead read = Files::read(path);
    if (!read.ok) {
        logOnce("Font " + path +
                " cannot be read; install fonts-dejavu-core or set ORBICLAST_FONT");
        return nullptr;
    }
    impl->data.assign(read.content.begin(), read.content.end());
    // stb_truetype trusts its input: reject what cannot be a font before it looks inside.
    const bool plausible = impl->data.size() >= 12;
    const int offset = plausible ? stbtt_GetFontOffsetForIndex(impl->data.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        logOnce("File " + path + " is not a TrueType font");
        return nullptr;
    }
    return std::make_shared<Font>(std::move(impl));
}

void Font::setDefaultPath(std::string path) {
    defaultPathOverride() = std::move(path);
}

std::shared_ptr<Font> Font::defaultFont() {
    static std::shared_ptr<Font> font;
    static std::string loadedPath;
    std::string path = defaultPathOverride();
    if (path.empty()) {
        const char* env = std::getenv("ORBICLAST_FONT");
        path = (env && *env) ? env : kSystemDefaultPath;
    }
    if (path != loadedPath) {
        loadedPath = path;
        font = load(path);
    }
    return font;
}

const Font::Glyph* Font::Atlas::find(uint32_t codepoint) const {
    if (auto it = glyphs.find(codepoint); it != glyphs.end()) return &it->second;
    if (auto it = glyphs.find(kReplacement); it != glyphs.end()) return &it->second;
    return nullptr;
}

const Font::Atlas& Font::atlas(float pixelSize) {
    const int px = std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 200);
    if (auto it = atlases_.find(px); it != atlases_.end()) {
        it->second.lastUse = ++useClock_;
        return it->second;
    }
    if (atlases_.size() >= kMaxAtlases) {
        auto oldest = std::min_element(
            atlases_.begin(), atlases_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        atlases_.erase(oldest);
    }

    Atlas a;
    a.pixelSize = px;
    const float scale = stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(px));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    a.ascent = static_cast<float>(ascent) * scale;
    a.descent = static_cast<float>(descent) * scale;
    a.lineGap = static_cast<float>(gap) * scale;

    const int count = static_cast<int>(kLastCodepoint - kFirstCodepoint + 1);
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(count + kExtraCount));
    stbtt_pack_range ranges[2]{};
    ranges[0].font_size = static_cast<float>(px);
    ranges[0].first_unicode_codepoint_in_range = static_cast<int>(kFirstCodepoint);
    ranges[0].num_chars = count;
    ranges[0].chardata_for_range = packed.data();
    ranges[1].font_size = static_cast<float>(px);
    ranges[1].array_of_unicode_codepoints = const_cast<int*>(kExtraCodepoints);
    ranges[1].num_chars = kExtraCount;
    ranges[1].chardata_for_range = packed.data() + count;
    std::vector<unsigned char> bitmap;
    int side = 256;
    // Grow the atlas until every glyph fits.
    for (;; side *= 2) {
        bitmap.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, bitmap.data(), side, side, 0, 1, nullptr)) break;
        const int ok = stbtt_PackFontRanges(&pc, impl_->data.data(), 0, ranges, 2);
        stbtt_PackEnd(&pc);
        if (ok || side >= 4096) break;
    }

    a.texture = std::make_shared<Texture2D>(side, side);
    a.texture->setName("glyphs " + std::to_string(px) + "px");
    a.texture->setWrapMode(TextureWrapMode::Clamp);
    auto& rgba = a.texture->editRawData();
    for (int y = 0; y < side; ++y) {
        // The bitmap's first row is its top; the texture's is its bottom.
        const size_t dst = static_cast<size_t>(side - 1 - y) * static_cast<size_t>(side);
        const size_t src = static_cast<size_t>(y) * static_cast<size_t>(side);
        for (int x = 0; x < side; ++x) {
            const size_t o = (dst + static_cast<size_t>(x)) * 4;
            rgba[o] = rgba[o + 1] = rgba[o + 2] = 255;
            rgba[o + 3] = bitmap[src + static_cast<size_t>(x)];
        }
    }
    a.texture->apply();

    const float inv = 1.0f / static_cast<float>(side);
    for (int i = 0; i < count + kExtraCount; ++i) {
        const stbtt_packedchar& c = packed[static_cast<size_t>(i)];
        Glyph g;
        g.min = {c.xoff, -c.yoff2};
        g.max = {c.xoff2, -c.yoff};
        g.uvMin = {static_cast<float>(c.x0) * inv, 1.0f - static_cast<float>(c.y1) * inv};
        g.uvMax = {static_cast<float>(c.x1) * inv, 1.0f - static_cast<float>(c.y0) * inv};
        g.advance = c.xadvance;
        const uint32_t cp = i < count ? kFirstCodepoint + static_cast<uint32_t>(i)
                                      : static_cast<uint32_t>(kExtraCodepoints[i - count]);
        a.glyphs[cp] = g;
    }
    a.lastUse = ++useClock_;
    return atlases_.emplace(px, std::move(a)).first->second;
}

std::vector<uint32_t> Font::decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t cp = c;
        if (c >= 0xF0) {
            extra = 3;
            cp = c & 0x07u;
        } else if (c >= 0xE0) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xC0) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0x80) {
            out.push_back(kReplacement);  // a stray continuation byte
            ++i;
            continue;
        }
        if (extra > 0 && i + static_cast<size_t>(extra) >= text.size()) {
            out.push_back(kReplacement);
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0u) != 0x80u) valid = false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        out.push_back(valid ? cp : kReplacement);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

float Font::measureWidth(std::string_view text, float pixelSize) {
    const Atlas& a = atlas(pixelSize);
    const float k = pixelSize / static_cast<float>(a.pixelSize);
    float w = 0.0f, best = 0.0f;
    for (uint32_t cp : decodeUtf8(text)) {
        if (cp == '\n') {
            best = std::max(best, w);
            w = 0.0f;
            continue;
        }
        if (const Glyph* g = a.find(cp)) w += g->advance * k;
    }
    return std::max(best, w);
}

Font::Layout Font::layout(std::string_view text, float pixelSize, const UiRect& box,
                          TextAnchor anchor, bool wrap, float lineSpacing) {
    Layout out;
    const Atlas& a = atlas(pixelSize);
    out.texture = a.texture;
    const float k = pixelSize / static_cast<float>(a.pixelSize);
    out.lineHeight = (a.ascent - a.descent + a.lineGap) * k * lineSpacing;

    // Break into lines of codepoints.
    std::vector<std::vector<uint32_t>> lines(1);
    std::vector<float> widths(1, 0.0f);
    const std::vector<uint32_t> cps = decodeUtf8(text);
    auto advanceOf = [&](uint32_t cp) {
        const Glyph* g = a.find(cp);
        return g ? g->advance * k : 0.0f;
    };
    size_t i = 0;
    while (i < cps.size()) {
        if (cps[i] == '\n') {
            lines.emplace_back();
            widths.push_back(0.0f);
            ++i;
            continue;
        }
        // A word with its trailing spaces moves as one.
        size_t j = i;
        float wordWidth = 0.0f;
        while (j < cps.size() && cps[j] != ' ' && cps[j] != '\n') wordWidth += advanceOf(cps[j++]);
        float spaceWidth = 0.0f;
        size_t s = j;
        while (s < cps.size() && cps[s] == ' ') spaceWidth += advanceOf(cps[s++]);
        if (wrap && !lines.back().empty() && widths.back() + wordWidth > box.width() + 0.5f) {
            // Trailing spaces of the previous line do not count towards its width.
            while (!lines.back().empty() && lines.back().back() == ' ') {
                widths.back() -= advanceOf(' ');
                lines.back().pop_back();
            }
            lines.emplace_back();
            widths.push_back(0.0f);
        }
        lines.back().insert(lines.back().end(), cps.begin() + static_cast<ptrdiff_t>(i),
                            cps.begin() + static_cast<ptrdiff_t>(s));
        widths.back() += wordWidth + spaceWidth;
        i = s;
    }

    const int column = static_cast<int>(anchor) % 3;
    const int row = static_cast<int>(anchor) / 3;
    const float total = out.lineHeight * static_cast<float>(lines.size());
    float top = box.max.y;
    if (row == 1) top = box.center().y + total * 0.5f;
    if (row == 2) top = box.min.y + total;
    const float ascent = (a.ascent + a.lineGap * 0.5f) * k * lineSpacing;

    for (size_t l = 0; l < lines.size(); ++l) {
        float width = widths[l];
        for (auto it = lines[l].rbegin(); it != lines[l].rend() && *it == ' '; ++it)
            width -= advanceOf(' ');
        out.lineWidths.push_back(width);
        float pen = box.min.x;
        if (column == 1) pen = box.center().x - width * 0.5f;
        if (column == 2) pen = box.max.x - width;
        // Whole pixels keep glyphs crisp.
        pen = std::round(pen);
        const float baseline = std::round(top - ascent - out.lineHeight * static_cast<float>(l));
        for (uint32_t cp : lines[l]) {
            const Glyph* g = a.find(cp);
            if (!g) continue;
            if (g->max.x > g->min.x && g->max.y > g->min.y) {
                Quad q;
                q.rect = UiRect{{pen + g->min.x * k, baseline + g->min.y * k},
                                {pen + g->max.x * k, baseline + g->max.y * k}};
                q.uv = UiRect{g->uvMin, g->uvMax};
                out.quads.push_back(q);
            }
            pen += g->advance * k;
        }
    }
    return out;
}

}  // namespace orbiclast
