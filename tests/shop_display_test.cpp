// What the menu's panels show of the shop, in the real menu: the gold on every panel, which
// items are owned and which is selected, and the answer to a tap the gold does not pay for.
#include <gtest/gtest.h>

#include <string>

#include "bot/screen_states.h"
#include "engine/audio/audio.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"
#include "menu/shop_panel.h"

using namespace engine;

namespace {

struct Menu {
    HeadlessApp app{AppOptions::inMemory()};
    explicit Menu(const char* state) {
        std::string error;
        EXPECT_TRUE(reachScreenState(
            app.world(), app.loader(), [&] { app.step(1.f / 60); }, state, error))
            << error;
    }
    World& w() { return app.world(); }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.f / 60) app.step(1.f / 60);
    }
    ObjectRef item(const char* panel, const char* level) { return w().find(panel).findChild(level); }
    std::string mark(const char* panel, const char* level) {
        ObjectRef m = item(panel, level).findChild("mark");
        return m ? m.getComponent<Text>()->text : "(no mark)";
    }
    std::string gold(const char* panel) {
        for (Text* t : w().find(panel).getComponentsInChildren<Text>())
            if (t->object().name() == "t_panel_gold") return t->text;
        return "(no gold)";
    }
};

}  // namespace

TEST(ShopDisplay, EveryPanelShowsTheGoldAndTheItemsTheirState) {
    // After the first start (250 gold, the first bow and arrows owned and selected), the second
    // bow bought for 80.
    Menu m("bows");
    ASSERT_EQ(m.w().store().get("gold"), 170);
    for (const char* panel : {"panel_bows", "panel_arrows", "panel_shop", "panel_play"})
        EXPECT_EQ(m.gold(panel), "170") << panel;
    EXPECT_EQ(m.w().find("t_gold").getComponent<Text>()->text, "170") << "the main panel's own";
    EXPECT_EQ(m.mark("panel_bows", "1"), "Owned");
    EXPECT_EQ(m.mark("panel_bows", "2"), "Selected");
    for (const char* level : {"3", "7", "10"}) {
        EXPECT_EQ(m.mark("panel_bows", level), "") << level;
        EXPECT_TRUE(m.item("panel_bows", level).findChild("cost")) << "its price shows: " << level;
    }
    // 170 gold pays for the 150 bow and not for the 300 one.
    auto* panel = m.w().find("panel_bows").getComponent<ShopPanel>();
    Text* yew = m.item("panel_bows", "3").findChild("cost").getComponent<Text>();
    Text* recurve = m.item("panel_bows", "4").findChild("cost").getComponent<Text>();
    EXPECT_NE(yew->color, panel->priceUnaffordable);
    EXPECT_EQ(recurve->color, panel->priceUnaffordable);
    EXPECT_EQ(m.mark("panel_arrows", "1"), "Selected");
    EXPECT_EQ(m.mark("panel_arrows", "2"), "");
    // Selecting the owned first bow again moves the mark with the selection.
    Vec2 at;
    ASSERT_TRUE(screenPointOf(m.w(), m.item("panel_bows", "1"), at));
    m.w().input().touchDown(5, at);
    m.w().input().touchUp(5, at);
    m.run(0.3f);
    EXPECT_EQ(m.mark("panel_bows", "1"), "Selected");
    EXPECT_EQ(m.mark("panel_bows", "2"), "Owned");
    EXPECT_EQ(m.w().store().get("gold"), 170);
    EXPECT_EQ(ShopPanel::markFor(false, false), std::string(""));
}

TEST(ShopDisplay, ATapTheGoldDoesNotPayForShakesSoundsAndSaysSo) {
    Menu m("shop_refused");  // the 3600 bow tapped with 250 gold
    ObjectRef panel = m.w().find("panel_bows");
    ObjectRef dragon = m.item("panel_bows", "10");
    // Nothing bought, nothing selected, no gold taken.
    EXPECT_EQ(m.w().store().get("gold"), 250);
    EXPECT_EQ(m.w().store().get("bow10"), 0);
    EXPECT_EQ(m.w().store().get("bow"), 1);
    EXPECT_TRUE(dragon.findChild("cost"));
    EXPECT_EQ(panel.getComponent<AudioSource>()->clip, "refuse");
    EXPECT_EQ(panel.getComponent<AudioSource>()->playCount(), 1u);
    ObjectRef note = panel.findChild("t_refused");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note.activeSelf());
    EXPECT_EQ(note.getComponent<Text>()->text, "Not enough gold");
    const float placedX = m.item("panel_bows", "5").localPosition().x;  // the item above it, in line
    EXPECT_NE(dragon.localPosition().x, placedX) << "shaking";
    m.run(1.6f);
    EXPECT_EQ(dragon.localPosition().x, placedX) << "back in its place";
    EXPECT_FALSE(note.activeSelf());
    // A purchase the gold pays for is no refusal.
    Vec2 at;
    ASSERT_TRUE(screenPointOf(m.w(), m.item("panel_bows", "3"), at));
    m.w().input().touchDown(5, at);
    m.w().input().touchUp(5, at);
    m.run(0.3f);
    EXPECT_EQ(m.w().store().get("bow3"), 1);
    EXPECT_EQ(panel.getComponent<AudioSource>()->playCount(), 1u);
    EXPECT_FALSE(note.activeSelf());
}
