// A texture the build makes as a picture with a text index beside it (the sprite atlas, the
// baked font): NAME.png and NAME.txt in the asset roots.
#pragma once

#include <optional>
#include <string>

#include "engine/render/image.h"

namespace engine {

class AssetPaths;

struct IndexedTexture {
    std::string index;      // the index file's text
    std::string indexFile;  // where it was read, for messages
    Image image;            // decoded, unless only the index was asked for
};

// Reads NAME.txt and, with withImage, decodes NAME.png. On failure it logs one message naming the
// file, with what the texture is ("the sprite atlas") and what follows ("sprites will not show").
std::optional<IndexedTexture> readIndexedTexture(const AssetPaths& paths, const std::string& name, bool withImage,
                                                 const std::string& what, const std::string& consequence);

}  // namespace engine
