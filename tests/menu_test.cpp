// The main menu: record and gold texts, panels, the press effect, the two video offers, and
// the shop items.
#include <gtest/gtest.h>

#include "engine/store/store.h"
#include "menu/button_click_effect_menu.h"
#include "menu/on_shop_item.h"
#include "menu_fixture.h"

using namespace engine;
using menu_test::MenuWorld;

// The callback runs after the fixture has stored its defaults and before the menu root exists, so
// record 7 replaces the default 1 by the time the menu is built.
TEST(MainMenu, CreationShowsRecordAndGoldAndResetsTheVisit) {
    MenuWorld m([](MenuWorld& m) {
        m.w.store().set("record", 7);
        m.w.store().set("watch100", 1);
        m.w.setTimeScale(0);  // a battle left while paused
    });
    // No frame has run yet: building the menu alone must restore the time scale and fill both
    // record texts. The gold text and the two store keys are checked after the first frame.
    EXPECT_EQ(m.w.timeScale(), 1.f);
    EXPECT_EQ(m.text("t_record"), "7 level");
    EXPECT_EQ(m.text("t_record2"), "7 level");
    m.frames(1);
    EXPECT_EQ(m.text("t_gold"), "250");
    EXPECT_EQ(m.w.store().get("watch100"), 0);
    EXPECT_EQ(m.w.store().get("revive"), 1);
}

TEST(MainMenu, PanelButtonsSlideTheRoot) {
    MenuWorld m;
    const std::pair<const char*, float> rows[] = {
        {"b_bow", -100}, {"b_arrow", -200}, {"b_shop", -300}, {"b_play1", -400}, {"b_back", 0}};
    // The root starts off the axis in y and z, so the loop also proves that a panel button sets
    // the whole position. The x values are absolute: b_arrow gives -200 even though the root
    // already stands at -100.
    m.root.setPosition({0, 3, 2});
    m.frames(1);
    for (auto [name, x] : rows) {
        // The message goes straight to the menu, without a press or its effect. The object passed
        // along has neither collider nor tag here, so its name alone picks the panel.
        m.root.send("ButtonAction", MessageArg(m.w.create(name)));
        EXPECT_EQ(m.root.position(), Vec3(x, 0, 0)) << name;
    }
}

TEST(MainMenu, PressEffectDeliversOnceAtItsEnd) {
    MenuWorld m;
    ObjectRef shop = m.button("b_shop", {-2, 1});
    // Unequal scales make the end visible: the effect takes only x as its start value and writes
    // it to all three axes.
    shop.setLocalScale({2, 1, 1});
    m.frames(1);
    m.pressAt({-2, 1});
    m.frames(2);  // the press, then the effect's first frame
    EXPECT_NEAR(shop.localScale().x, 1.7f + 2.f / 60, 1e-4);
    EXPECT_EQ(m.root.position().x, 0) << "the action waits for the end of the effect";
    m.pressAt({-2, 1});  // a second press while it runs
    m.frames(1);
    EXPECT_EQ(m.clicks(), 2) << "every press clicks";
    // Counting the components by type name shows a duplicate effect, which getComponent, returning
    // a single component, could not reveal.
    int effects = 0;
    for (ComponentId id : m.w.componentIds(shop.id()))
        effects += m.w.component(id)->type().name == "ButtonClickEffectMenu";
    EXPECT_EQ(effects, 1);
    m.frames(20);
    EXPECT_EQ(m.root.position().x, -300);
    EXPECT_EQ(shop.localScale(), Vec3(2, 2, 2)) << "ends uniformly at the x scale it started from";
    EXPECT_EQ(shop.getComponent<ButtonClickEffectMenu>(), nullptr);
    // A press after the end acts again.
    m.root.setPosition({0, 0, 0});
    // The root was put back to 0, so -300 can only come from a second delivery. The click helper
    // runs 12 frames, enough for the effect to finish.
    m.click(shop);
    EXPECT_EQ(m.root.position().x, -300);
}

