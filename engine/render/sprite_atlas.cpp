/*
 * Turns the atlas index into a table of texture regions that is looked up by sprite id. The load
 * functions differ in where the picture comes from, and all of them pass through parse, which
 * empties the table before it reads. The picture is stored only after its index was accepted.
 * Lookups are const but remember which missing sprites they have reported.
 */
#include "engine/render/sprite_atlas.h"

#include <sstream>

#include "engine/core/asset_paths.h"
#include "engine/core/log.h"
#include "engine/render/indexed_texture.h"

namespace engine {

bool SpriteAtlas::load(const AssetPaths& paths) {
    auto t = readIndexedTexture(paths, "atlas", true, "the sprite atlas", "sprites will not show");
    return t && loadFrom(t->index, std::move(t->image), t->indexFile);
}

bool SpriteAtlas::loadIndex(const AssetPaths& paths, int width, int height) {
    auto t = readIndexedTexture(paths, "atlas", false, "the sprite atlas", "sprites will not show");
    if (!t) return false;
    image_ = {};
    return parse(t->index, width, height, t->indexFile);
}

bool SpriteAtlas::loadFrom(const std::string& indexText, Image image, const std::string& sourceName) {
    image_ = {};
    if (!parse(indexText, image.width, image.height, sourceName)) return false;
    premultiplyAlpha(image);
    image_ = std::move(image);
    return true;
}

bool SpriteAtlas::parse(const std::string& indexText, int width, int height, const std::string& sourceName) {
    bySpriteId_.clear();
    present_.clear();
    count_ = 0;
    loaded_ = false;
    std::istringstream in(indexText);
    std::string word;
    int w = 0, h = 0;
    // The header must read "atlas", width, height and match the picture, since the regions below
    // are divided by these sizes.
    if (!(in >> word >> w >> h) || word != "atlas" || w != width || h != height) {
        logError("the sprite atlas index " + sourceName + " does not match its image; sprites will not show");
        return false;
    }
    std::string line;
    std::getline(in, line);
    int lineNo = 1;
    // Regions are gathered here and entered in the table only after every line has passed, so one
    // bad line leaves the atlas empty and not half filled.
    std::vector<std::pair<Sprite, SpriteRegion>> regions;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream ls(line);
        std::string name;
        int x, y, rw, rh;
        if (!(ls >> name >> x >> y >> rw >> rh) || x < 0 || y < 0 || rw <= 0 || rh <= 0 || x + rw > w || y + rh > h) {
            logError(sourceName + " line " + std::to_string(lineNo) +
                     ": not a sprite inside the atlas; sprites will not show");
            return false;
        }
        // A 64 x 32 sprite at (128, 0) in a 512 x 256 atlas gets u 0.25 to 0.375 and v 0 to 0.125.
        SpriteRegion r{float(x) / float(w),      float(y) / float(h), float(x + rw) / float(w),
                       float(y + rh) / float(h), float(rw),           float(rh)};
        regions.emplace_back(Sprite::named(name), r);
    }
    for (auto& [sprite, r] : regions) {
        if (sprite.id >= bySpriteId_.size()) {
            bySpriteId_.resize(sprite.id + 1);
            present_.resize(sprite.id + 1, false);
        }
        // A name listed twice counts once, and its last region wins.
        if (!present_[sprite.id]) ++count_;
        bySpriteId_[sprite.id] = r;
        present_[sprite.id] = true;
    }
    loaded_ = true;
    return true;
}

bool SpriteAtlas::has(Sprite s) const {
    return s.id < present_.size() && present_[s.id];
}

// The pointer leads into the table, so it must not be kept across another load. An empty atlas
// reports no sprites, which avoids a message for each one after a failed load.
const SpriteRegion* SpriteAtlas::find(Sprite s) const {
    if (has(s)) return &bySpriteId_[s.id];
    if (!s.isNone() && !empty() && reported_.insert(s.id).second)
        logError("sprite '" + s.name() + "' is not in the atlas (no assets/art/" + s.name() +
                 ".svg); it draws nothing");
    return nullptr;
}

}  // namespace engine
