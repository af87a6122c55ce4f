// Drawing preparation: cameras, sorting, batching, mirroring, screen layers, atlas and font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/fault_screen.h"
#include "engine/render/font.h"
#include "engine/render/render_components.h"
#include "engine/render/sprite_atlas.h"

using namespace engine;

namespace {

// A 64x32 atlas: "t/a" fills the left half, "t/b" a 16x16 square on the right.
SpriteAtlas testAtlas() {
    Image im;
    im.width = 64;
    im.height = 32;
    im.rgba.assign(64 * 32 * 4, 255);
    SpriteAtlas atlas;
    EXPECT_TRUE(atlas.loadFrom("atlas 64 32\nt/a 0 0 32 32\nt/b 32 0 16 16\n", im, "test atlas"));
    return atlas;
}

const Font& sharedFont() {
    static Font font;
    static bool loaded = font.load(AssetPaths::standard());
    EXPECT_TRUE(loaded);
    return font;
}

struct Scene {
    World world;
    SpriteAtlas atlas = testAtlas();
    RenderPrep prep{atlas, sharedFont()};
    DrawList list;

    Scene() { world.setScreenSize({1280, 720}); }
    ObjectRef camera(Vec3 pos, bool ortho = false) {
        ObjectRef c = world.create("Camera");
        c.setPosition(pos);
        auto& cam = c.addComponent<Camera>();
        cam.orthographic = ortho;
        world.setMainCamera(c);
        return c;
    }
    SpriteRenderer& sprite(const char* name, Vec3 pos, int order = 0, ObjectRef parent = {}) {
        ObjectRef o = world.create(name, parent);
        o.setPosition(pos);
        auto& s = o.addComponent<SpriteRenderer>();
        s.sprite = Sprite::named("t/a");
        s.order = order;
        return s;
    }
    Text& text(const char* name, Vec3 pos, const char* str, int order = 0, ObjectRef parent = {}) {
        ObjectRef o = world.create(name, parent);
        o.setPosition(pos);
        auto& t = o.addComponent<Text>();
        t.text = str;
        t.order = order;
        return t;
    }
    void build() { prep.build(world, list); }
    // The centre of quad i in vertex space.
    Vec3 centre(size_t quad) const {
        Vec3 c;
        for (int k = 0; k < 4; ++k) {
            const Vertex& v = list.vertices[quad * 4 + size_t(k)];
            c += Vec3{v.x, v.y, v.z} * 0.25f;
        }
        return c;
    }
};

Vec2 toPixels(const Mat4& m, Vec3 p, Vec2 screen) {
    float c[4];
    m.apply(p, c);
    return {(c[0] / c[3] + 1.f) * 0.5f * screen.x, (c[1] / c[3] + 1.f) * 0.5f * screen.y};
}

}  // namespace

// What the player sees through the camera matrix is what pointer rays and world points hit.
TEST(RenderCamera, MatrixAgreesWithScreenRaysAndPoints) {
    struct Case {
        Vec3 pos;
        Vec3 euler;
        bool ortho;
        float fov, hfov = 0;
    } cases[] = {{{0, 2, -18}, {0, 0, 0}, false, 60},
                 {{10, 5, -26}, {10, 0, 0}, false, 40},
                 {{-3, 1, -10}, {0, 0, 0}, true, 60},
                 {{4, -2, -5}, {0, 15, 5}, false, 75},
                 {{20, 9, -18}, {0, 0, 0}, false, 60, 116}};
    const Vec3 points[] = {{0, 0, 0}, {5, 3, 0}, {-7, -1, 0}, {2, 8, 4}};
    for (const Case& k : cases) {
        Scene s;
        ObjectRef c = s.camera(k.pos, k.ortho);
        c.setEulerAngles(k.euler);
        auto* cam = c.getComponent<Camera>();
        cam->fieldOfView = k.fov;
        cam->horizontalFieldOfView = k.hfov;
        cam->orthoSize = 6;
        Vec2 screen = s.world.screenSize();
        Mat4 vp = cameraViewProjection(*cam, screen);
        for (Vec3 p : points) {
            Vec2 px = toPixels(vp, p, screen);
            Vec3 expect = cam->worldToScreenPoint(p);
            EXPECT_NEAR(px.x, expect.x, 0.05f);
            EXPECT_NEAR(px.y, expect.y, 0.05f);
            Vec3 origin, dir;
            cam->screenPointToRay(px, origin, dir);
            Vec3 toP = p - origin;
            Vec3 off = toP - dir * dot(toP, dir);  // distance of p from the ray
            EXPECT_LT(off.length(), 1e-3f) << "camera at " << k.pos.x << "," << k.pos.y << "," << k.pos.z;
            Vec3 back = cam->screenToWorldPoint(px, expect.z);
            EXPECT_LT((back - p).length(), 1e-3f);
        }
    }
}

