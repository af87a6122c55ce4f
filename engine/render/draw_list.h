// What one frame draws, made from the world without any graphics API: vertices already placed
// in world (or screen) space, grouped into batches of one texture each, in drawing order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/render/sprite_atlas.h"

namespace engine {

class World;
class Camera;

// A 4x4 matrix, column-major (m[col * 4 + row]), as shaders take it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Clip-space coordinates (x, y, z, w) of a point.
    void apply(Vec3 p, float out[4]) const;
};

// The camera's view and projection: world point to clip space. It agrees with
// Camera::worldToScreenPoint and Camera::screenPointToRay for the given screen size.
Mat4 cameraViewProjection(const Camera& camera, Vec2 screen);
// Screen pixels (origin bottom-left) to clip space, for screen-space layers.
Mat4 screenProjection(Vec2 screen);

enum class Texture : uint8_t { Atlas = 0, Font = 1 };

struct Vertex {
    float x, y, z;
    float u, v;
    uint32_t rgba;  // premultiplied, bytes r, g, b, a in memory order
};

// A run of quads (4 vertices each, two triangles) with one texture.
struct DrawBatch {
    Texture texture;
    uint32_t firstQuad;
    uint32_t quadCount;
};

// Batches drawn with one matrix: the world through the main camera, or one screen-space layer.
struct DrawPass {
    Mat4 viewProjection;
    uint32_t firstBatch;
    uint32_t batchCount;
};

// What one drawn item of a list is: a sprite or a text of an object, and where its quads are.
// Kept only when DrawList::keepItems is set (tools and tests that look at the drawn layout).
struct DrawnItem {
    enum Kind : uint8_t { Sprite, Text } kind;
    ObjectId object;
    uint32_t pass;       // index into DrawList::passes
    uint32_t firstQuad;  // in DrawList::vertices, 4 vertices a quad
    uint32_t quadCount;
    // A text: its plate and outline come first; the letters are the last letterQuads quads.
    uint32_t letterQuads = 0;
    Color color;            // the sprite's or the letters' colour
    float capPixels = 0.f;  // a text: the height of its capital letters on the screen, pixels
};

struct DrawList {
    Color clearColor{0.f, 0.f, 0.f, 1.f};
    std::vector<Vertex> vertices;
    std::vector<DrawBatch> batches;
    std::vector<DrawPass> passes;
    bool keepItems = false;
    std::vector<DrawnItem> items;  // in drawing order, with keepItems
    size_t drawCalls() const { return batches.size(); }
    size_t quads() const { return vertices.size() / 4; }
    void clear() {
        vertices.clear();
        batches.clear();
        passes.clear();
        items.clear();
    }
};

// Adds a note over everything else in the list, outside the world: white lines of text on a dark
// plate, centred near the bottom of the screen (pixels), letters lineHeight pixels apart.
void appendScreenNote(DrawList& list, const Font& font, Vec2 screen, std::string_view text, float lineHeight);

// The most quads one batch holds (16-bit vertex indices).
inline constexpr uint32_t kMaxQuadsPerBatch = 16384;

// Walks the world each frame and fills a draw list: world matrices top-down, sprites and texts
// sorted by drawing order, then farther first, then batched by texture.
class RenderPrep {
public:
    RenderPrep(const SpriteAtlas& atlas, const Font& font) : atlas_(atlas), font_(font) {}

    // Uses the world's screen size (World::screenSize), the one the cameras' pointer rays use.
    // When the screen size or its safe area changed since the last build, every scaled screen
    // layer and UiRect is laid out again (a rectangle lays itself out when it is created), unless
    // the world lays itself out as its frames start (followScreenChanges).
    void build(World& world, DrawList& out);

private:
    struct Item {
        uint32_t pass;
        int32_t order;
        float depth;
        Texture texture;
        uint32_t seq;
        uint32_t firstQuad, quadCount;  // in scratch_
        uint32_t info = UINT32_MAX;     // in infos_, with DrawList::keepItems
    };
    struct Walk;

    const SpriteAtlas& atlas_;
    const Font& font_;
    std::vector<Item> items_;
    std::vector<Vertex> scratch_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<DrawnItem> infos_;
    std::string shownScratch_;  // a text's translation with its numbers put in
    Vec2 laidOutFor_{-1, -1};
    ScreenInsets laidOutInsets_;
};

}  // namespace engine
