#include "engine/render/font.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/asset_paths.h"
#include "engine/core/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {
// The letters the game's texts use: ASCII, Latin-1, general punctuation and Cyrillic.
struct Range {
    uint32_t first, count;
};
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x400, 256}, {0x2010, 24}, {0x20AC, 1}};
constexpr uint32_t kFallback = '?';
}  // namespace

struct Font::Baked {
    std::vector<uint8_t> ttf;
    std::vector<stbtt_packedchar> chars;
    std::unordered_map<uint32_t, uint32_t> indexOf;  // codepoint -> chars index
    int width = 0, height = 0;
    float pixelHeight = 0;
    float ascent = 0, descent = 0, lineGap = 0;  // pixels
    float capHeight = 0;                         // pixels
};

namespace {
// Rows kept free below the packed letters for a block of full coverage.
constexpr int kSolidRows = 4;
}  // namespace

Font::Font() = default;
Font::~Font() = default;

bool Font::load(const AssetPaths& paths) {
    const std::string rel = "fonts/DejaVuSans.ttf";
    auto file = paths.resolve(rel);
    std::vector<uint8_t> bytes;
    if (!file || !readFileBytes(*file, bytes)) {
        logError("the font " + rel + " is missing from the asset folders; texts will not show");
        return false;
    }
    return loadFrom(std::move(bytes), file->string());
}

bool Font::loadFrom(std::vector<uint8_t> ttf, const std::string& sourceName, float pixelHeight) {
    baked_.reset();
    image_ = {};
    auto b = std::make_unique<Baked>();
    b->ttf = std::move(ttf);
    stbtt_fontinfo info;
    if (b->ttf.empty() || stbtt_GetNumberOfFonts(b->ttf.data()) < 1 ||
        !stbtt_InitFont(&info, b->ttf.data(), stbtt_GetFontOffsetForIndex(b->ttf.data(), 0))) {
        logError("the font " + sourceName + " is not a readable TrueType font; texts will not show");
        return false;
    }
    size_t total = 0;
    for (const Range& r : kRanges) total += r.count;
    b->chars.resize(total);
    std::vector<stbtt_pack_range> ranges;
    size_t at = 0;
    for (const Range& r : kRanges) {
        stbtt_pack_range pr{};
        pr.font_size = pixelHeight;
        pr.first_unicode_codepoint_in_range = int(r.first);
        pr.num_chars = int(r.count);
        pr.chardata_for_range = b->chars.data() + at;
        for (uint32_t i = 0; i < r.count; ++i) b->indexOf[r.first + i] = uint32_t(at + i);
        at += r.count;
        ranges.push_back(pr);
    }
    std::vector<uint8_t> coverage;
    bool packed = false;
    for (int size = 512; size <= 4096 && !packed; size *= 2) {
        coverage.assign(size_t(size) * size, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, coverage.data(), size, size - kSolidRows, size, 1, nullptr)) break;
        packed = stbtt_PackFontRanges(&pc, b->ttf.data(), 0, ranges.data(), int(ranges.size())) != 0;
        stbtt_PackEnd(&pc);
        b->width = b->height = size;
    }
    if (!packed) {
        logError("cannot bake the font " + sourceName + "; texts will not show");
        return false;
    }
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    b->ascent = float(asc) * scale;
    b->descent = float(desc) * scale;
    b->lineGap = float(gap) * scale;
    b->pixelHeight = pixelHeight;
    int cx0, cy0, cx1, cy1;
    b->capHeight = stbtt_GetCodepointBox(&info, 'H', &cx0, &cy0, &cx1, &cy1) ? float(cy1) * scale : b->ascent * 0.75f;
    for (int y = b->height - kSolidRows; y < b->height; ++y)
        for (int x = 0; x < kSolidRows; ++x) coverage[size_t(y) * size_t(b->width) + size_t(x)] = 255;

    image_.width = b->width;
    image_.height = b->height;
    image_.rgba.resize(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        // Premultiplied white: every channel is the coverage.
        uint8_t c = coverage[i];
        image_.rgba[i * 4 + 0] = image_.rgba[i * 4 + 1] = image_.rgba[i * 4 + 2] = image_.rgba[i * 4 + 3] = c;
    }
    baked_ = std::move(b);
    return true;
}

bool Font::hasGlyph(uint32_t cp) const {
    return baked_ && baked_->indexOf.count(cp) != 0;
}

