// Bakes the game's TrueType font into a texture and a text index at build time, so that no
// program of the game reads or rasterises the font when it starts.
//
//   font_bake FONT.ttf OUT.png OUT.txt
//
// OUT.png is the letters in white with their coverage as alpha (grey and alpha, 8 bits each), with a
// block of full coverage in its bottom-left corner for plates drawn with the letters. OUT.txt starts with
// "font <w> <h> <pixel height> <ascent> <descent> <line gap> <cap height> <solid>" (pixels;
// solid: the full block's side) and then has one line per letter:
// "<codepoint> <x0> <y0> <x1> <y1> <xoff> <yoff> <xadvance> <xoff2> <yoff2>", its place in the
// texture (origin top-left) and its box and advance from the pen, as the TrueType packer made them.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/png_write.h"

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

namespace {
// The letters the game's texts use: ASCII, Latin-1, general punctuation and Cyrillic.
struct Range {
    int first, count;
};
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x400, 256}, {0x2010, 24}, {0x20AC, 1}};
constexpr float kPixelHeight = 48.f;  // the baked line height
constexpr int kSolidRows = 4;         // rows kept free below the letters for the full block

// Floats written so that reading them back gives the same bits.
std::string exact(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: font_bake FONT.ttf OUT.png OUT.txt\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || stbtt_GetNumberOfFonts(ttf.data()) < 1 ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        std::fprintf(stderr, "font_bake: %s is not a readable TrueType font\n", argv[1]);
        return 1;
    }
    int total = 0;
    for (const Range& r : kRanges) total += r.count;
    std::vector<stbtt_packedchar> chars(static_cast<size_t>(total));
    std::vector<stbtt_pack_range> ranges;
    int at = 0;
    for (const Range& r : kRanges) {
        stbtt_pack_range pr{};
        pr.font_size = kPixelHeight;
        pr.first_unicode_codepoint_in_range = r.first;
        pr.num_chars = r.count;
        pr.chardata_for_range = chars.data() + at;
        at += r.count;
        ranges.push_back(pr);
    }
    std::vector<unsigned char> coverage;
    bool packed = false;
    int size = 512;
    for (; size <= 4096 && !packed; size *= 2) {
        coverage.assign(size_t(size) * size_t(size), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, coverage.data(), size, size - kSolidRows, size, 1, nullptr)) break;
        packed = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges.data(), int(ranges.size())) != 0;
        stbtt_PackEnd(&pc);
        if (packed) break;
    }
    if (!packed) {
        std::fprintf(stderr, "font_bake: the letters of %s do not fit in a 4096x4096 texture\n", argv[1]);
        return 1;
    }
    for (int y = size - kSolidRows; y < size; ++y)
        for (int x = 0; x < kSolidRows; ++x) coverage[size_t(y) * size_t(size) + size_t(x)] = 255;

    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    float scale = stbtt_ScaleForPixelHeight(&info, kPixelHeight);
    int cx0, cy0, cx1, cy1;
    float cap =
        stbtt_GetCodepointBox(&info, 'H', &cx0, &cy0, &cx1, &cy1) ? float(cy1) * scale : float(asc) * scale * 0.75f;

    std::ofstream index(argv[3]);
    index << "font " << size << " " << size << " " << exact(kPixelHeight) << " " << exact(float(asc) * scale) << " "
          << exact(float(desc) * scale) << " " << exact(float(gap) * scale) << " " << exact(cap) << " " << kSolidRows
          << "\n";
    at = 0;
    for (const Range& r : kRanges)
        for (int i = 0; i < r.count; ++i, ++at) {
            const stbtt_packedchar& c = chars[size_t(at)];
            index << r.first + i << " " << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1 << " " << exact(c.xoff)
                  << " " << exact(c.yoff) << " " << exact(c.xadvance) << " " << exact(c.xoff2) << " " << exact(c.yoff2)
                  << "\n";
        }
    index.close();
    if (!index) {
        std::fprintf(stderr, "font_bake: cannot write %s\n", argv[3]);
        return 1;
    }
    // White letters with their coverage as alpha: premultiplied, as the game draws with it, every
    // channel is the coverage.
    std::vector<unsigned char> letters(coverage.size() * 2);
    for (size_t i = 0; i < coverage.size(); ++i) {
        letters[i * 2] = 255;
        letters[i * 2 + 1] = coverage[i];
    }
    if (!png_write::writePng(argv[2], letters, size, size, 2)) {
        std::fprintf(stderr, "font_bake: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("font_bake: %d letters in a %dx%d texture\n", total, size, size);
    return 0;
}
