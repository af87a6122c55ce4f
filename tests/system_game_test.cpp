// The battle hub: start gold, hires, the front-most enemy, pause and the other buttons.
#include <gtest/gtest.h>

#include <limits>

#include "battle/allies/button_click_effect.h"
#include "battle_fixture.h"
#include "engine/store/store.h"

using namespace engine;
using battle_test::BattleProbe;
using battle_test::BattleWorld;

namespace {
// With all three flags off only the hub is under test.
BattleWorld::Parts hubOnly() {
    return {false, false, false};
}
}  // namespace

// Only a stored "watch100" of exactly 1 adds 100 to the usual 150 gold; 2 counts as no, the same
// as 0. The first frame also stores 1 under "revive", whichever value was there.
TEST(SystemGame, StartGoldAndReviveKey) {
    for (auto [watch, shown] : {std::pair{1, "250"}, std::pair{0, "150"}, std::pair{2, "150"}}) {
        BattleWorld b(hubOnly(), {{"watch100", watch}});
        b.frame();
        EXPECT_EQ(b.text("t_gold"), shown) << watch;
        EXPECT_EQ(b.w.store().get("revive"), 1);
    }
}

TEST(SystemGame, HirePricesAtExactAndOneLessGold) {
    struct Case {
        const char* button;
        const char* templ;
        int32_t price;
        float y;
    };
    for (Case c :
         {Case{"b_hunter", "hunter", 100, 0}, Case{"b_guard", "guard", 150, 13}, Case{"b_cannon", "cannon", 250, 11}}) {
        for (int32_t extra : {0, -1}) {
            BattleWorld b(hubOnly());
            b.frame();
            // The battle starts with 150 gold, so this brings it to the price or to one less. For
            // the hunter, 100 - 150 takes 50 away and leaves 100.
            b.system().ReceiveGold(c.price + extra - 150);
            ObjectRef button = b.button(c.button, b.guiButtons, {});
            b.system().ButtonPress(button);
            auto copies = b.rootsNamed(std::string(c.templ) + " (copy)");
            // The click is counted for a refused hire too.
            EXPECT_EQ(b.clicks(), 1);
            if (extra == 0) {
                EXPECT_EQ(b.text("t_gold"), "0") << c.button;
                ASSERT_EQ(copies.size(), 1u) << c.button;
                Vec3 p = copies[0].position();
                EXPECT_EQ(p.y, c.y);
                // The price tells the three apart: a hunter stands at exactly 41, a guard between
                // 38.1 and 45.1, a cannon between 34.1 and 39.1.
                float lo = c.price == 100 ? 41.f : c.price == 150 ? 38.1f : 34.1f;
                float hi = c.price == 100 ? 41.f : c.price == 150 ? 45.1f : 39.1f;
                EXPECT_TRUE(p.x >= lo && p.x <= hi) << c.button << " at " << p.x;
            } else {
                // A refusal takes nothing, so the whole price less one is still there.
                EXPECT_EQ(b.text("t_gold"), std::to_string(c.price - 1)) << c.button;
                EXPECT_TRUE(copies.empty()) << c.button;
            }
        }
    }
}