TEST(RenderCamera, HorizontalFieldOfViewHoldsOnEveryScreenShape) {
    // At 18 units the view must reach 18 x tan 58 to either side; where 60 degrees of height
    // already give more (a screen wider than about 2.8:1), the view keeps those 60 degrees.
    const float reach = 18.f * std::tan(58.f * kDegToRad);
    for (Vec2 screen : {Vec2{1024, 768}, Vec2{1280, 720}, Vec2{2520, 1080}, Vec2{3300, 1000}}) {
        Scene s;
        s.world.setScreenSize(screen);
        ObjectRef c = s.camera({20, 9, -18}, false);
        auto* cam = c.getComponent<Camera>();
        cam->fieldOfView = 60;
        cam->horizontalFieldOfView = 116;
        const float aspect = screen.x / screen.y;
        const bool tall = reach / 18.f / aspect > std::tan(30.f * kDegToRad);
        const Vec3 edge = cam->worldToScreenPoint({20 + reach, 9, 0});
        if (tall) {
            EXPECT_NEAR(edge.x, screen.x, 0.05f) << screen.x << "x" << screen.y;
            EXPECT_NEAR(cam->tanHalfHeight() * aspect, reach / 18.f, 1e-5f);
        } else {
            EXPECT_LT(edge.x, screen.x - 10) << "the 60 degrees of height show more than asked";
            EXPECT_NEAR(cam->tanHalfHeight(), std::tan(30.f * kDegToRad), 1e-6f);
        }
    }
}

TEST(RenderPrep, SortsByOrderThenFarthestFirstAndBatchesByTexture) {
    Scene s;
    s.camera({0, 0, -10});
    s.sprite("front", {0, 0, 0}, 0);
    s.sprite("far", {1, 0, 5}, 0);
    s.sprite("top", {2, 0, 8}, 3);
    s.text("label", {3, 0, 0}, "Hi", 1);
    s.sprite("near", {4, 0, -2}, 0);
    s.build();
    // far (depth 15), front (10), near (8) at order 0; the text at 1; top at 3.
    ASSERT_EQ(s.list.quads(), 6u);
    EXPECT_NEAR(s.centre(0).x, 1, 1e-4);
    EXPECT_NEAR(s.centre(1).x, 0, 1e-4);
    EXPECT_NEAR(s.centre(2).x, 4, 1e-4);
    EXPECT_NEAR(s.centre(5).x, 2, 1e-4);
    ASSERT_EQ(s.list.batches.size(), 3u);
    EXPECT_EQ(s.list.batches[0].texture, Texture::Atlas);
    EXPECT_EQ(s.list.batches[0].quadCount, 3u);
    EXPECT_EQ(s.list.batches[1].texture, Texture::Font);
    EXPECT_EQ(s.list.batches[1].quadCount, 2u);
    EXPECT_EQ(s.list.batches[2].firstQuad, 5u);
}

TEST(RenderPrep, BattleSizedFrameTakesAHandfulOfDrawCalls) {
    Scene s;
    s.camera({0, 0, -20});
    for (int i = 0; i < 2000; ++i)
        s.sprite("s", {-19.f + float(i % 50) * 0.75f, -9.f + float(i / 50) * 0.45f, float(i % 7)}, i % 3);
    for (int i = 0; i < 200; ++i) s.text("t", {-15.f + float(i % 20), -5.f + float(i / 20), 0}, "123", 10);
    s.build();
    // Consecutive sprite orders share the atlas, so one call draws them; the texts take another.
    EXPECT_EQ(s.list.drawCalls(), 2u);
    EXPECT_EQ(s.list.quads(), 2000u + 600u);
}