TEST(MainMenu, OtherCollidersOnlyClick) {
    MenuWorld m;
    // This object has a collider like a button but not the tag, so a press on it plays the click
    // sound and starts no effect. A press that meets no collider is silent.
    ObjectRef deco = m.button("cloud", {1, -1}, "Untagged");
    m.frames(1);
    m.click(deco);
    EXPECT_EQ(m.clicks(), 1);
    EXPECT_EQ(deco.getComponent<ButtonClickEffectMenu>(), nullptr);
    m.pressAt({-4, -4});  // nothing there
    m.frames(2);
    EXPECT_EQ(m.clicks(), 1);
}

// The click shows the video, raises getGold to y 1 as the waiting mark and reports the event. Gold
// is paid only after the reward: 250 + 300 = 550.
TEST(MainMenu, GoldVideoPays300Once) {
    MenuWorld m;
    ObjectRef b = m.button("b_watchvideoGold", {2, 2});
    m.frames(1);
    m.ads->finishLoad();
    m.click(b);
    EXPECT_EQ(m.ads->shows, 1);
    EXPECT_EQ(m.y("getGold"), 1);
    ASSERT_EQ(m.stats->events(), std::vector<std::string>{"gold300"});
    // The reward handler runs on another thread, so the store and texts are checked only after
    // further frames have given the menu time to act on it.
    m.ads->reward();
    m.frames(3);
    EXPECT_EQ(m.w.store().get("gold"), 550);
    EXPECT_EQ(m.text("t_gold"), "550");
    EXPECT_EQ(m.y("getGold"), 0);
    EXPECT_EQ(m.w.store().get("revive"), 0) << "the bridge consumed the reward";
    // Thirty more frames would show a second payment if the waiting mark or the reward were still
    // in force.
    m.frames(30);
    EXPECT_EQ(m.w.store().get("gold"), 550);
}

TEST(MainMenu, StartCoinsVideoParksItsButton) {
    MenuWorld m;
    ObjectRef watch = m.w.find("b_watchvideo");
    m.frames(1);
    m.ads->finishLoad();
    m.click(watch);
    ASSERT_EQ(m.stats->events(), std::vector<std::string>{"gold100level"});
    // Showing the video grants nothing yet; watch100 changes only once the reward has arrived.
    // This offer leaves gold at 250 and moves its own button far off to the left.
    EXPECT_EQ(m.w.store().get("watch100"), 0);
    m.ads->reward();
    m.frames(2);
    EXPECT_EQ(m.w.store().get("watch100"), 1);
    EXPECT_EQ(watch.localPosition(), Vec3(-999, 7.57f, 0));
    EXPECT_EQ(m.y("startCoins"), 0);
    EXPECT_EQ(m.w.store().get("gold"), 250);
}

TEST(MainMenu, VideoWithoutLoadLeavesTheWaitingCodeForALaterReward) {
    MenuWorld m;
    ObjectRef gold = m.button("b_watchvideoGold", {2, 2});
    m.frames(1);
    // The click marks getGold as waiting even though no video is shown, and nothing clears the
    // mark. The later reward, earned through the other button, therefore pays 300 gold and sets
    // watch100 too.
    m.click(gold);  // nothing loaded: nothing shown
    EXPECT_EQ(m.ads->shows, 0);
    EXPECT_EQ(m.y("getGold"), 1);
    m.ads->finishLoad();
    m.click(m.w.find("b_watchvideo"));
    m.ads->reward();
    m.frames(2);
    EXPECT_EQ(m.w.store().get("gold"), 550) << "one reward pays every waiting code";
    EXPECT_EQ(m.w.store().get("watch100"), 1);
}

// ---- shop items ----

