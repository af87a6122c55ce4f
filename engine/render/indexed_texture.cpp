/*
 * Finds and reads a text index and, if asked, the picture that goes with it. Both paths are
 * resolved before anything is read, so a missing file is reported before any decoding. Each
 * failure logs one message and returns nothing, never a half-filled result.
 */
#include "engine/render/indexed_texture.h"

#include "engine/core/asset_paths.h"
#include "engine/core/log.h"

namespace engine {

std::optional<IndexedTexture> readIndexedTexture(const AssetPaths& paths, const std::string& name, bool withImage,
                                                 const std::string& what, const std::string& consequence) {
    const std::string png = name + ".png", txt = name + ".txt";
    // Without withImage the picture is not even looked up, so its absence cannot fail the call.
    auto pngFile = withImage ? paths.resolve(png) : std::nullopt;
    auto txtFile = paths.resolve(txt);
    if ((withImage && !pngFile) || !txtFile) {
        logError(what + " is missing: " + (withImage && !pngFile ? png : txt) + " is in none of the asset folders; " +
                 consequence);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    if (!readFileBytes(*txtFile, bytes)) {
        logError("cannot read the index of " + what + " " + txtFile->string() + "; " + consequence);
        return std::nullopt;
    }
    IndexedTexture t{std::string(bytes.begin(), bytes.end()), txtFile->string(), {}};
    if (withImage) {
        std::string error;
        auto image = loadImage(*pngFile, error);
        if (!image) {
            logError("cannot load " + what + ": " + error + "; " + consequence);
            return std::nullopt;
        }
        t.image = std::move(*image);
    }
    return t;
}

}  // namespace engine