TEST(RenderPrep, WhatCannotShowIsLeftOut) {
    Scene s;
    s.camera({0, 0, -10});  // sees about +-10.3 by +-5.8 units at z 0
    s.sprite("inside", {0, 0, 0});
    s.sprite("straddling", {10.4f, 0, 0});
    s.sprite("right", {11, 0, 0});
    s.sprite("above", {0, 6.2f, 0});
    s.sprite("behind", {0, 0, -12});
    s.sprite("farAndWide", {30, 0, 50});  // farther away the view is wider
    s.text("offText", {-13, 0, 0}, "far left");
    s.text("edgeText", {-10.5f, 0, 0}, "edge", 0).align = 0;
    ObjectRef hud = s.world.create("Hud");
    hud.addComponent<ScreenLayer>();
    s.sprite("offScreen", {1300, 100, 0}, 0, hud).size = {10, 10};
    s.sprite("onScreen", {1275, 100, 0}, 0, hud).size = {20, 20};
    s.build();
    std::vector<float> xs;
    for (size_t q = 0; q < s.list.quads(); ++q) xs.push_back(s.centre(q).x);
    // inside, straddling, farAndWide, the four letters of "edge", and onScreen.
    ASSERT_EQ(s.list.quads(), 8u);
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 30.f), 1);
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 1275.f), 1);
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 10.4f), 1);
}

TEST(RenderPrep, MirroringFlipsAndOwnSize) {
    Scene s;
    s.camera({0, 0, -10});
    SpriteRenderer& plain = s.sprite("plain", {0, 0, 0});
    SpriteRenderer& mirrored = s.sprite("mirrored", {0, 0, 0});
    mirrored.object().setLocalScale({-2, 1, 1});
    SpriteRenderer& flipped = s.sprite("flipped", {0, 0, 0});
    flipped.flipX = true;
    plain.order = 0, mirrored.order = 1, flipped.order = 2;
    s.build();
    ASSERT_EQ(s.list.quads(), 3u);
    const Vertex* v = s.list.vertices.data();
    // Own size: 32 atlas pixels at 64 per unit is half a unit, centred on the pivot.
    EXPECT_NEAR(v[0].x, -0.25f, 1e-5);
    EXPECT_NEAR(v[1].x, 0.25f, 1e-5);
    EXPECT_NEAR(v[2].y, 0.25f, 1e-5);
    // A negative scale mirrors the quad: its first corner is on the right.
    EXPECT_NEAR(v[4].x, 0.5f, 1e-5);
    EXPECT_NEAR(v[5].x, -0.5f, 1e-5);
    EXPECT_EQ(v[4].u, v[0].u);
    // flipX keeps the corners and swaps the texture's sides.
    EXPECT_EQ(v[8].x, v[0].x);
    EXPECT_EQ(v[8].u, v[1].u);
    EXPECT_EQ(v[9].u, v[0].u);
}

TEST(RenderPrep, TextUnderAMirroredParentStillReadsLeftToRight) {
    Scene s;
    s.camera({0, 0, -10});
    s.text("plain", {0, 0, 0}, "GUARD", 0);
    ObjectRef figure = s.world.create("figure");
    figure.setLocalScale({-1, 1, 1});  // turned to face the other way
    s.text("label", {0, 0, 0}, "GUARD", 1, figure).align = 0;
    ObjectRef left = s.world.create("left");
    left.setLocalScale({-1, 1, 1});
    s.text("plainLeft", {0, 0, 0}, "GUARD", 2, left);
    s.text("plainAligned", {0, 0, 0}, "GUARD", 3).align = 0;
    s.build();
    const size_t n = s.list.quads() / 4;
    ASSERT_EQ(n * 4, s.list.quads());
    const Vertex* v = s.list.vertices.data();
    // Centred: the mirrored label draws exactly where the plain one does, letter for letter.
    for (size_t i = 0; i < n * 4; ++i) {
        EXPECT_EQ(v[i].x, v[2 * n * 4 + i].x) << i;
        EXPECT_EQ(v[i].u, v[2 * n * 4 + i].u) << i;
    }
    // Left-aligned: it reads left to right from its place (each letter's left corner on the left).
    for (size_t q = 0; q < n; ++q) {
        EXPECT_LT(v[(n + q) * 4].x, v[(n + q) * 4 + 1].x) << q;
        EXPECT_EQ(v[(n + q) * 4].x, v[(3 * n + q) * 4].x) << q;
    }
}