namespace {
// The object's name is the item's level, and prefix plus level forms both the ownership key and
// the sprite name: "bow" and "3" give the key "bow3" and the sprite "menu/bow3". The tag differs
// from that of the menu buttons.
ObjectRef shopItem(MenuWorld& m, const std::string& level, const std::string& prefix, int32_t cost, Vec2 at,
                   const std::string& currency = "") {
    ObjectRef item = m.button(level, at, "button_item");
    for (const char* c : {"cost", "name"}) m.w.create(c, item).addComponent<Text>();
    m.w.create("bow_ico", item).addComponent<SpriteRenderer>().sprite = Sprite::named("menu/" + prefix + level);
    auto& s = item.addComponent<OnShopItem>();
    s.names = prefix + " " + level;
    s.cost = cost;
    s.StorePrefix = prefix;
    s.SelectSpriteName = prefix + "_marker";
    s.GoldNameStore = currency;
    return item;
}

// Passed to MenuWorld as the callback, so the items exist before the menu. The keys "bow1" and
// "arrow1" mean owned, while "bow" and "arrow" hold the selected level.
void shopScene(MenuWorld& m) {
    m.w.store().set("bow1", 1);
    m.w.store().set("arrow1", 1);
    m.w.store().set("bow", 1);
    m.w.store().set("arrow", 1);
    for (const char* n : {"bow_marker", "arrow_marker", "button_bow", "button_arrow"}) m.w.create(n);
    m.w.find("button_bow").addComponent<SpriteRenderer>();
    m.w.find("button_arrow").addComponent<SpriteRenderer>();
    shopItem(m, "1", "bow", 0, {-3, 2});
    shopItem(m, "3", "bow", 150, {-1, 2});
    shopItem(m, "1", "arrow", 0, {-3, -2}).setName("1");
    shopItem(m, "2", "arrow", 120, {-1, -2});
}

ObjectRef item(MenuWorld& m, const std::string& prefix, const std::string& level) {
    // Bows and arrows can share a level as their name, so the prefix decides between them. The
    // name is compared first because the component is used without a null check: a root named like
    // a level must carry OnShopItem. No match gives an empty reference.
    for (ObjectRef r : m.w.roots())
        if (r.name() == level && r.getComponent<OnShopItem>()->StorePrefix == prefix) return r;
    return {};
}
}  // namespace

TEST(ShopItem, FreshStoreMarksTheOwnedLevelOneItems) {
    MenuWorld m(shopScene);
    m.frames(2);
    ObjectRef bow1 = item(m, "bow", "1"), bow3 = item(m, "bow", "3");
    EXPECT_FALSE(bow1.findChild("cost")) << "owned items show no price";
    EXPECT_EQ(bow3.findChild("cost").getComponent<Text>()->text, "150");
    EXPECT_EQ(bow3.findChild("name").getComponent<Text>()->text, "bow 3");
    EXPECT_EQ(m.w.find("bow_marker").position(), bow1.position());
    EXPECT_EQ(m.w.find("arrow_marker").position(), item(m, "arrow", "1").position());
    EXPECT_EQ(m.w.find("button_bow").getComponent<SpriteRenderer>()->sprite, Sprite::named("menu/bow1"));
    EXPECT_EQ(m.w.find("button_arrow").getComponent<SpriteRenderer>()->sprite, Sprite::named("menu/arrow1"));
}

