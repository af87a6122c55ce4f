// Decoded images (RGBA, 8 bits a channel, first row at the top).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes a PNG (or any format stb_image reads) held in memory. On failure error says why.
std::optional<Image> decodeImage(const std::vector<uint8_t>& bytes, std::string& error);
// Reads and decodes a file; error names the file.
std::optional<Image> loadImage(const std::filesystem::path& file, std::string& error);
// Multiplies the colour channels by alpha, the form the renderer blends with.
void premultiplyAlpha(Image& image);
// Writes an image as PNG; false with the reason in error.
bool writePng(const Image& image, const std::filesystem::path& file, std::string& error);
// Reads a whole file; false when it cannot be read.
bool readFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& out);

}  // namespace engine
