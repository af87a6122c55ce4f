/*
 * Measures where an object lands on the screen by putting the rest of the world away, building a
 * real draw list and projecting its vertices through each pass's matrix. Nothing is rasterised:
 * whole quads count, transparent edges and parts beyond the screen included. The objects put away
 * are made active again before the box is returned.
 */
#include "drawn_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/asset_paths.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/render_components.h"
#include "engine/render/sprite_atlas.h"

using namespace engine;

namespace drawn {

namespace {

struct Art {
    SpriteAtlas atlas;
    Font font;
    Art() {
        EXPECT_TRUE(atlas.load(AssetPaths::standard()));
        EXPECT_TRUE(font.load(AssetPaths::standard()));
    }
};

// Loaded on the first call and shared by later ones, so a failed load is reported in the test that
// first asks for a box.
const Art& art() {
    static const Art a;
    return a;
}

}  // namespace

Box drawnBox(World& w, ObjectRef subject) {
    // The subject, its parents and the camera it is seen through stay; the camera's own
    // children (the HUD) and every other object are put away.
    ObjectRef cam = w.mainCamera();
    std::vector<ObjectRef> path{cam};
    for (ObjectRef o = subject; o; o = o.parent()) path.push_back(o);
    auto onPath = [&](ObjectRef o) { return std::find(path.begin(), path.end(), o) != path.end(); };
    std::vector<ObjectRef> hidden;
    auto hideAround = [&](const std::vector<ObjectRef>& siblings) {
        // Objects already inactive are not recorded, so the restore at the end does not switch
        // them on.
        for (ObjectRef o : siblings)
            if (!onPath(o) && o.activeSelf()) {
                o.setActive(false);
                hidden.push_back(o);
            }
    };
    hideAround(w.roots());
    for (ObjectRef o : path)
        if (o != subject) hideAround(o.children());
    if (std::find(path.begin() + 1, path.end(), cam) == path.end()) hideAround(cam.children());

    RenderPrep prep(art().atlas, art().font);
    DrawList list;
    prep.build(w, list);
    const Vec2 screen = w.screenSize();
    Box b;
    for (const DrawPass& pass : list.passes) {
        for (uint32_t bi = pass.firstBatch; bi < pass.firstBatch + pass.batchCount; ++bi) {
            const DrawBatch& batch = list.batches[bi];
            // Four vertices make a quad: a batch of 2 quads starting at quad 3 covers vertices 12
            // to 19.
            for (uint32_t v = batch.firstQuad * 4; v < (batch.firstQuad + batch.quadCount) * 4; ++v) {
                const Vertex& vx = list.vertices[v];
                float clip[4];
                pass.viewProjection.apply({vx.x, vx.y, vx.z}, clip);
                // A point at or behind the eye has no place on the screen; dividing by its w would
                // mirror it or divide by zero.
                if (clip[3] <= 0) continue;
                // Clip space runs from -1 to 1, so 0.5 on a screen 1280 wide becomes 1.5 * 0.5 *
                // 1280 = 960.
                const float px = (clip[0] / clip[3] + 1.f) * 0.5f * screen.x;
                const float py = (clip[1] / clip[3] + 1.f) * 0.5f * screen.y;
                b.x0 = std::min(b.x0, px), b.x1 = std::max(b.x1, px);
                b.y0 = std::min(b.y0, py), b.y1 = std::max(b.y1, py);
            }
        }
    }
    for (ObjectRef o : hidden) o.setActive(true);
    return b;
}

}  // namespace drawn
