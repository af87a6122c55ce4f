// Packs the rasterised art into one atlas image and a text index.
//
//   atlas_pack LIST OUT.png OUT.txt
//
// LIST has one sprite per line: "<name> <png file>". The index starts with "atlas <w> <h>" and
// then has one line per sprite: "<name> <x> <y> <w> <h>" in atlas pixels, origin top-left.
// Every sprite gets a one-pixel border copied from its own edge, so filtering never bleeds a
// neighbour into it.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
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

bool pack(std::vector<Image>& images, int width, int height, std::vector<stbrp_rect>& rects) {
    rects.assign(images.size(), {});
    for (size_t i = 0; i < images.size(); ++i) {
        rects[i].id = int(i);
        rects[i].w = images[i].w + 2 * kBorder + kGap;
        rects[i].h = images[i].h + 2 * kBorder + kGap;
    }
    std::vector<stbrp_node> nodes(size_t(width) * 2);
    stbrp_context ctx;
    stbrp_init_target(&ctx, width, height, nodes.data(), int(nodes.size()));
    return stbrp_pack_rects(&ctx, rects.data(), int(rects.size())) == 1;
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

    // The smallest atlas that holds the art, with power-of-two sides: square, or twice as wide
    // as high (the image a phone decodes and keeps in memory is then at most half empty).
    int width = 256, height = 128;
    std::vector<stbrp_rect> rects;
    while (!pack(images, width, height, rects)) {
        if (height < width) {
            height = width;
        } else {
            width *= 2;
        }
        if (width > kMaxSize) {
            std::fprintf(stderr, "atlas_pack: the art does not fit in a %dx%d atlas\n", kMaxSize, kMaxSize);
            return 1;
        }
    }

    std::vector<unsigned char> atlas(size_t(width) * height * 4, 0);
    std::ofstream index(argv[3]);
    index << "atlas " << width << " " << height << "\n";
    for (const stbrp_rect& r : rects) {
        const Image& im = images[size_t(r.id)];
        int x0 = r.x + kBorder, y0 = r.y + kBorder;
        for (int y = -kBorder; y < im.h + kBorder; ++y) {
            int sy = y < 0 ? 0 : (y >= im.h ? im.h - 1 : y);
            for (int x = -kBorder; x < im.w + kBorder; ++x) {
                int sx = x < 0 ? 0 : (x >= im.w ? im.w - 1 : x);
                const unsigned char* s = &im.rgba[(size_t(sy) * im.w + sx) * 4];
                unsigned char* d = &atlas[(size_t(y0 + y) * width + (x0 + x)) * 4];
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
    if (!stbi_write_png(argv[2], width, height, 4, atlas.data(), width * 4)) {
        std::fprintf(stderr, "atlas_pack: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("atlas_pack: %zu sprites in a %dx%d atlas\n", images.size(), width, height);
    return 0;
}