std::vector<uint32_t> Font::decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = uint8_t(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto cc = uint8_t(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

namespace {
float advance(const Font::Baked& b, uint32_t cp) {
    auto it = b.indexOf.find(cp);
    if (it == b.indexOf.end()) it = b.indexOf.find(kFallback);
    return b.chars[it->second].xadvance;
}

float lineWidth(const Font::Baked& b, const std::vector<uint32_t>& cps, size_t from, size_t to) {
    float w = 0;
    for (size_t i = from; i < to; ++i) w += advance(b, cps[i]);
    return w;
}

// Splits [from, to) into lines no wider than maxWidth pixels at spaces (0: no limit); the spaces
// where a line breaks belong to no line.
void wrapLine(const Font::Baked& b, const std::vector<uint32_t>& cps, size_t from, size_t to, float maxWidth,
              std::vector<std::pair<size_t, size_t>>& lines) {
    if (maxWidth <= 0.f) {
        lines.emplace_back(from, to);
        return;
    }
    size_t start = from;
    while (true) {
        float w = 0;
        size_t lastSpace = SIZE_MAX, i = start;
        for (; i < to; ++i) {
            if (cps[i] == ' ') lastSpace = i;
            w += advance(b, cps[i]);
            if (w > maxWidth && lastSpace != SIZE_MAX && lastSpace > start) break;
        }
        if (i >= to) {
            lines.emplace_back(start, to);
            return;
        }
        lines.emplace_back(start, lastSpace);
        start = lastSpace + 1;
        while (start < to && cps[start] == ' ') ++start;
    }
}
}  // namespace

Font::Box Font::layout(std::string_view utf8, int align, std::vector<GlyphQuad>& out, float wrapWidth) const {
    Box box;
    if (!baked_) return box;
    const Baked& b = *baked_;
    std::vector<uint32_t> cps = decodeUtf8(utf8);
    // Line starts and ends.
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    for (size_t i = 0; i <= cps.size(); ++i)
        if (i == cps.size() || cps[i] == '\n') {
            wrapLine(b, cps, start, i, wrapWidth * b.pixelHeight, lines);
            start = i + 1;
        }
    const float inv = 1.f / b.pixelHeight;
    const float lineStep = (b.ascent - b.descent + b.lineGap) * inv;
    const float lineHeight = (b.ascent - b.descent) * inv;
    const float blockHeight = lineHeight + lineStep * float(lines.size() - 1);
    // The top of the block is at +blockHeight/2; the first baseline one ascent below it.
    float baseline = blockHeight * 0.5f - b.ascent * inv;
    box.y0 = -blockHeight * 0.5f;
    box.y1 = blockHeight * 0.5f;
    box.lines = int(lines.size());
    box.x0 = 1e30f;
    box.x1 = -1e30f;
    for (auto [from, to] : lines) {
        float w = lineWidth(b, cps, from, to) * inv;
        float x = align == 1 ? -w * 0.5f : (align == 2 ? -w : 0.f);
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x + w);
        float px = 0, py = 0;
        for (size_t i = from; i < to; ++i) {
            auto it = b.indexOf.find(cps[i]);
            if (it == b.indexOf.end()) it = b.indexOf.find(kFallback);
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(b.chars.data(), b.width, b.height, int(it->second), &px, &py, &q, 0);
            if (q.x1 > q.x0 && q.y1 > q.y0)
                out.push_back({x + q.x0 * inv, baseline - q.y1 * inv, x + q.x1 * inv, baseline - q.y0 * inv, q.s0, q.t0,
                               q.s1, q.t1});
        }
        baseline -= lineStep;
    }
    return box;
}

float Font::capHeight() const {
    return baked_ ? baked_->capHeight / baked_->pixelHeight : 0.f;
}

Vec2 Font::solidTexel() const {
    if (!baked_) return {0, 0};
    return {float(kSolidRows) * 0.5f / float(baked_->width),
            (float(baked_->height) - float(kSolidRows) * 0.5f) / float(baked_->height)};
}

float Font::width(std::string_view utf8) const {
    if (!baked_) return 0;
    std::vector<uint32_t> cps = decodeUtf8(utf8);
    float best = 0;
    size_t start = 0;
    for (size_t i = 0; i <= cps.size(); ++i)
        if (i == cps.size() || cps[i] == '\n') {
            best = std::max(best, lineWidth(*baked_, cps, start, i));
            start = i + 1;
        }
    return best / baked_->pixelHeight;
}

}  // namespace engine
