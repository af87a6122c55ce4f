// The names over hired allies in the real battle: shown when an ally arrives, gone a few seconds
// later, and never two over one another, however many are hired at once; the hero carries a mark
// just over his head instead of a name far above it.
#include "battle/allies/ally_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawn_box.h"
#include "engine/render/render_components.h"
#include "scene_battle.h"

using namespace engine;
using drawn::Box;
using drawn::drawnBox;

namespace {

using scene_battle::kFrame;

struct Battle : scene_battle::Fixture {
    explicit Battle(Vec2 screen = {1280, 720}, int zoom = 2)
        : Fixture({.seed = 6, .screen = screen, .stored = {{"zoom", zoom}}, .waves = false}) {
        hub.broadcast("ReceiveGold", int32_t(5000));
    }
    void hire(const char* button) { hub.broadcast("ButtonPress", w.find(button)); }
    // The names on the screen now, with what they cover.
    std::vector<std::pair<std::string, Box>> names() {
        std::vector<std::pair<std::string, Box>> out;
        for (Component* c : w.componentsOf<AllyLabel>()) {
            ObjectRef o = c->object();
            if (w.isAsset(o.id()) || !o.activeInHierarchy()) continue;
            if (static_cast<AllyLabel*>(c)->shown() <= 0.f) continue;
            out.push_back({o.getComponent<Text>()->text, drawnBox(w, o)});
        }
        return out;
    }
};

}  // namespace

TEST(AllyLabel, ANameShowsWhenTheAllyArrivesAndGoesAfterAFewSeconds) {
    Battle b;
    b.hire("b_guard");
    b.run(0.5f);
    auto names = b.names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].first, "GUARD");
    EXPECT_TRUE(names[0].second.inside(1280, 720));

    // A pause holds it.
    b.hire("b_pause");
    b.run(10.f);
    EXPECT_EQ(b.names().size(), 1u) << "paused";
    b.hire("b_play");
    b.run(5.f);
    EXPECT_TRUE(b.names().empty()) << "gone some seconds after the hire";
}

TEST(AllyLabel, AlliesHiredTogetherShowOneNameEachPlace) {
    Battle b;
    // Three hunters at the same spot, two guards and two cannons where their spots fall.
    for (const char* button : {"b_hunter", "b_hunter", "b_guard", "b_cannon", "b_hunter", "b_guard", "b_cannon"})
        b.hire(button);
    bool hunterShown = false;
    for (int step = 0; step < 40; ++step) {
        b.run(0.1f);
        auto names = b.names();
        for (size_t i = 0; i < names.size(); ++i) {
            hunterShown |= names[i].first == "HUNTER";
            for (size_t j = i + 1; j < names.size(); ++j)
                EXPECT_FALSE(names[i].second.overlaps(names[j].second))
                    << names[i].first << " over " << names[j].first << " at " << (step + 1) * 0.1f << " s";
        }
    }
    EXPECT_TRUE(hunterShown) << "the hunters' spot still shows a name";
}

TEST(AllyLabel, TheHerosMarkHangsJustOverHisHead) {
    Battle b;
    b.run(0.5f);
    ObjectRef hero = b.w.find("Hero");
    ObjectRef mark = b.w.find("HeroName").findChild("mark");
    ASSERT_TRUE(mark);
    const Box head = drawnBox(b.w, hero), m = drawnBox(b.w, mark);
    ASSERT_FALSE(head.empty());
    // Above the figure and its reload bar, less than a figure's height over it, centred on it.
    EXPECT_GT(m.y0, head.y1 - 1) << "over his head";
    EXPECT_LT(m.y0 - head.y1, head.y1 - head.y0) << "not floating far above";
    const float heroMid = (head.x0 + head.x1) / 2, markMid = (m.x0 + m.x1) / 2;
    EXPECT_NEAR(markMid, heroMid, (head.x1 - head.x0) / 2);
    EXPECT_EQ(b.w.find("HeroName").getComponentInChildren<Text>(), nullptr) << "no name text";
}

// The allies' names and the damage numbers are as tall on the screen at every zoom step and
// shape, tall enough to read, and a name stays just over its ally's head however large it is
// drawn.
TEST(AllyLabel, NamesAndDamageNumbersReadAtEveryZoomAndShape) {
    for (Vec2 screen : {Vec2{1024, 768}, Vec2{2520, 1080}}) {
        for (int zoom : {1, 3}) {
            const std::string where =
                std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + " zoom " + std::to_string(zoom);
            Battle b(screen, zoom);
            b.run(4.f);  // the camera settles at its zoom step
            std::vector<ObjectRef> before = b.w.roots();
            b.hire("b_guard");
            b.run(0.2f);
            ObjectRef guard;
            for (ObjectRef r : b.w.roots())
                if (std::find(before.begin(), before.end(), r) == before.end() && r.findChild("Label")) guard = r;
            ASSERT_TRUE(guard) << where;
            ObjectRef label = guard.findChild("Label");
            // The letters alone (the plate put away), and the figure under them.
            ObjectRef plate = label.findChild("Plate");
            ASSERT_TRUE(plate);
            plate.setActive(false);
            const Box letters = drawnBox(b.w, label);
            plate.setActive(true);
            label.setActive(false);
            const Box figure = drawnBox(b.w, guard.findChild("Archer"));
            label.setActive(true);
            ASSERT_FALSE(letters.empty()) << where;
            EXPECT_GE(letters.y1 - letters.y0, 0.03f * screen.y) << where << ": the name's letters";
            EXPECT_GT(letters.y0, figure.y1 - 1) << where << ": over the figure";
            EXPECT_LT(letters.y0 - figure.y1, 0.1f * screen.y) << where << ": just over it";

            ObjectRef templ = b.w.find("DmgText");
            ObjectRef number = b.w.instantiate(templ, guard.position(), templ.rotation());
            number.getComponent<Text>()->text = "27";
            b.app.step(kFrame);
            const Box digits = drawnBox(b.w, number);
            ASSERT_FALSE(digits.empty()) << where;
            EXPECT_GE(digits.y1 - digits.y0, 0.03f * screen.y) << where << ": a damage number";
        }
    }
}