TEST(RenderPrep, ColourIsPremultipliedAndInvisibleOrInactiveDrawNothing) {
    Scene s;
    s.camera({0, 0, -10});
    s.sprite("half", {0, 0, 0}).color = {1, 0.5f, 0, 0.5f};
    s.sprite("clear", {0, 0, 0}).color.a = 0;
    s.sprite("off", {0, 0, 0}).object().setActive(false);
    ObjectRef parentOff = s.world.create("parentOff");
    s.sprite("child", {0, 0, 0}, 0, parentOff);
    parentOff.setActive(false);
    s.build();
    ASSERT_EQ(s.list.quads(), 1u);
    const auto* c = reinterpret_cast<const uint8_t*>(&s.list.vertices[0].rgba);
    EXPECT_EQ(c[0], 128);
    EXPECT_EQ(c[1], 64);
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[3], 128);
}

TEST(RenderPrep, ScreenLayersDrawInPixelsOverTheWorldInTheirOrder) {
    Scene s;
    s.camera({0, 0, -10});
    s.sprite("world", {0, 0, 0}, 50);
    ObjectRef hud = s.world.create("Hud");
    hud.addComponent<ScreenLayer>().order = 200;
    ObjectRef menu = s.world.create("Menu");
    menu.addComponent<ScreenLayer>().order = 100;
    SpriteRenderer& corner = s.sprite("corner", {0, 0, 0}, -5, hud);
    auto& rect = corner.object().addComponent<UiRect>();
    rect.size = {100, 40};
    rect.anchor = {1, 1};
    rect.anchoredPosition = {-60, -30};
    rect.layout();
    s.sprite("menuItem", {0, 0, 0}, 0, menu).size = {10, 10};
    s.build();
    ASSERT_EQ(s.list.passes.size(), 3u);
    ASSERT_EQ(s.list.quads(), 3u);
    // The world first, then the menu layer (order 100), then the hud (200).
    EXPECT_NEAR(s.centre(0).x, 0, 1e-4);
    EXPECT_NEAR(s.centre(1).x, 0, 1e-4);
    // Size 0 on a layer takes the rectangle's size, placed from the top-right corner.
    EXPECT_NEAR(s.centre(2).x, 1220, 1e-3);
    EXPECT_NEAR(s.centre(2).y, 690, 1e-3);
    EXPECT_NEAR(s.list.vertices[9].x - s.list.vertices[8].x, 100, 1e-3);
    Vec2 px = toPixels(s.list.passes[2].viewProjection, s.centre(2), {1280, 720});
    EXPECT_NEAR(px.x, 1220, 1e-2);
    // A new screen size lays the rectangles out again.
    s.world.setScreenSize({800, 600});
    s.build();
    EXPECT_NEAR(s.centre(2).x, 740, 1e-3);
    EXPECT_NEAR(s.centre(2).y, 570, 1e-3);
}

TEST(RenderPrep, WithoutCameraOnlyScreenLayersDraw) {
    Scene s;
    s.sprite("world", {0, 0, 0});
    ObjectRef hud = s.world.create("Hud");
    hud.addComponent<ScreenLayer>();
    s.text("t", {100, 100, 0}, "ok", 0, hud);
    s.build();
    ASSERT_EQ(s.list.batches.size(), 1u);
    EXPECT_EQ(s.list.batches[0].texture, Texture::Font);
}

