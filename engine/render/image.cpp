/*
 * Moves pictures between files, encoded bytes and RGBA pixels held in memory. Loading reads the
 * whole file first and then decodes from that buffer, so data that never was a file can take the
 * same decoding path. Failures are not logged here; they go back to the caller as false or an
 * empty optional. Decoded pixels carry straight alpha, and premultiplyAlpha is a separate step to
 * run once per image, since a second run would darken translucent pixels again.
 */
#include "engine/render/image.h"

#include <fstream>

#define STBI_NO_STDIO
#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {

bool readFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff n = in.tellg();
    if (n < 0) return false;
    in.seekg(0);
    out.resize(size_t(n));
    if (n > 0) in.read(reinterpret_cast<char*>(out.data()), n);
    return bool(in);
}

std::optional<Image> decodeImage(const std::vector<uint8_t>& bytes, std::string& error) {
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
        error = bytes.empty() ? "the file is empty" : "the file is too large";
        return std::nullopt;
    }
    int w = 0, h = 0, n = 0;
    // The last argument forces four channels whatever the file holds, so the buffer is w * h * 4
    // bytes and n is not needed.
    unsigned char* px = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!px) {
        error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    Image im;
    im.width = w;
    im.height = h;
    im.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return im;
}

std::optional<Image> loadImage(const std::filesystem::path& file, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(file, bytes)) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::string why;
    auto im = decodeImage(bytes, why);
    if (!im) error = file.string() + ": " + why;
    return im;
}

void premultiplyAlpha(Image& image) {
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        unsigned a = image.rgba[i + 3];
        // Adding 127 rounds to the nearest value: colour 10 at alpha 200 gives 2127 / 255 = 8,
        // where plain division would give 7.
        for (int c = 0; c < 3; ++c) image.rgba[i + c] = uint8_t((image.rgba[i + c] * a + 127) / 255);
    }
}

bool writePng(const Image& image, const std::filesystem::path& file, std::string& error) {
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        error = "there is no picture to write";
        return false;
    }
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace engine
