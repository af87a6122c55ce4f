// Packs the rasterised art into one atlas image and a text index.
//
//   atlas_pack LIST OUT.png OUT.txt
//
// LIST has one sprite per line: "<name> <png file>". The index starts with "atlas <w> <h>" and
// then has one line per sprite: "<name> <x> <y> <w> <h>" in atlas pixels, origin top-left.
// Every sprite gets a one-pixel border copied from its own edge, so filtering never bleeds a
// neighbour into it.
//
// The atlas is the smallest that holds the art (any side up to 4096: the game samples it with
// clamped edges and no mipmaps, which every WebGL 1 device allows at any size), its transparent
// pixels carry no colour (the game premultiplies it away anyway), and its PNG is compressed as
// far as zlib goes (tools/png_write.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/png_write.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb_rect_pack.h>

namespace {

struct Image {
    std::string name, file;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

constexpr int kBorder = 1;  // copied edge around each sprite
constexpr int kGap = 1;     // empty pixels between neighbours
constexpr int kMaxSize = 4096;
constexpr int kStep = 16;  // the atlas's sides grow in steps of this many pixels

bool pack(const std::vector<Image>& images, int width, int height, int heuristic, std::vector<stbrp_rect>& rects) {
    rects.assign(images.size(), {});
    for (size_t i = 0; i < images.size(); ++i) {
        rects[i].id = int(i);
        rects[i].w = images[i].w + 2 * kBorder + kGap;
        rects[i].h = images[i].h + 2 * kBorder + kGap;
    }
    std::vector<stbrp_node> nodes(size_t(width) * 2);
    stbrp_context ctx;
    stbrp_init_target(&ctx, width, height, nodes.data(), int(nodes.size()));
    stbrp_setup_heuristic(&ctx, heuristic);
    return stbrp_pack_rects(&ctx, rects.data(), int(rects.size())) == 1;
}

struct Layout {
    int width = 0, height = 0;
    std::vector<stbrp_rect> rects;
};

// The packing with the fewest pixels over a few widths and both of the packer's heuristics.
bool bestLayout(const std::vector<Image>& images, Layout& best) {
    long long area = 0;
    int widest = 0;
    for (const Image& im : images) {
        long long w = im.w + 2 * kBorder + kGap, h = im.h + 2 * kBorder + kGap;
        area += w * h;
        widest = std::max(widest, int(w));
    }
    bool found = false;
    for (int width = kStep; width <= kMaxSize; width += kStep) {
        if (width < widest || (width % 256 != 0 && width != kMaxSize)) continue;
        int start = int(std::max<long long>(kStep, (area / width) / kStep * kStep));
        for (int heuristic : {STBRP_HEURISTIC_Skyline_BL_sortHeight, STBRP_HEURISTIC_Skyline_BF_sortHeight}) {
            std::vector<stbrp_rect> rects;
            for (int height = start; height <= kMaxSize; height += kStep) {
                if (found && (long long)width * height >= (long long)best.width * best.height) break;
                if (pack(images, width, height, heuristic, rects)) {
                    best = {width, height, rects};
                    found = true;
                    break;
                }
            }
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: atlas_pack LIST OUT.png OUT.txt\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "atlas_pack: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Image> images;
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream ls(line);
        Image im;
        if (!(ls >> im.name >> im.file)) continue;
        int n = 0;
        unsigned char* px = stbi_load(im.file.c_str(), &im.w, &im.h, &n, 4);
        if (!px) {
            std::fprintf(stderr, "atlas_pack: cannot read the image of sprite '%s' (%s): %s\n", im.name.c_str(),
                         im.file.c_str(), stbi_failure_reason());
            return 1;
        }
        im.rgba.assign(px, px + size_t(im.w) * im.h * 4);
        stbi_image_free(px);
        images.push_back(std::move(im));
    }

    Layout layout;
    if (!bestLayout(images, layout)) {
        std::fprintf(stderr, "atlas_pack: the art does not fit in a %dx%d atlas\n", kMaxSize, kMaxSize);
        return 1;
    }
    const int width = layout.width, height = layout.height;
    std::vector<unsigned char> atlas(size_t(width) * height * 4, 0);
    std::ofstream index(argv[3]);
    index << "atlas " << width << " " << height << "\n";
    for (const stbrp_rect& r : layout.rects) {
        const Image& im = images[size_t(r.id)];
        int x0 = r.x + kBorder, y0 = r.y + kBorder;
        for (int y = -kBorder; y < im.h + kBorder; ++y) {
            int sy = y < 0 ? 0 : (y >= im.h ? im.h - 1 : y);
            for (int x = -kBorder; x < im.w + kBorder; ++x) {
                int sx = x < 0 ? 0 : (x >= im.w ? im.w - 1 : x);
                const unsigned char* s = &im.rgba[(size_t(sy) * im.w + sx) * 4];
                unsigned char* d = &atlas[(size_t(y0 + y) * width + (x0 + x)) * 4];
                if (s[3] != 0)
                    for (int c = 0; c < 4; ++c) d[c] = s[c];
            }
        }
        index << im.name << " " << x0 << " " << y0 << " " << im.w << " " << im.h << "\n";
    }
    index.close();
    if (!index) {
        std::fprintf(stderr, "atlas_pack: cannot write %s\n", argv[3]);
        return 1;
    }
    if (!png_write::writePng(argv[2], atlas, width, height, 4)) {
        std::fprintf(stderr, "atlas_pack: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("atlas_pack: %zu sprites in a %dx%d atlas\n", images.size(), width, height);
    return 0;
}