// A layer laid out for a 720-unit-high screen: on a screen twice as high everything on it is
// twice as large in pixels, in the same place relative to the screen, and a finger finds it there.
TEST(RenderPrep, ScaledScreenLayerKeepsSizesRelativeToTheHeightAndKeepsClearOfTheInsets) {
    Scene s;
    ObjectRef hud = s.world.create("Hud");
    hud.addComponent<ScreenLayer>().referenceHeight = 720;
    SpriteRenderer& corner = s.sprite("corner", {0, 0, 0}, 0, hud);
    auto& rect = corner.object().addComponent<UiRect>();
    rect.size = {100, 40};
    rect.anchor = {1, 1};
    rect.anchoredPosition = {-60, -30};
    rect.layout();
    // A child rectangle anchored to its parent's lower-left corner.
    SpriteRenderer& inner = s.sprite("inner", {0, 0, 0}, 1, corner.object());
    auto& innerRect = inner.object().addComponent<UiRect>();
    innerRect.size = {20, 10};
    innerRect.pivot = {0, 0};
    inner.pivot = {0, 0};
    innerRect.layout();
    struct Case {
        Vec2 screen;
        ScreenInsets insets;
        bool safe;
        Vec2 centre, size, innerCorner;
    } cases[] = {
        {{1280, 720}, {}, true, {1220, 690}, {100, 40}, {1170, 670}},
        {{2560, 1440}, {}, true, {2440, 1380}, {200, 80}, {2340, 1340}},
        {{1600, 720}, {}, true, {1540, 690}, {100, 40}, {1490, 670}},
        // A notch on the right and a bar at the top: the corner keeps clear of both.
        {{2560, 1440}, {40, 90, 30, 0}, true, {2350, 1350}, {200, 80}, {2250, 1310}},
        // A rectangle that asks for the whole screen ignores them.
        {{2560, 1440}, {40, 90, 30, 0}, false, {2440, 1380}, {200, 80}, {2340, 1340}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.screen.x << "x" << k.screen.y << " safe " << k.safe);
        s.world.setScreenSize(k.screen);
        s.world.setSafeArea(k.insets);
        rect.safeArea = k.safe;
        rect.layout();
        innerRect.layout();
        s.build();
        ASSERT_EQ(s.list.quads(), 2u);
        EXPECT_NEAR(s.centre(0).x, k.centre.x, 1e-2);
        EXPECT_NEAR(s.centre(0).y, k.centre.y, 1e-2);
        EXPECT_NEAR(s.list.vertices[1].x - s.list.vertices[0].x, k.size.x, 1e-2);
        EXPECT_NEAR(s.list.vertices[2].y - s.list.vertices[1].y, k.size.y, 1e-2);
        EXPECT_NEAR(s.list.vertices[4].x, k.innerCorner.x, 1e-2);
        EXPECT_NEAR(s.list.vertices[4].y, k.innerCorner.y, 1e-2);
        EXPECT_TRUE(rect.contains({k.centre.x + k.size.x * 0.49f, k.centre.y}));
        EXPECT_FALSE(rect.contains({k.centre.x + k.size.x * 0.51f, k.centre.y}));
    }
    // The build alone lays the layer out again when the screen or its insets change.
    s.world.setScreenSize({1280, 720});
    s.world.setSafeArea({});
    rect.safeArea = true;
    s.build();
    s.world.setSafeArea({0, 20, 0, 0});
    s.build();
    EXPECT_NEAR(s.centre(0).x, 1200, 1e-2);
}