TEST(ShopItem, BuyingTheLevel3BowWithExactlyOrMoreGold) {
    // With 200 gold 50 remain; with 150 the price is met exactly and 0 remain, so an equal amount
    // is enough. Each amount gets a world and an event list of its own.
    for (int32_t gold : {200, 150}) {
        MenuWorld m(shopScene);
        m.w.store().set("gold", gold);
        m.frames(2);
        ObjectRef bow3 = item(m, "bow", "3");
        m.click(bow3);
        EXPECT_EQ(m.w.store().get("gold"), gold - 150) << gold;
        EXPECT_EQ(m.text("t_gold"), std::to_string(gold - 150));
        EXPECT_EQ(m.w.store().get("bow3"), 1);
        EXPECT_EQ(m.w.store().get("bow"), 3);
        EXPECT_EQ(m.w.find("bow_marker").position(), bow3.position());
        EXPECT_FALSE(bow3.findChild("cost"));
        EXPECT_EQ(m.w.find("button_bow").getComponent<SpriteRenderer>()->sprite, Sprite::named("menu/bow3"));
        EXPECT_TRUE(m.stats->events().empty()) << "a purchase reports nothing";
        // Selecting it again, now owned, reports the bow code.
        m.click(bow3);
        // The first click bought the bow and selected it silently; this one finds it owned, so it
        // reports the event and takes no gold.
        EXPECT_EQ(m.stats->events(), std::vector<std::string>{"buybow"});
        EXPECT_EQ(m.w.store().get("gold"), gold - 150);
    }
}

TEST(ShopItem, OneGoldShortChangesNothing) {
    MenuWorld m(shopScene);
    m.w.store().set("gold", 149);
    m.frames(2);
    // The snapshot is taken after two frames because the menu writes keys of its own at the start.
    // Comparing the whole store then catches any write by the refused purchase, not just a change
    // in gold.
    const StoreValues before = m.w.store().values();
    Vec3 marker = m.w.find("bow_marker").position();
    m.click(item(m, "bow", "3"));
    EXPECT_EQ(m.w.store().values(), before);
    EXPECT_EQ(m.w.find("bow_marker").position(), marker);
    EXPECT_TRUE(item(m, "bow", "3").findChild("cost"));
    EXPECT_EQ(m.clicks(), 1);
}

TEST(ShopItem, OwnedArrowsReportTheArrowCodeAndReturnKeepsTheSelection) {
    MenuWorld m([](MenuWorld& m) {
        shopScene(m);
        m.w.store().set("arrow2", 1);
    });
    m.frames(2);
    m.click(item(m, "arrow", "2"));
    EXPECT_EQ(m.w.store().get("arrow"), 2);
    EXPECT_EQ(m.stats->events(), std::vector<std::string>{"buyarrow"});
    // A new visit puts the marker on the selected item.
    MenuWorld again([&](MenuWorld& a) {
        shopScene(a);
        a.w.store().set("arrow2", 1);
        a.w.store().set("arrow", 2);
    });
    again.frames(2);
    EXPECT_EQ(again.w.find("arrow_marker").position(), item(again, "arrow", "2").position());
}

TEST(ShopItem, OtherCurrencyKeyPaysAndNameWithoutLevelSellsNothing) {
    MenuWorld m([](MenuWorld& m) {
        shopScene(m);
        m.w.store().set("gems", 500);
        // The price comes out of the named key: 500 - 400 leaves 100 gems, and gold stays at 250.
        shopItem(m, "5", "bow", 400, {1, 2}, "gems");
        shopItem(m, "x7", "bow", 10, {3, 2});
    });
    m.frames(2);
    m.click(item(m, "bow", "5"));
    EXPECT_EQ(m.w.store().get("gems"), 100);
    EXPECT_EQ(m.w.store().get("gold"), 250);
    EXPECT_EQ(m.text("t_gold"), "250");
    // The 250 gold would cover the price of 10, but "x7" is no level number, so nothing is sold
    // and the selection stays on the 5 just bought.
    m.click(item(m, "bow", "x7"));
    EXPECT_EQ(m.w.store().get("gold"), 250);
    EXPECT_EQ(m.w.store().get("bow"), 5);
    // The whole name has to be a number: "3a" gives no level instead of 3.
    EXPECT_EQ(OnShopItem::levelOf("10"), 10);
    EXPECT_EQ(OnShopItem::levelOf(""), std::nullopt);
    EXPECT_EQ(OnShopItem::levelOf("3a"), std::nullopt);
}
