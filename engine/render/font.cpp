/*
 * Reads a font's index and letter image, then measures texts and turns them into textured quads.
 * parse() fills baked_, which the measuring and layout methods read; while it is empty they return
 * zeros or an empty result. Glyph measures stay in texture pixels inside, and are divided by
 * pixelHeight on the way out, so callers work in units of the font's height. layout() and width()
 * both decode UTF-8 and split at newlines, and share the same advances, so a measured line matches
 * a drawn one.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>

#include "engine/core/asset_paths.h"
#include "engine/core/log.h"
#include "engine/render/indexed_texture.h"

namespace engine {

namespace {
// parse() refuses an index without this letter, which lets advance() and layout() use the result
// of the fallback lookup unchecked.
constexpr uint32_t kFallback = '?';

// A letter's place in the texture and its box and advance from the pen (pixels).
struct Glyph {
    int x0, y0, x1, y1;
    // The offsets run from the pen to the quad's two corners with y growing downwards, so layout()
    // subtracts them from the baseline.
    float xoff, yoff, xadvance, xoff2, yoff2;
};
}  // namespace

struct Font::Baked {
    std::vector<Glyph> chars;
    std::unordered_map<uint32_t, uint32_t> indexOf;  // codepoint -> chars index
    int width = 0, height = 0;
    float pixelHeight = 0;
    // A line is ascent - descent high, so depth below the baseline counts as negative.
    float ascent = 0, descent = 0, lineGap = 0;  // pixels
    float capHeight = 0;                         // pixels
    int solid = 0;                               // side of the full-coverage block, bottom-left
};

Font::Font() = default;
Font::~Font() = default;

bool Font::load(const AssetPaths& paths) {
    auto t = readIndexedTexture(paths, "font", true, "the font", "texts will not show");
    return t && loadFrom(t->index, std::move(t->image), t->indexFile);
}

// Loads the measures alone, enough for width() and layout(). The caller gives the texture's size
// because no image is read, and any earlier image is dropped.
bool Font::loadIndex(const AssetPaths& paths, int width, int height) {
    auto t = readIndexedTexture(paths, "font", false, "the font", "texts will not show");
    if (!t) return false;
    image_ = {};
    return parse(t->index, width, height, t->indexFile);
}

// The image is kept only once the index has matched its size, so a failure leaves neither letters
// nor measures from an earlier font.
bool Font::loadFrom(const std::string& indexText, Image letters, const std::string& sourceName) {
    image_ = {};
    if (!parse(indexText, letters.width, letters.height, sourceName)) return false;
    premultiplyAlpha(letters);
    image_ = std::move(letters);
    return true;
}

// Fills a local Baked and hands it over at the very end, so a half-read index never becomes the
// font.
bool Font::parse(const std::string& indexText, int width, int height, const std::string& sourceName) {
    baked_.reset();
    auto b = std::make_unique<Baked>();
    std::istringstream in(indexText);
    std::string word;
    // pixelHeight must be positive because every measure is divided by it, and the solid block
    // must fit the texture's shorter side for solidTexel() to point inside it.
    if (!(in >> word >> b->width >> b->height >> b->pixelHeight >> b->ascent >> b->descent >> b->lineGap >>
          b->capHeight >> b->solid) ||
        word != "font" || b->width != width || b->height != height || !(b->pixelHeight > 0) || b->solid <= 0 ||
        b->solid > std::min(b->width, b->height)) {
        logError("the font index " + sourceName + " does not match its image; texts will not show");
        return false;
    }
    std::string line;
    std::getline(in, line);
    int lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream ls(line);
        uint32_t cp;
        Glyph g;
        // An empty box (x1 equal to x0) is accepted, as a letter such as a space needs only its
        // advance. x1 and y1 are exclusive and may equal the texture's size. A repeated code point
        // fails the whole font.
        if (!(ls >> cp >> g.x0 >> g.y0 >> g.x1 >> g.y1 >> g.xoff >> g.yoff >> g.xadvance >> g.xoff2 >> g.yoff2) ||
            g.x0 < 0 || g.y0 < 0 || g.x1 < g.x0 || g.y1 < g.y0 || g.x1 > b->width || g.y1 > b->height ||
            b->indexOf.count(cp) != 0) {
            logError(sourceName + " line " + std::to_string(lineNo) +
                     ": not a letter inside the font's texture; texts will not show");
            return false;
        }
        b->indexOf[cp] = uint32_t(b->chars.size());
        b->chars.push_back(g);
    }
    if (b->indexOf.count(kFallback) == 0) {
        logError("the font index " + sourceName + " has no '?' for the letters it lacks; texts will not show");
        return false;
    }
    baked_ = std::move(b);
    return true;
}

bool Font::hasGlyph(uint32_t cp) const {
    return baked_ && baked_->indexOf.count(cp) != 0;
}

// Code points come from the lead byte's low bits followed by six bits of each continuation byte:
// D0 96 gives 0x10, then 0x10 << 6 | 0x16 = 0x416. A malformed sequence gives U+FFFD instead of
// stopping the decoding.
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
        // The last continuation byte must lie inside the text, so a sequence cut off at the end is
        // rejected before it is read.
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
            // Skips only the lead byte, so that a good character after it survives: D0 41 gives
            // U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

namespace {
// A soft hyphen marks where a word may break; it shows (as '-') only where it does.
constexpr uint32_t kSoftHyphen = 0xAD;

// Pen movement in pixels. A letter the font lacks is as wide as the '?' that layout() draws for
// it.
float advance(const Font::Baked& b, uint32_t cp) {
    if (cp == kSoftHyphen) return 0.f;
    auto it = b.indexOf.find(cp);
    if (it == b.indexOf.end()) it = b.indexOf.find(kFallback);
    return b.chars[it->second].xadvance;
}

// A line of a laid-out text: [from, to) of the code points, and whether it ends in a hyphen
// (a word broken there).
struct Line {
    size_t from, to;
    bool hyphen;
};

float lineWidth(const Font::Baked& b, const std::vector<uint32_t>& cps, const Line& l) {
    float w = l.hyphen ? advance(b, '-') : 0.f;
    for (size_t i = l.from; i < l.to; ++i) w += advance(b, cps[i]);
    return w;
}

// Splits [from, to) into lines no wider than maxWidth pixels (0: no limit): at the last space
// or soft hyphen that keeps the line within it, or, in a word wider than a whole line, after
// the last letter that fits with a hyphen. The spaces where a line breaks belong to no line.
void wrapLine(const Font::Baked& b, const std::vector<uint32_t>& cps, size_t from, size_t to, float maxWidth,
              std::vector<Line>& lines) {
    if (maxWidth <= 0.f) {
        lines.push_back({from, to, false});
        return;
    }
    const float hyphen = advance(b, '-');
    // Leading spaces are dropped only when wrapping. A line with nothing else still yields one
    // empty Line below, so blank lines keep their height.
    size_t start = from;
    while (start < to && cps[start] == ' ') ++start;
    while (true) {
        float w = 0;
        size_t space = SIZE_MAX, soft = SIZE_MAX, fit = start, i = start;
        // Remembers the break places passed until the line overflows. With letters 10 wide, a
        // hyphen of 5 and maxWidth 45, "abcdefgh" overflows at e with fit at 4, giving "abcd-" and
        // then "efgh".
        for (; i < to; ++i) {
            // Noted before its own advance is added: the text before the space fits even if the
            // space itself overflows.
            if (cps[i] == ' ') space = i;
            // Breaking here will show a hyphen, so there must be room for it too.
            if (cps[i] == kSoftHyphen && w + hyphen <= maxWidth) soft = i;
            w += advance(b, cps[i]);
            if (w + hyphen <= maxWidth) fit = i + 1;
            if (w > maxWidth) break;
        }
        if (i >= to) {
            lines.push_back({start, to, false});
            return;
        }
        size_t next;
        // The later of the two break places wins, which fills the line most.
        if (space != SIZE_MAX && (soft == SIZE_MAX || space > soft) && space > start) {
            lines.push_back({start, space, false});
            next = space + 1;
        } else if (soft != SIZE_MAX) {
            lines.push_back({start, soft, true});
            next = soft + 1;
        } else {
            fit = std::max(fit, start + 1);  // at least one letter a line
            lines.push_back({start, fit, true});
            next = fit;
        }
        start = next;
        while (start < to && cps[start] == ' ') ++start;
        // Trailing spaces after a break make no extra line.
        if (start >= to) return;
    }
}
}  // namespace

// Appends quads to out without clearing it. The block is centred vertically on 0 with y upwards;
// align 1 centres each line on x = 0, 2 ends it there and other values start it there. The box is
// measured from advances, not from the letters' visible edges.
Font::Box Font::layout(std::string_view utf8, int align, std::vector<GlyphQuad>& out, float wrapWidth) const {
    Box box;
    if (!baked_) return box;
    const Baked& b = *baked_;
    std::vector<uint32_t> cps = decodeUtf8(utf8);
    // Line starts and ends.
    std::vector<Line> lines;
    size_t start = 0;
    // The end of the text counts as a newline, so even an empty text has one line and lines.size()
    // - 1 below cannot wrap around.
    for (size_t i = 0; i <= cps.size(); ++i)
        if (i == cps.size() || cps[i] == '\n') {
            wrapLine(b, cps, start, i, wrapWidth * b.pixelHeight, lines);
            start = i + 1;
        }
    const float inv = 1.f / b.pixelHeight;
    const float iw = 1.f / float(b.width), ih = 1.f / float(b.height);
    // With pixelHeight 32, ascent 24, descent -8 and lineGap 4, a line is 1 high and the step
    // 1.125. Two lines make a block of 2.125, with baselines at 0.3125 and -0.8125.
    const float lineStep = (b.ascent - b.descent + b.lineGap) * inv;
    const float lineHeight = (b.ascent - b.descent) * inv;
    const float blockHeight = lineHeight + lineStep * float(lines.size() - 1);
    // The top of the block is at +blockHeight/2; the first baseline one ascent below it.
    float baseline = blockHeight * 0.5f - b.ascent * inv;
    box.y0 = -blockHeight * 0.5f;
    box.y1 = blockHeight * 0.5f;
    box.lines = int(lines.size());
    // Inverted limits, so that the first line sets both.
    box.x0 = 1e30f;
    box.x1 = -1e30f;
    for (const Line& line : lines) {
        float w = lineWidth(b, cps, line) * inv;
        float x = align == 1 ? -w * 0.5f : (align == 2 ? -w : 0.f);
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x + w);
        float px = 0;
        const float py = 0;
        // The line's letters, and its hyphen where a word breaks.
        for (size_t i = line.from; i < line.to + (line.hyphen ? 1 : 0); ++i) {
            // The extra step at line.to stands for the hyphen; the code point at that index is not
            // part of this line.
            const uint32_t cp = i < line.to ? cps[i] : uint32_t('-');
            if (cp == kSoftHyphen) continue;
            auto it = b.indexOf.find(cp);
            if (it == b.indexOf.end()) it = b.indexOf.find(kFallback);
            const Glyph& g = b.chars[it->second];
            const float qx0 = px + g.xoff, qy0 = py + g.yoff, qx1 = px + g.xoff2, qy1 = py + g.yoff2;
            px += g.xadvance;
            // Letters without an area move the pen but add no quad, so there can be fewer quads
            // than characters.
            if (qx1 > qx0 && qy1 > qy0)
                out.push_back({x + qx0 * inv, baseline - qy1 * inv, x + qx1 * inv, baseline - qy0 * inv,
                               float(g.x0) * iw, float(g.y0) * ih, float(g.x1) * iw, float(g.y1) * ih});
        }
        baseline -= lineStep;
    }
    return box;
}

float Font::capHeight() const {
    return baked_ ? baked_->capHeight / baked_->pixelHeight : 0.f;
}

// The centre of the solid block in texture coordinates, with v counted from the top: a block of 4
// in a 512 by 512 texture gives 2/512 and 510/512.
Vec2 Font::solidTexel() const {
    if (!baked_) return {0, 0};
    return {float(baked_->solid) * 0.5f / float(baked_->width),
            (float(baked_->height) - float(baked_->solid) * 0.5f) / float(baked_->height)};
}

// The widest line of the text, broken only at newlines, in the same units as layout()'s wrapWidth.
// Soft hyphens add nothing.
float Font::width(std::string_view utf8) const {
    if (!baked_) return 0;
    std::vector<uint32_t> cps = decodeUtf8(utf8);
    float best = 0;
    size_t start = 0;
    for (size_t i = 0; i <= cps.size(); ++i)
        if (i == cps.size() || cps[i] == '\n') {
            best = std::max(best, lineWidth(*baked_, cps, Line{start, i, false}));
            start = i + 1;
        }
    return best / baked_->pixelHeight;
}

}  // namespace engine