// Outline and plate are part of the text's own item: one batch, drawn under the letters.
TEST(RenderPrep, TextOutlineAndPlateDrawWithTheLettersAndItemsTellWhatIsWhat) {
    Scene s;
    s.list.keepItems = true;
    ObjectRef hud = s.world.create("Hud");
    hud.addComponent<ScreenLayer>().referenceHeight = 360;
    Text& t = s.text("t", {100, 100, 0}, "Ab", 0, hud);
    t.size = 30;
    t.outline = {0, 0, 0, 1};
    t.backing = {0.1f, 0.1f, 0.1f, 0.5f};
    s.sprite("icon", {300, 100, 0}, -1, hud).size = {10, 10};
    s.build();
    ASSERT_EQ(s.list.batches.size(), 2u);
    EXPECT_EQ(s.list.batches[1].texture, Texture::Font);
    // The plate, eight outline copies of the two letters, then the letters.
    EXPECT_EQ(s.list.batches[1].quadCount, 1u + 8u * 2u + 2u);
    ASSERT_EQ(s.list.items.size(), 2u);
    const DrawnItem& icon = s.list.items[0];
    const DrawnItem& text = s.list.items[1];
    EXPECT_EQ(icon.kind, DrawnItem::Sprite);
    EXPECT_EQ(icon.object, s.world.find("icon").id());
    EXPECT_EQ(text.kind, DrawnItem::Text);
    EXPECT_EQ(text.firstQuad, 1u);
    EXPECT_EQ(text.quadCount, 19u);
    EXPECT_EQ(text.letterQuads, 2u);
    // Capitals of a 30-unit line on a layer at twice its reference height.
    EXPECT_NEAR(text.capPixels, sharedFont().capHeight() * 30 * 2, 0.05);
    EXPECT_GT(sharedFont().capHeight(), 0.55f);
    EXPECT_LT(sharedFont().capHeight(), 0.7f);
    // The plate is one flat colour: all four corners sample the font's solid texel.
    const Vertex* plate = &s.list.vertices[4];
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(plate[k].u, sharedFont().solidTexel().x);
        EXPECT_FLOAT_EQ(plate[k].v, sharedFont().solidTexel().y);
    }
    const Image& im = sharedFont().image();
    Vec2 st = sharedFont().solidTexel();
    size_t texel = (size_t(st.y * float(im.height)) * size_t(im.width) + size_t(st.x * float(im.width))) * 4;
    EXPECT_EQ(im.rgba[texel + 3], 255);
    // The plate reaches beyond the letters on every side.
    float lettersX0 = s.list.vertices[size_t(text.firstQuad + 17) * 4].x;
    EXPECT_LT(plate[0].x, lettersX0);
    // An empty text (the tutorial's level text, which has no level to name) shows no plate.
    t.text.clear();
    s.build();
    ASSERT_EQ(s.list.items.size(), 1u);
    EXPECT_EQ(s.list.items[0].kind, DrawnItem::Sprite);
    s.list.keepItems = false;
    s.build();
    EXPECT_TRUE(s.list.items.empty());
}

TEST(SpriteAtlas, MissingSpriteIsReportedOnceAndDrawsNothing) {
    LogCapture log;
    Scene s;
    s.camera({0, 0, -10});
    s.sprite("ghost", {0, 0, 0}).sprite = Sprite::named("t/nope");
    s.sprite("ghost2", {0, 0, 0}).sprite = Sprite::named("t/nope");
    s.sprite("ok", {0, 0, 0}).sprite = Sprite::named("t/b");
    s.build();
    s.build();
    EXPECT_EQ(s.list.quads(), 1u);
    size_t mentions = 0;
    for (const auto& l : log.lines()) mentions += l.find("'t/nope'") != std::string::npos;
    EXPECT_EQ(mentions, 1u);
}

TEST(SpriteAtlas, BadAtlasFilesAreNamedAndLeaveItEmpty) {
    struct Case {
        const char* index;
        const char* expect;
    } cases[] = {{"atlas 64 32\nt/a 0 0 32 40\n", "line 2"},
                 {"atlas 32 32\nt/a 0 0 8 8\n", "does not match"},
                 {"nonsense", "does not match"}};
    for (const Case& k : cases) {
        LogCapture log;
        Image im;
        im.width = 64;
        im.height = 32;
        im.rgba.assign(64 * 32 * 4, 0);
        SpriteAtlas atlas;
        EXPECT_FALSE(atlas.loadFrom(k.index, im, "broken.txt"));
        EXPECT_TRUE(atlas.empty());
        EXPECT_TRUE(log.contains("broken.txt")) << k.index;
        EXPECT_TRUE(log.contains(k.expect)) << k.index;
    }
    LogCapture log;
    SpriteAtlas atlas;
    EXPECT_FALSE(atlas.load(AssetPaths({"/nonexistent"})));
    EXPECT_TRUE(log.contains("atlas.png"));
    std::string error;
    EXPECT_FALSE(decodeImage({'n', 'o', 't', 'p', 'n', 'g'}, error));
    EXPECT_FALSE(error.empty());
}

