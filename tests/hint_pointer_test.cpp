// The tutorial's pointers land on what their hints name, at every screen shape: the tip on the
// target's drawn rectangle, and the drawn pointer over no text of the screen.
#include "tutorial/hint_pointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bot/screen_states.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/render_components.h"
#include "engine/render/sprite_atlas.h"

using namespace engine;

namespace {

struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Where the drawn quads of an item lie on the screen, in pixels.
Box drawnBox(const DrawList& list, const DrawnItem& item, uint32_t firstQuad, uint32_t quads, Vec2 screen) {
    Box b;
    const Mat4& vp = list.passes[item.pass].viewProjection;
    for (uint32_t q = firstQuad; q < firstQuad + quads; ++q)
        for (uint32_t v = 0; v < 4; ++v) {
            const Vertex& vert = list.vertices[size_t(q) * 4 + v];
            float k[4];
            vp.apply({vert.x, vert.y, vert.z}, k);
            float x = (k[0] / k[3] + 1.f) * 0.5f * screen.x, y = (k[1] / k[3] + 1.f) * 0.5f * screen.y;
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    return b;
}

}  // namespace

TEST(HintPointer, TipGoesIntoTheTargetFromItsOwnSide) {
    const Vec2 lo{100, 50}, hi{200, 90};  // 100 wide, 40 high, centred on 150, 70
    struct Case {
        float degrees, inset;
        Vec2 tip;
    } cases[] = {
        {0, 0, {100, 70}},       // pointing right: comes in at the left edge
        {180, 0, {200, 70}},     // pointing left: the right edge
        {90, 0, {150, 50}},      // pointing up: the bottom edge
        {-90, 0, {150, 90}},     // pointing down: the top edge
        {270, 0.5f, {150, 80}},  // half way from the top edge to the middle
        {0, 1, {150, 70}},       // all the way: the middle
        {-135, 0, {170, 90}},    // down and left: comes in at the top, right of the middle
    };
    for (const Case& c : cases) {
        Vec2 tip = HintPointer::tipFor(lo, hi, c.degrees, c.inset);
        EXPECT_NEAR(tip.x, c.tip.x, 1e-3f) << c.degrees;
        EXPECT_NEAR(tip.y, c.tip.y, 1e-3f) << c.degrees;
    }
}

TEST(HintPointer, LandsOnTheNamedThingAtEveryShapeAndCoversNoText) {
    SpriteAtlas atlas;
    Font font;
    ASSERT_TRUE(atlas.load(AssetPaths::standard()));
    ASSERT_TRUE(font.load(AssetPaths::standard()));
    struct Step {
        const char* state;
        const char* pointer;
        const char* target;
    } steps[] = {
        {"tutorial1", "cloud7", "Target"}, {"tutorial3", "cloud5", "b_ability"}, {"tutorial4", "cloud6", "b_hunter"}};
    for (Vec2 screen : {Vec2{1024, 768}, Vec2{1280, 720}, Vec2{2340, 1080}, Vec2{2520, 1080}})
        for (const char* language : {"English", "Russian"})
            for (const Step& s : steps) {
                std::string where = std::string(s.state) + " at " + std::to_string(int(screen.x)) + "x" +
                                    std::to_string(int(screen.y)) + " in " + language;
                HeadlessApp app(AppOptions::inMemory());
                app.world().setScreenSize(screen);
                app.world().setSystemLanguage(language);
                std::string error;
                ASSERT_TRUE(reachScreenState(
                    app.world(), app.loader(), [&] { app.step(1.f / 60); }, s.state, error))
                    << where << ": " << error;
                World& w = app.world();
                RenderPrep prep(atlas, font);
                DrawList list;
                list.keepItems = true;
                prep.build(w, list);

                ObjectRef pointer = w.find("TutorialHints").findChild(s.pointer);
                ASSERT_TRUE(pointer && pointer.activeInHierarchy()) << where;
                ObjectRef target = w.find(s.target);
                ASSERT_TRUE(target) << where;
                // What the pointer aims at: the target's own sprite, or else its first child's.
                const SpriteRenderer* aimed = target.getComponent<SpriteRenderer>();
                if (!aimed) aimed = target.getComponentInChildren<SpriteRenderer>();
                ASSERT_TRUE(aimed) << where;
                Box pointerBox, targetBox;
                std::vector<std::pair<std::string, Box>> texts;
                for (const DrawnItem& it : list.items) {
                    ObjectRef o(&w, it.object);
                    if (it.kind == DrawnItem::Text) {
                        texts.push_back({o.name(), drawnBox(list, it, it.firstQuad + it.quadCount - it.letterQuads,
                                                            it.letterQuads, screen)});
                        continue;
                    }
                    if (o == pointer) pointerBox = drawnBox(list, it, it.firstQuad, it.quadCount, screen);
                    if (o == aimed->object()) targetBox = drawnBox(list, it, it.firstQuad, it.quadCount, screen);
                }
                ASSERT_LT(pointerBox.x0, pointerBox.x1) << where << ": the pointer is drawn";
                ASSERT_LT(targetBox.x0, targetBox.x1) << where << ": " << s.target << " is drawn";
                Vec2 tip{pointer.position().x, pointer.position().y};
                EXPECT_TRUE(targetBox.contains(tip))
                    << where << ": the tip " << tip.x << "," << tip.y << " is off " << s.target << " (" << targetBox.x0
                    << "," << targetBox.y0 << " to " << targetBox.x1 << "," << targetBox.y1 << ")";
                EXPECT_TRUE(pointerBox.x0 >= 0 && pointerBox.y0 >= 0 && pointerBox.x1 <= screen.x &&
                            pointerBox.y1 <= screen.y)
                    << where << ": the pointer leaves the screen";
                for (const auto& [name, box] : texts)
                    EXPECT_FALSE(pointerBox.overlaps(box)) << where << ": the pointer covers the text of " << name;
            }
}
