/*
 * Turns the world into a draw list of passes, each a run of batches of textured quads.
 * RenderPrep::build() works out the camera and screen matrices, then Walk goes through the object
 * tree, putting transformed corners into scratch_ and one sortable item per visible sprite or text
 * into items_. Only after the walk are the passes numbered, the items sorted and their vertices
 * copied in drawing order, so quad numbers in scratch_ differ from those in the finished list.
 * appendScreenNote() adds one more pass to the end of a list.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/world.h"
#include "engine/render/render_components.h"

namespace engine {

// The matrix is stored by columns, so row r is found at r, 4 + r, 8 + r and 12 + r. The point
// counts as having w = 1, and the result is not divided by its w.
void Mat4::apply(Vec3 p, float out[4]) const {
    for (int r = 0; r < 4; ++r) out[r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
}

namespace {

void setRow(Mat4& mat, int row, Vec3 v, float w) {
    mat.m[0 + row] = v.x;
    mat.m[4 + row] = v.y;
    mat.m[8 + row] = v.z;
    mat.m[12 + row] = w;
}

// The colour is multiplied by its alpha here, so blending must expect premultiplied colours. (1,
// 0.5, 0, 0.5) packs to the bytes 128, 64, 0, 128. Copying the bytes with memcpy keeps them in the
// order r, g, b, a in memory whatever the machine's byte order.
uint32_t packColor(const Color& c) {
    auto clamp01 = [](float v) { return v < 0 ? 0.f : (v > 1 ? 1.f : v); };
    float a = clamp01(c.a);
    uint8_t bytes[4] = {uint8_t(clamp01(c.r) * a * 255.f + 0.5f), uint8_t(clamp01(c.g) * a * 255.f + 0.5f),
                        uint8_t(clamp01(c.b) * a * 255.f + 0.5f), uint8_t(a * 255.f + 0.5f)};
    uint32_t out;
    std::memcpy(&out, bytes, 4);
    return out;
}

}  // namespace

// Each row is a camera axis with the camera's position taken out through the dot product, so no
// separate view matrix is needed. The camera looks along its own +z.
Mat4 cameraViewProjection(const Camera& cam, Vec2 screen) {
    ObjectRef o = cam.object();
    Quat q = o.rotation();
    Vec3 pos = o.position();
    Vec3 right = q.rotate({1, 0, 0}), up = q.rotate({0, 1, 0}), fwd = q.rotate({0, 0, 1});
    float aspect = screen.y > 0 ? screen.x / screen.y : 1.f;
    float n = cam.nearPlane, f = cam.farPlane;
    if (f - n < 1e-6f) f = n + 1e-6f;
    Mat4 m;
    if (cam.orthographic) {
        float h = cam.orthoSize != 0 ? cam.orthoSize : 1e-6f;
        // orthoSize is half the height seen: a point that far above the camera gets y = 1, and
        // half the width is that times the aspect.
        setRow(m, 0, right * (1.f / (h * aspect)), -dot(right, pos) / (h * aspect));
        setRow(m, 1, up * (1.f / h), -dot(up, pos) / h);
        setRow(m, 2, fwd * (2.f / (f - n)), -2.f * dot(fwd, pos) / (f - n) - (f + n) / (f - n));
        setRow(m, 3, {0, 0, 0}, 1.f);
    } else {
        float t = cam.tanHalfHeight(aspect);
        if (t < 1e-6f) t = 1e-6f;
        float sx = 1.f / (t * aspect), sy = 1.f / t;
        // Maps the near plane to -1 and the far plane to 1 after the division by w. With n = 1 and
        // f = 3, A is 2 and B is -3: a point at distance 1 gives -1 / 1, one at distance 3 gives 3
        // / 3.
        float A = (f + n) / (f - n), B = -2.f * f * n / (f - n);
        setRow(m, 0, right * sx, -dot(right, pos) * sx);
        setRow(m, 1, up * sy, -dot(up, pos) * sy);
        setRow(m, 2, fwd * A, -dot(fwd, pos) * A + B);
        // w is the distance along the view direction, so it is zero or negative beside and behind
        // the camera. visible() and screenLength() rely on that.
        setRow(m, 3, fwd, -dot(fwd, pos));
    }
    return m;
}

// Pixels from the bottom-left corner to clip space: on a screen 800 wide, x = 0 gives -1, 400
// gives 0 and 800 gives 1. The small factor on z keeps depths up to 10000 either way inside the
// clip range.
Mat4 screenProjection(Vec2 screen) {
    Mat4 m;
    float w = screen.x > 0 ? screen.x : 1.f, h = screen.y > 0 ? screen.y : 1.f;
    setRow(m, 0, {2.f / w, 0, 0}, -1.f);
    setRow(m, 1, {0, 2.f / h, 0}, -1.f);
    setRow(m, 2, {0, 0, 1e-4f}, 0.f);
    setRow(m, 3, {0, 0, 0}, 1.f);
    return m;
}

// The state of one walk through the tree. It appends to the prep's buffers, which build() empties
// beforehand, and points at matrices that live in build(), so it must not outlive that call.
struct RenderPrep::Walk {
    RenderPrep& prep;
    World& world;
    const ComponentType* spriteT;
    const ComponentType* textT;
    const ComponentType* layerT;
    Vec3 camPos, camFwd;
    const Mat4* worldVp;
    const Mat4* screenVp;
    Vec2 screen;
    bool keepItems = false;
    // Counts the items in the order of the walk, parents before their children, as the last
    // tie-break of the sort.
    uint32_t seq = 0;
    std::vector<std::pair<int32_t, uint32_t>> layers;  // order, provisional pass id

    // Handles an object and then its children, handing down the matrix and the pass. An inactive
    // object ends the walk for its whole subtree.
    void visit(uint32_t index, const Affine& parent, uint32_t pass) {
        const World::ObjectData& d = world.data({index, world.ref(index).id().gen});
        if (!d.activeInHierarchy) return;
        Affine m = parent * Affine::trs(d.localPosition, d.localRotation, d.localScale);
        const World::ObjectInfo& info = world.info({index, d.gen});
        const std::vector<ComponentId>& comps = info.components;
        // A screen-space layer starts a pass of its own, in pixels.
        for (ComponentId cid : comps) {
            Component* c = world.component(cid);
            if (c && &c->type() == layerT) {
                auto& layer = static_cast<ScreenLayer&>(*c);
                // A layer made since the last screen change (its creation callback still to
                // come) already draws at its scale.
                if (layer.referenceHeight > 0.f && d.localScale.x != layer.unit()) layer.fit();
                // Pass 0 is the world, so layers count from 1 in the order they are met. These
                // numbers are provisional until build() ranks the layers by their order.
                pass = uint32_t(layers.size() + 1);
                layers.emplace_back(layer.order, pass);
                // Replaces the matrix built above: a layer ignores its parents' transforms. It is
                // computed after fit() so that it uses the transform as fit() leaves it.
                m = Affine::trs(d.localPosition, d.localRotation, d.localScale);
                break;
            }
        }
        // In the world this is the distance along the camera's view, in a layer the object's own
        // z. Either way the larger value is drawn first.
        float depth = pass == 0 ? dot(m.t - camPos, camFwd) : m.t.z;
        // A second loop over the components, because a sprite may stand before the layer in the
        // list and still has to be drawn in the layer's pass.
        for (ComponentId cid : comps) {
            Component* c = world.component(cid);
            if (!c) continue;
            if (&c->type() == spriteT)
                addSprite(static_cast<SpriteRenderer&>(*c), m, pass, depth);
            else if (&c->type() == textT)
                addText(static_cast<Text&>(*c), m, pass, depth);
        }
        for (uint32_t child : info.children) visit(child, m, pass);
    }

    // Whether a rectangle of the object's plane can show: false when all its corners lie beyond
    // one side of the view (in clip space, so also behind a perspective camera).
    bool visible(const Affine& m, float x0, float y0, float x1, float y1, uint32_t pass) const {
        const Mat4& vp = pass == 0 ? *worldVp : *screenVp;
        // Each bit stands for one side, and it survives only if every corner lies beyond that
        // side. With two corners off the left (1) and two off the right (2), the bits combine to 0
        // and the rectangle is kept, since it may span the view. Near and far planes are not
        // tested, only w.
        unsigned all = 0x3F;
        const Vec3 corners[4] = {m.apply({x0, y0, 0}), m.apply({x1, y0, 0}), m.apply({x1, y1, 0}),
                                 m.apply({x0, y1, 0})};
        for (const Vec3& c : corners) {
            float k[4];
            vp.apply(c, k);
            unsigned out = (k[0] < -k[3] ? 1u : 0u) | (k[0] > k[3] ? 2u : 0u) | (k[1] < -k[3] ? 4u : 0u) |
                           (k[1] > k[3] ? 8u : 0u) | (k[3] <= 0 ? 16u : 0u);
            all &= out;
        }
        return all == 0;
    }

    // The corners are transformed here, into world units or pixels, so quads of different objects
    // can share a batch without a matrix of their own.
    void push(const Affine& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              uint32_t rgba) {
        // Corners counter-clockwise from the bottom-left; v0 is the image's top.
        auto& out = prep.scratch_;
        Vec3 a = m.apply({x0, y0, 0}), b = m.apply({x1, y0, 0}), c = m.apply({x1, y1, 0}), e = m.apply({x0, y1, 0});
        out.push_back({a.x, a.y, a.z, u0, v1, rgba});
        out.push_back({b.x, b.y, b.z, u1, v1, rgba});
        out.push_back({c.x, c.y, c.z, u1, v0, rgba});
        out.push_back({e.x, e.y, e.z, u0, v0, rgba});
    }

    void addSprite(const SpriteRenderer& sr, const Affine& m, uint32_t pass, float depth) {
        if (sr.color.a <= 0.f || sr.sprite.isNone()) return;
        const SpriteRegion* r = prep.atlas_.find(sr.sprite);
        if (!r) return;
        Vec2 size = sr.size;
        // A size of zero is filled in from the image. For a region of 200 by 100, (0, 3) becomes
        // (6, 3) by its proportions. When both are zero, a sprite in a layer takes its UiRect's
        // size or else the region's pixels, and one in the world takes those pixels divided by
        // kPixelsPerUnit.
        if (size.x == 0 && size.y == 0) {
            const UiRect* rect = pass != 0 ? sr.object().getComponent<UiRect>() : nullptr;
            size = rect ? rect->size
                        : (pass != 0 ? Vec2{r->width, r->height}
                                     : Vec2{r->width / kPixelsPerUnit, r->height / kPixelsPerUnit});
        } else if (size.x == 0) {
            size.x = size.y * r->width / r->height;
        } else if (size.y == 0) {
            size.y = size.x * r->height / r->width;
        }
        // The pivot is a fraction of the size: (0.5, 0.5) on 4 by 2 puts the bottom-left corner at
        // (-2, -1).
        float x0 = -sr.pivot.x * size.x, y0 = -sr.pivot.y * size.y;
        if (!visible(m, x0, y0, x0 + size.x, y0 + size.y, pass)) return;
        float u0 = r->u0, u1 = r->u1, v0 = r->v0, v1 = r->v1;
        // Flipping swaps texture coordinates and not corners, so the sprite stays where its pivot
        // puts it.
        if (sr.flipX) std::swap(u0, u1);
        if (sr.flipY) std::swap(v0, v1);
        uint32_t first = uint32_t(prep.scratch_.size() / 4);
        push(m, x0, y0, x0 + size.x, y0 + size.y, u0, v0, u1, v1, packColor(sr.color));
        prep.items_.push_back({pass, sr.order, depth, Texture::Atlas, seq++, first, 1});
        // The item points at its record by index, since sorting moves the items but not infos_.
        // The record's pass and first quad are filled in by build() once the order is known.
        if (keepItems) {
            prep.items_.back().info = uint32_t(prep.infos_.size());
            prep.infos_.push_back({DrawnItem::Sprite, sr.object().id(), 0, 0, 1, 0, sr.color, 0.f});
        }
    }

    // The length on the screen, in pixels, of a segment of the object's plane.
    float screenLength(const Affine& m, Vec3 a, Vec3 b, uint32_t pass) const {
        const Mat4& vp = pass == 0 ? *worldVp : *screenVp;
        float ca[4], cb[4];
        vp.apply(m.apply(a), ca);
        vp.apply(m.apply(b), cb);
        // A point at or behind the camera has no usable place on the screen, so the length is
        // given as 0.
        if (ca[3] <= 0 || cb[3] <= 0) return 0.f;
        // Clip space is 2 wide, hence the half: a difference of 0.1 on a screen 1000 high is 50
        // pixels.
        float dx = (ca[0] / ca[3] - cb[0] / cb[3]) * 0.5f * screen.x,
              dy = (ca[1] / ca[3] - cb[1] / cb[3]) * 0.5f * screen.y;
        return std::sqrt(dx * dx + dy * dy);
    }

    void addText(const Text& t, const Affine& m, uint32_t pass, float depth) {
        if (t.color.a <= 0.f || t.text.empty() || prep.font_.empty()) return;
        prep.glyphs_.clear();
        int align = t.align < 0 ? 0 : (t.align > 2 ? 2 : t.align);
        float s = t.size;
        // The layout works in units of the text's size, so the wrap width is divided by it: 300 at
        // size 30 wraps at 10. Glyphs, outline width and padding stay in these units until they
        // are multiplied by s.
        Font::Box box = prep.font_.layout(world.shownText(t.text, prep.shownScratch_), align, prep.glyphs_,
                                          s > 0 ? t.wrapWidth / s : 0.f);
        if (prep.glyphs_.empty()) return;
        // The bounds start from the first glyph and later grow by the outline and the plate, so a
        // text is not culled while only its border or plate shows.
        float bx0 = prep.glyphs_[0].x0, by0 = prep.glyphs_[0].y0, bx1 = prep.glyphs_[0].x1, by1 = prep.glyphs_[0].y1;
        for (const GlyphQuad& g : prep.glyphs_) {
            bx0 = std::min(bx0, g.x0), by0 = std::min(by0, g.y0), bx1 = std::max(bx1, g.x1), by1 = std::max(by1, g.y1);
        }
        const bool outlined = t.outline.a > 0.f && t.outlineWidth > 0.f;
        const bool backed = t.backing.a > 0.f;
        const float ow = outlined ? t.outlineWidth : 0.f;
        float px0 = box.x0 - t.backingPadding.x, py0 = box.y0 - t.backingPadding.y;
        float px1 = box.x1 + t.backingPadding.x, py1 = box.y1 + t.backingPadding.y;
        bx0 -= ow, by0 -= ow, bx1 += ow, by1 += ow;
        if (backed)
            bx0 = std::min(bx0, px0), by0 = std::min(by0, py0), bx1 = std::max(bx1, px1), by1 = std::max(by1, py1);
        // Letters always read left to right: under a mirrored parent (a figure turned to face the
        // other way) a text keeps its place but not the mirroring.
        Affine tm = m;
        // A negative determinant of the x and y axes means mirroring, and turning the x axis round
        // undoes it. Axes (-1, 0) and (0, 1) give -1 and are corrected; a half turn, (-1, 0) and
        // (0, -1), gives +1 and is left as it is.
        if (tm.c0.x * tm.c1.y - tm.c0.y * tm.c1.x < 0.f) tm.c0 = tm.c0 * -1.f;
        if (!visible(tm, bx0 * s, by0 * s, bx1 * s, by1 * s, pass)) return;
        uint32_t first = uint32_t(prep.scratch_.size() / 4);
        // Plate, outline and letters are one item, drawn in this order in one batch.
        if (backed) {
            // All four corners of the plate use this one point of the font's texture, so the plate
            // can be drawn in the same batch as the letters.
            Vec2 st = prep.font_.solidTexel();
            Color bc = t.backing;
            bc.a *= t.color.a;
            push(tm, px0 * s, py0 * s, px1 * s, py1 * s, st.x, st.y, st.x, st.y, packColor(bc));
        }
        if (outlined) {
            // Eight copies of the letters around their place make the outline.
            static constexpr float kDirs[8][2] = {{1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f},
                                                  {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
            // A text that fades takes its outline and plate with it.
            Color oc = t.outline;
            oc.a *= t.color.a;
            uint32_t rgba = packColor(oc);
            for (const auto& d : kDirs) {
                float ox = d[0] * ow, oy = d[1] * ow;
                for (const GlyphQuad& g : prep.glyphs_)
                    push(tm, (g.x0 + ox) * s, (g.y0 + oy) * s, (g.x1 + ox) * s, (g.y1 + oy) * s, g.s0, g.t0, g.s1, g.t1,
                         rgba);
            }
        }
        uint32_t rgba = packColor(t.color);
        for (const GlyphQuad& g : prep.glyphs_)
            push(tm, g.x0 * s, g.y0 * s, g.x1 * s, g.y1 * s, g.s0, g.t0, g.s1, g.t1, rgba);
        // With a plate, an outline and 10 glyphs this is 1 + 80 + 10 = 91 quads. Being one item,
        // they cannot have another item sorted between them.
        uint32_t count = uint32_t(prep.scratch_.size() / 4) - first;
        prep.items_.push_back({pass, t.order, depth, Texture::Font, seq++, first, count});
        if (keepItems) {
            prep.items_.back().info = uint32_t(prep.infos_.size());
            float cap = screenLength(tm, {0, 0, 0}, {0, prep.font_.capHeight() * s, 0}, pass);
            prep.infos_.push_back(
                {DrawnItem::Text, t.object().id(), 0, 0, count, uint32_t(prep.glyphs_.size()), t.color, cap});
        }
    }
};

void RenderPrep::build(World& world, DrawList& out) {
    out.clear();
    items_.clear();
    scratch_.clear();
    infos_.clear();
    // Rectangles lay themselves out when created; after that, a new screen size or safe area
    // moves them.
    Vec2 screen = world.screenSize();
    ScreenInsets insets = world.safeArea();
    // A negative width means that no screen has been noted yet. The first build only notes the
    // current one, and later builds compare against it.
    if (laidOutFor_.x < 0) {
        laidOutFor_ = screen;
        laidOutInsets_ = insets;
    }
    // A world that follows its screen's changes has laid it out at the start of its frame.
    if (!followsScreenChanges(world) && (!(screen == laidOutFor_) || !(insets == laidOutInsets_))) {
        layOutScreen(world);
        laidOutFor_ = screen;
        laidOutInsets_ = insets;
    }

    // The main camera: the world's, or else the first active main camera.
    const Camera* cam = nullptr;
    // The loop below takes over when there is no main camera, when it is inactive, or when its
    // object has no Camera component.
    if (ObjectRef mc = world.mainCamera(); mc && mc.activeInHierarchy()) cam = mc.getComponent<Camera>();
    if (!cam)
        for (Component* c : world.componentsOf<Camera>()) {
            auto* k = static_cast<Camera*>(c);
            if (k->main && k->object().activeInHierarchy()) {
                cam = k;
                break;
            }
        }

    Mat4 worldVp = cam ? cameraViewProjection(*cam, screen) : Mat4{};
    Mat4 screenVp = screenProjection(screen);
    Walk walk{*this,
              world,
              &ComponentRegistry::typeOf<SpriteRenderer>(),
              &ComponentRegistry::typeOf<Text>(),
              &ComponentRegistry::typeOf<ScreenLayer>(),
              {},
              {0, 0, 1},
              &worldVp,
              &screenVp,
              screen,
              out.keepItems,
              0,
              {}};
    if (cam) {
        walk.camPos = cam->object().position();
        walk.camFwd = cam->object().rotation().rotate({0, 0, 1});
        out.clearColor = cam->background;
    } else {
        out.clearColor = {0.08f, 0.08f, 0.1f, 1.f};
    }
    for (ObjectRef root : world.roots()) walk.visit(root.id().index, Affine{}, 0);

    // Without a camera the world is not drawn; screen layers still are.
    if (!cam)
        items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Item& it) { return it.pass == 0; }),
                     items_.end());
    // Screen layers draw over the world in their order; passes get their final numbers.
    std::vector<uint32_t> rank(walk.layers.size() + 1, 0);
    {
        auto layers = walk.layers;
        // Layers of equal order keep the order of the walk. Layers 1, 2 and 3 with orders 5, 1 and
        // 5 get the final passes 2, 1 and 3; rank[0] stays 0 for the world.
        std::stable_sort(layers.begin(), layers.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < layers.size(); ++i) rank[layers[i].second] = uint32_t(i + 1);
    }
    for (Item& it : items_) it.pass = rank[it.pass];
    // order outranks depth, so a higher order is drawn later even if it is farther away. At equal
    // depth, items are grouped by texture to save batches. seq differs for every item, so the
    // result is the same each frame although std::sort is not stable.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;  // farther first
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.seq < b.seq;
    });

    out.vertices.reserve(scratch_.size());
    uint32_t currentPass = UINT32_MAX;
    for (const Item& it : items_) {
        if (it.pass != currentPass) {
            // A pass learns its batch count only when the next one begins; the last pass is closed
            // after the loop.
            if (!out.passes.empty())
                out.passes.back().batchCount = uint32_t(out.batches.size()) - out.passes.back().firstBatch;
            out.passes.push_back({it.pass == 0 ? worldVp : screenVp, uint32_t(out.batches.size()), 0});
            currentPass = it.pass;
        }
        if (it.info != UINT32_MAX) {
            DrawnItem info = infos_[it.info];
            info.pass = uint32_t(out.passes.size() - 1);
            info.firstQuad = uint32_t(out.vertices.size() / 4);
            out.items.push_back(info);
        }
        uint32_t left = it.quadCount, from = it.firstQuad;
        // An item may spread over several batches. If the limit were 100 and the open batch held
        // 90, an item of 25 quads would put 10 there and 15 in a new batch.
        while (left > 0) {
            DrawPass& p = out.passes.back();
            // The first test must stay first: it keeps back() from being called on an empty list,
            // and keeps a pass from adding to the batch of the pass before it.
            bool fresh = out.batches.size() == p.firstBatch || out.batches.back().texture != it.texture ||
                         out.batches.back().quadCount >= kMaxQuadsPerBatch;
            if (fresh) out.batches.push_back({it.texture, uint32_t(out.vertices.size() / 4), 0});
            DrawBatch& b = out.batches.back();
            uint32_t take = std::min(left, kMaxQuadsPerBatch - b.quadCount);
            out.vertices.insert(out.vertices.end(), scratch_.begin() + ptrdiff_t(from) * 4,
                                scratch_.begin() + ptrdiff_t(from + take) * 4);
            b.quadCount += take;
            from += take;
            left -= take;
        }
    }
    if (!out.passes.empty()) out.passes.back().batchCount = uint32_t(out.batches.size()) - out.passes.back().firstBatch;
}

}  // namespace engine

namespace engine {

// Meant for a finished list: its pass goes last and so draws over the rest. It leaves the list
// untouched when there is nothing to show.
void appendScreenNote(DrawList& list, const Font& font, Vec2 screen, std::string_view text, float lineHeight) {
    if (text.empty() || font.empty() || screen.x <= 0 || screen.y <= 0) return;
    std::vector<GlyphQuad> glyphs;
    const float s = lineHeight;
    const float margin = 0.6f;  // of a line, around the text
    // Two line heights are left free on either side: at 800 pixels and a line of 40, the text
    // wraps at 640 pixels, or 16 units.
    const Font::Box box = font.layout(text, 1, glyphs, (screen.x - 4.f * s) / s);
    if (glyphs.empty()) return;
    // Centred across, its plate's bottom a line above the screen's bottom.
    const float cx = screen.x * 0.5f, cy = s * (1.f + margin) + (box.y1 - box.y0) * s * 0.5f;
    // Takes corners in line heights around the note's centre and turns them into pixels.
    auto quad = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, uint32_t rgba) {
        x0 = cx + x0 * s, x1 = cx + x1 * s, y0 = cy + y0 * s, y1 = cy + y1 * s;
        list.vertices.push_back({x0, y0, 0, u0, v1, rgba});
        list.vertices.push_back({x1, y0, 0, u1, v1, rgba});
        list.vertices.push_back({x1, y1, 0, u1, v0, rgba});
        list.vertices.push_back({x0, y1, 0, u0, v0, rgba});
    };
    list.passes.push_back({screenProjection(screen), uint32_t(list.batches.size()), 1});
    list.batches.push_back({Texture::Font, uint32_t(list.vertices.size() / 4), 0});
    const Vec2 st = font.solidTexel();
    // The plate goes in before the letters, because quads of a batch are drawn in order and it
    // would cover them otherwise.
    quad(box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin, st.x, st.y, st.x, st.y,
         packColor({0.05f, 0.06f, 0.08f, 0.82f}));
    const uint32_t white = packColor({1, 1, 1, 1});
    for (const GlyphQuad& g : glyphs) quad(g.x0, g.y0, g.x1, g.y1, g.s0, g.t0, g.s1, g.t1, white);
    // The batch was opened with a count of 0, and now gets the plate and the glyphs.
    list.batches.back().quadCount = uint32_t(list.vertices.size() / 4) - list.batches.back().firstQuad;
}

}  // namespace engine