TEST(Font, BakesLatinAndCyrillicAndAligns) {
    const Font& f = sharedFont();
    ASSERT_FALSE(f.empty());
    for (uint32_t cp : {uint32_t('A'), uint32_t('z'), 0x416u /* Ж */, 0x44Fu /* я */, 0x451u /* ё */})
        EXPECT_TRUE(f.hasGlyph(cp)) << cp;
    std::vector<GlyphQuad> left, centre, right;
    f.layout("Жук", 0, left);
    f.layout("Жук", 1, centre);
    f.layout("Жук", 2, right);
    ASSERT_EQ(left.size(), 3u);
    float w = f.width("Жук");
    EXPECT_GT(w, 1.f);
    EXPECT_GE(left.front().x0, -0.05f);
    EXPECT_NEAR(centre.front().x0, left.front().x0 - w / 2, 1e-4);
    EXPECT_NEAR(right.front().x0, left.front().x0 - w, 1e-4);
    // A line of height 1 is centred on y 0: capitals sit inside it.
    EXPECT_GT(left.front().y1, 0.2f);
    EXPECT_LT(left.front().y1, 0.5f);
    EXPECT_LT(left.front().y0, 0.f);
    // Two lines stack downwards; a letter the font lacks still takes a place.
    std::vector<GlyphQuad> two;
    f.layout("A\nB", 0, two);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_LT(two[1].y1, two[0].y0);
    std::vector<GlyphQuad> odd;
    f.layout(
        "a\xE4\xB8\x80"
        "b",
        0, odd);
    EXPECT_EQ(odd.size(), 3u);
}

TEST(Font, ReadsTheBakedIndexAndNamesBadFiles) {
    auto coverage = [] {
        Image im;
        im.width = im.height = 16;
        im.rgba.assign(16 * 16 * 4, 255);
        im.rgba[3] = 200;  // white letters, their coverage as alpha
        im.rgba[7] = 0;
        return im;
    };
    const std::string header = "font 16 16 8 6 -2 0 5 2\n";
    const std::string question = "63 0 0 4 6 0.5 -6 5 4.5 0\n";
    Font good;
    ASSERT_TRUE(good.loadFrom(header + question, coverage(), "good.txt"));
    // A letter the font lacks takes the place of '?': its box from the pen, its texels.
    std::vector<GlyphQuad> quads;
    good.layout("A?", 0, quads);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[1].x0 - quads[0].x0, 5.f / 8);
    EXPECT_FLOAT_EQ(quads[0].x1 - quads[0].x0, 4.f / 8);
    EXPECT_FLOAT_EQ(quads[0].s1, 4.f / 16);
    EXPECT_FLOAT_EQ(quads[0].t1, 6.f / 16);
    EXPECT_FLOAT_EQ(good.capHeight(), 5.f / 8);
    EXPECT_FLOAT_EQ(good.solidTexel().x, 1.f / 16);
    EXPECT_FLOAT_EQ(good.solidTexel().y, 15.f / 16);
    // The coverage is premultiplied white.
    EXPECT_EQ(good.image().rgba[0], 200);
    EXPECT_EQ(good.image().rgba[3], 200);
    EXPECT_EQ(good.image().rgba[4], 0);

    struct Case {
        std::string index;
        const char* expect;
    } cases[] = {{header + "63 0 0 4 20 0 -6 5 4 0\n", "line 2"},
                 {header + question + question, "line 3"},
                 {header + "65 0 0 4 6 0 -6 5 4 0\n", "no '?'"},
                 {"font 32 32 8 6 -2 0 5 2\n" + question, "does not match"},
                 {"font 16 16 8 6 -2 0 5 0\n" + question, "does not match"},
                 {"nonsense", "does not match"}};
    for (const Case& k : cases) {
        LogCapture log;
        Font font;
        EXPECT_FALSE(font.loadFrom(k.index, coverage(), "broken.txt")) << k.index;
        EXPECT_TRUE(font.empty());
        EXPECT_TRUE(log.contains("broken.txt")) << k.index;
        EXPECT_TRUE(log.contains(k.expect)) << k.index;
    }
    LogCapture log;
    Font missing;
    EXPECT_FALSE(missing.load(AssetPaths({"/nonexistent"})));
    EXPECT_TRUE(log.contains("font.png"));
}

