// The sprite atlas the build packs from the art: one image and the place of every sprite in it.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/render/image.h"

namespace engine {

class AssetPaths;

struct SpriteRegion {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates, v0 at the sprite's top
    float width = 0, height = 0;           // pixels
};

class SpriteAtlas {
public:
    // Reads "atlas.png" and "atlas.txt" from the asset roots. On failure it logs one message
    // naming the file and the atlas stays empty (sprites then draw nothing); returns false.
    bool load(const AssetPaths& paths);
    // The same from an index text and a decoded image (premultiplied here).
    bool loadFrom(const std::string& indexText, Image image, const std::string& sourceName);
    // Reads only "atlas.txt", for an image of this size that the platform decodes and uploads
    // itself (the browser page's does); image() then stays empty.
    bool loadIndex(const AssetPaths& paths, int width, int height);

    // The sprite's place, or null when the atlas does not have it (logged once per sprite).
    const SpriteRegion* find(Sprite sprite) const;
    bool has(Sprite sprite) const;
    const Image& image() const { return image_; }
    bool empty() const { return !loaded_; }
    size_t size() const { return count_; }

private:
    bool parse(const std::string& indexText, int width, int height, const std::string& sourceName);

    Image image_;
    bool loaded_ = false;
    std::vector<SpriteRegion> bySpriteId_;  // indexed by Sprite::id
    std::vector<bool> present_;
    size_t count_ = 0;
    mutable std::unordered_set<uint32_t> reported_;
};

}  // namespace engine
