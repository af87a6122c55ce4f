// Writes 8-bit PNGs (grey, grey with alpha, or RGBA) for the build's asset tools, compressed as far as zlib goes:
// the image is deflated both with the usual row filters and without (flat-coloured art often
// compresses best as it is), and the smaller form is kept.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace png_write {

inline void putBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

inline void chunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    putBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

inline int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// The image's rows, each behind its filter byte: with adapt, the filter that suits the row best
// (the smallest sum of its bytes taken as signed, the usual measure of how well a row will
// compress); without, none.
inline std::vector<unsigned char> filteredRows(const std::vector<unsigned char>& pixels, int width, int height,
                                               int channels, bool adapt) {
    const size_t stride = size_t(width) * size_t(channels), bpp = size_t(channels);
    std::vector<unsigned char> out;
    out.reserve((stride + 1) * size_t(height));
    std::vector<unsigned char> zero(stride, 0), row(stride), best(stride);
    for (int y = 0; y < height; ++y) {
        const unsigned char* cur = &pixels[size_t(y) * stride];
        const unsigned char* up = y > 0 ? &pixels[size_t(y - 1) * stride] : zero.data();
        long bestCost = -1;
        int bestFilter = 0;
        for (int f = 0; f < (adapt ? 5 : 1); ++f) {
            long cost = 0;
            for (size_t i = 0; i < stride; ++i) {
                int a = i >= bpp ? cur[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
                int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
                row[i] = static_cast<unsigned char>(cur[i] - pred);
                cost += row[i] < 128 ? row[i] : 256 - row[i];
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestFilter = f;
                best.swap(row);
            }
        }
        out.push_back(static_cast<unsigned char>(bestFilter));
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

inline bool deflateAll(const std::vector<unsigned char>& raw, std::string& compressed) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    compressed.assign(deflateBound(&z, uLong(raw.size())), '\0');
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(compressed.data());
    z.avail_out = uInt(compressed.size());
    int rc = deflate(&z, Z_FINISH);
    compressed.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

// pixels: rows from the top, channels 1 (grey), 2 (grey, alpha) or 4 (RGBA) bytes a pixel.
inline bool writePng(const char* path, const std::vector<unsigned char>& pixels, int width, int height, int channels) {
    if (channels != 1 && channels != 2 && channels != 4) return false;
    std::string compressed, other;
    if (!deflateAll(filteredRows(pixels, width, height, channels, false), compressed) ||
        !deflateAll(filteredRows(pixels, width, height, channels, true), other))
        return false;
    if (other.size() < compressed.size()) compressed.swap(other);

    std::string png("\x89PNG\r\n\x1a\n", 8), header;
    putBigEndian(header, uint32_t(width));
    putBigEndian(header, uint32_t(height));
    header.push_back(8);                                          // bits a channel
    header.push_back(channels == 4 ? 6 : channels == 2 ? 4 : 0);  // RGBA, grey with alpha, or grey
    header += std::string("\x00\x00\x00", 3);                     // deflate, standard filters, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", compressed);
    chunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), std::streamsize(png.size()));
    return bool(out.flush());
}

}  // namespace png_write