TEST(Font, WrapsAtSpacesAndBreaksOverlongWordsWithinTheWidth) {
    const Font& f = sharedFont();
    const float word = f.width("word"), space = f.width("word word") - 2 * word, hyphen = f.width("-");
    const char* soft = "word\xC2\xADword";  // a soft hyphen between the two halves
    struct Case {
        const char* text;
        float wrap;
        int lines;
        size_t glyphs;  // letters drawn, hyphens included
    } cases[] = {
        {"word word word", 0, 1, 12},
        {"word word word", 3 * word + 2 * space + 0.01f, 1, 12},
        {"word word word", 2 * word + space + 0.01f, 2, 12},
        {"word word word", word + 0.01f, 3, 12},
        // '\n' still breaks; spaces where a line breaks are not drawn.
        {"word\nword word", 10 * word, 2, 12},
        {"", word, 1, 0},
        // A soft hyphen shows only where the word breaks at it.
        {soft, 0, 1, 8},
        {soft, word + hyphen + 0.01f, 2, 9},
        // A word wider than a line breaks after the last letter that fits with a hyphen.
        {"wordwordword", 2 * word + 0.01f, 2, 13},
        {"wordwordword", word + 0.01f, 4, 15},
    };
    for (const Case& k : cases) {
        std::vector<GlyphQuad> quads;
        Font::Box box = f.layout(k.text, 1, quads, k.wrap);
        EXPECT_EQ(box.lines, k.lines) << k.text << " in " << k.wrap;
        EXPECT_EQ(quads.size(), k.glyphs) << k.text << " in " << k.wrap;
        if (k.wrap > 0) {
            EXPECT_LE(box.x1 - box.x0, k.wrap + 1e-4) << k.text << " in " << k.wrap;
        }
    }
    EXPECT_NEAR(f.width(soft), 2 * word, 1e-5) << "an unbroken soft hyphen takes no room";
    // The block of lines stays centred on y 0.
    std::vector<GlyphQuad> quads;
    Font::Box box = f.layout("word word word", 0, quads, word);
    EXPECT_NEAR(box.y0, -box.y1, 1e-5);
    EXPECT_GT(box.y1 - box.y0, 2.99f);
}

TEST(Font, DecodesUtf8AndReplacesBrokenBytes) {
    EXPECT_EQ(Font::decodeUtf8("Привет").size(), 6u);
    EXPECT_EQ(Font::decodeUtf8("\xD0\x9F")[0], 0x41Fu);
    auto bad = Font::decodeUtf8(
        "a\xD0"
        "b\xFF");
    ASSERT_EQ(bad.size(), 4u);
    EXPECT_EQ(bad[1], 0xFFFDu);
    EXPECT_EQ(bad[2], uint32_t('b'));
    EXPECT_EQ(bad[3], 0xFFFDu);
    LogCapture log;
    Font f;
    EXPECT_FALSE(f.loadFrom("junk", Image{}, "junk.txt"));
    EXPECT_TRUE(log.contains("junk.txt"));
    std::vector<GlyphQuad> none;
    f.layout("abc", 0, none);
    EXPECT_TRUE(none.empty());
}

// The screen of a game that cannot go on shows the whole message inside the screen, wrapped at
// spaces and inside words too long for a line, on every shape of screen.
TEST(FaultScreen, TheWholeMessageFitsOnEveryScreen) {
    const std::string message =
        "cannot load scene 'MainMenu': prefabs/menu/a_prefab_with_a_name_far_too_long_for_one_line_of_a_small_"
        "screen_at_all.json: /object/components/0/position: expected [x, y, z]";
    SpriteAtlas atlas = testAtlas();
    for (const char* language : {"English", "Russian"}) {
        FaultScreen screen(message, language, true);
        RenderPrep prep{atlas, sharedFont()};
        for (Vec2 size : {Vec2{1024, 768}, Vec2{1280, 720}, Vec2{2340, 1080}, Vec2{2560, 1080}, Vec2{320, 240}}) {
            DrawList list;
            prep.build(screen.world(sharedFont(), size), list);
            ASSERT_GT(list.quads(), 40u) << size.x;
            for (const Vertex& v : list.vertices) {
                EXPECT_GE(v.x, 0.f) << language << " " << size.x;
                EXPECT_LE(v.x, size.x) << language << " " << size.x;
                EXPECT_GE(v.y, 0.f) << language << " " << size.x;
                EXPECT_LE(v.y, size.y) << language << " " << size.x;
            }
            // Nothing is lost or reordered by the wrapping: the lines put together are the message.
            std::string joined;
            for (const std::string& line : screen.lines()) joined += line;
            std::string unspaced = message;
            std::erase(unspaced, ' ');
            std::erase(joined, ' ');
            EXPECT_EQ(joined, unspaced) << size.x;
            EXPECT_GT(screen.lines().size(), 1u);
        }
    }
}
