// A font baked into a texture with the Latin and Cyrillic letters, and text layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/image.h"

namespace engine {

class AssetPaths;

// One glyph of a laid-out text: a rectangle in text units (line height 1, y up, x from the
// line's start) and its texture coordinates (t0 at the glyph's top).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads the font the build baked (tools/font_bake.cpp), "font.png" and "font.txt", from the
    // asset roots. On failure it logs one message naming the file; texts then draw nothing.
    bool load(const AssetPaths& paths);
    // The same from an index text and the decoded image: white letters, their coverage as alpha
    // (premultiplied here).
    bool loadFrom(const std::string& indexText, Image letters, const std::string& sourceName);
    // Reads only "font.txt", for an image of this size that the platform decodes and uploads
    // itself (the browser page's does); image() then stays empty.
    bool loadIndex(const AssetPaths& paths, int width, int height);

    bool empty() const { return !baked_; }
    // White with the glyph coverage as (premultiplied) alpha.
    const Image& image() const { return image_; }
    bool hasGlyph(uint32_t codepoint) const;

    // The box of a laid-out text in text units: from the start of its widest line to its end,
    // and from the bottom of the last line to the top of the first.
    struct Box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int lines = 0;
    };
    // Lays out UTF-8 text with line height 1: lines split at '\n', and where a line would be
    // wider than wrapWidth (text units; 0: no limit) at a space or a soft hyphen (U+00AD, drawn
    // as '-' where it breaks and not at all elsewhere), and inside a word wider than a whole
    // line, with a hyphen. align 0 starts each line at x 0, 1 centres it on x 0, 2 ends it at
    // x 0; the block of lines is centred on y 0.
    Box layout(std::string_view utf8, int align, std::vector<GlyphQuad>& out, float wrapWidth = 0.f) const;
    // Width of the widest line in text units.
    float width(std::string_view utf8) const;
    // The height of the capital letters in text units (how tall a text looks).
    float capHeight() const;
    // Texture coordinates of a texel of full coverage (for plates drawn with the letters).
    Vec2 solidTexel() const;

    static std::vector<uint32_t> decodeUtf8(std::string_view s);

    struct Baked;

private:
    bool parse(const std::string& indexText, int width, int height, const std::string& sourceName);

    std::unique_ptr<Baked> baked_;
    Image image_;
};

}  // namespace engine