TEST(SystemGame, GoldStopsAtTheIntegerLimits) {
    BattleWorld b(hubOnly());
    b.frame();
    // 150 plus the largest value would overflow, so the sum stops at the limit. The part above it
    // is lost: the -5 that follows counts down from the limit itself.
    b.system().ReceiveGold(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(b.system().battleGold(), std::numeric_limits<int32_t>::max());
    b.system().ReceiveGold(-5);
    EXPECT_EQ(b.system().battleGold(), std::numeric_limits<int32_t>::max() - 5);
    EXPECT_EQ(addGoldSaturated(std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::min());
    b.system().ReceiveGold(-300);
    b.hub.broadcast("ReceiveGold", int32_t(-20));
    // 5, 300 and 20 taken from the limit make 325. The last 20 came through the broadcast, which
    // must reach the same sum as a direct call.
    EXPECT_EQ(b.text("t_gold"), std::to_string(std::numeric_limits<int32_t>::max() - 325));
}

// CheckFirst keeps the enemy with the largest x in FirstGo. An enemy counts as dead when its
// object is named "dead", so the test kills and revives "a" by renaming it.
TEST(SystemGame, FrontMostEnemyWithEqualXAndDead) {
    BattleWorld b(hubOnly());
    b.frame();
    auto enemyAt = [&](const char* name, float x) {
        ObjectRef e = b.w.create(name);
        e.setPosition({x, 0, 0});
        return e;
    };
    ObjectRef a = enemyAt("a", -50), c = enemyAt("c", -50), back = enemyAt("back", -120), front = enemyAt("front", -10);
    SystemGame& s = b.system();
    s.CheckFirst(a);
    s.CheckFirst(c);
    EXPECT_EQ(s.FirstGo, a);  // an equal x keeps the first
    s.CheckFirst(back);
    EXPECT_EQ(s.FirstGo, a);
    a.setName("dead");
    s.CheckFirst(ObjectRef{});
    EXPECT_FALSE(s.FirstGo);  // a report without an object drops the dead one
    a.setName("a");
    s.CheckFirst(a);
    a.setName("dead");
    s.CheckFirst(back);  // even an enemy further back replaces a dead one
    EXPECT_EQ(s.FirstGo, back);
    s.CheckFirst(front);
    EXPECT_EQ(s.FirstGo, front);
    // FirstGo does not keep a removed object alive: after the next frame it reads as empty, and
    // any report can fill it again, even "c" at -50.
    front.remove();
    b.frame();
    EXPECT_FALSE(s.FirstGo);
    b.hub.broadcast("CheckFirst", c);
    EXPECT_EQ(s.FirstGo, c);
}

TEST(SystemGame, PauseResumeAbilityZoomReviveAndMenu) {
    BattleWorld b;
    b.frame();
    ObjectRef pause = b.button("b_pause", b.guiButtons, {});
    b.system().ButtonPress(pause);
    // The second press must change nothing: the buttons stay at 100 instead of moving on to 200,
    // and time stays stopped.
    b.system().ButtonPress(pause);
    EXPECT_EQ(b.guiButtons.localPosition().x, 100.f);
    EXPECT_EQ(b.w.timeScale(), 0.f);
    b.system().ButtonPress(b.button("b_play", b.guiButtons, {}));
    EXPECT_EQ(b.guiButtons.localPosition().x, 0.f);
    EXPECT_EQ(b.w.timeScale(), 1.f);

    b.system().ButtonPress(b.button("b_ability", b.guiButtons, {}));
    // This button counts as a click but must not fire the ability, so the probe still shows one.
    b.system().ButtonPress(b.button("b_ability_off", b.guiButtons, {}));
    EXPECT_EQ(b.w.find("Ability").getComponent<BattleProbe>()->abilities, 1);
    b.system().ButtonPress(b.button("b_revive", b.guiButtons, {}));
    EXPECT_EQ(b.w.find("ADS").getComponent<BattleProbe>()->rewardShows, 1);
    b.system().ButtonPress(b.button("b_camera", b.guiButtons, {}));
    EXPECT_EQ(b.w.store().get("zoom"), 3);
    // Pause twice, then play, ability, ability off, revive and camera make seven presses.
    EXPECT_EQ(b.clicks(), 7);
    // Every press adds its own press effect.
    EXPECT_NE(pause.getComponent<ButtonClickEffect>(), nullptr);
    int effects = 0;
    // getComponent gives a single component, so the effects are counted by going through all
    // components of the button. Its two presses leave two.
    for (ComponentId id : b.w.componentIds(pause.id()))
        if (b.w.component(id)->type().name == "ButtonClickEffect") ++effects;
    EXPECT_EQ(effects, 2);
}
