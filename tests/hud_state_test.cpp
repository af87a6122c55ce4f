// What the battle's HUD shows of the game's state, in the real scene: which hires the battle gold
// pays for, the field dimmed under the pause, "SECOND CHANCE!" for a few seconds after a revive,
// and level banners that neither hang over a frozen battle nor stay once they have slid out.
#include <gtest/gtest.h>

#include <string>

#include "battle/allies/hire_button.h"
#include "battle/allies/system_game.h"
#include "battle/enemies/text_newlevel.h"
#include "battle/hero/timed_notice.h"
#include "bot/screen_states.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"
#include "scene_battle.h"

using namespace engine;

namespace {

// Loads the real battle scene at the given screen size and asks the fixture for two frames up
// front. Tests act through `tap` or the scene's components and then run frames, because what the
// HUD shows is read back from the world afterwards.
struct Battle : scene_battle::Fixture {
    explicit Battle(Vec2 screen = {1280, 720}) : Fixture({.screen = screen, .frames = 2}) {}
    // Press and release are queued together under one finger id, then two frames run so the button
    // can react. A failed `ASSERT_TRUE` leaves only this helper, so the calling test carries on
    // without the tap.
    void tap(const char* name) {
        Vec2 at;
        ASSERT_TRUE(screenPointOf(w, w.find(name), at)) << name;
        w.input().touchDown(77, at);
        w.input().touchUp(77, at);
        frames(2);
    }
    SystemGame& game() { return *hub.getComponent<SystemGame>(); }
    // The banners at work (not the template).
    std::vector<ObjectRef> banners() {
        std::vector<ObjectRef> out;
        // The component search also turns up the template's own banner, which would spoil the
        // count of live ones.
        for (Component* c : w.componentsOf<text_newlevel>())
            if (!w.isAsset(c->object().id())) out.push_back(c->object());
        return out;
    }
};

}  // namespace

TEST(HudState, HireButtonsShowWhetherTheBattleGoldPays) {
    Battle b;
    // Each price is tried one coin short and exactly met: 99 and 100, 149 and 150, 249 and 250.
    // The closing 0 proves the buttons also turn back once the gold is gone.
    struct Case {
        int32_t gold;
        bool hunter, guard, cannon;
    } cases[] = {{99, false, false, false}, {100, true, false, false}, {149, true, false, false},
                 {150, true, true, false},  {249, true, true, false},  {250, true, true, true},
                 {0, false, false, false}};
    for (const Case& c : cases) {
        // Gold is given as a difference, so going from 100 to 149 adds 49 and the last case, 250
        // to 0, passes -250.
        b.game().ReceiveGold(c.gold - b.game().battleGold());
        b.frames(1);
        for (auto [name, pays] : {std::pair{"b_hunter", c.hunter}, {"b_guard", c.guard}, {"b_cannon", c.cannon}}) {
            ObjectRef button = b.w.find(name);
            auto* hire = button.getComponent<HireButton>();
            ASSERT_TRUE(hire) << name;
            Text* price = button.findChild("price").getComponent<Text>();
            EXPECT_EQ(price->text, std::to_string(SystemGame::hirePrice(name))) << name;
            // Compared with the button's own colour fields, so retuning the colours in the scene
            // does not break the test.
            EXPECT_EQ(button.getComponent<SpriteRenderer>()->color, pays ? hire->affordable : hire->unaffordable)
                << name << " with " << c.gold;
            EXPECT_EQ(price->color, pays ? hire->priceAffordable : hire->priceUnaffordable)
                << name << " with " << c.gold;
        }
    }
    EXPECT_EQ(SystemGame::hirePrice("b_hunter"), 100);
    EXPECT_EQ(SystemGame::hirePrice("b_guard"), 150);
    EXPECT_EQ(SystemGame::hirePrice("b_cannon"), 250);
    // A name that is not a hire costs 0.
    EXPECT_EQ(SystemGame::hirePrice("b_camera"), 0);
}

TEST(HudState, PauseDimsTheWholeFieldAndResumeTakesItAway) {
    // One narrow and one very wide screen, since a dim sized for the first could leave the sides
    // of the second uncovered.
    for (Vec2 screen : {Vec2{1024, 768}, Vec2{2520, 1080}}) {
        Battle b(screen);
        ObjectRef dim = b.w.find("pause_dim");
        ASSERT_TRUE(dim);
        auto* sprite = dim.getComponent<SpriteRenderer>();
        Vec2 lo, hi;
        ASSERT_TRUE(screenRectOf(b.w, *sprite, lo, hi));
        EXPECT_TRUE(hi.x < 0 || lo.x > screen.x) << "out of sight while the battle runs";
        b.tap("b_pause");
        ASSERT_EQ(b.w.timeScale(), 0.f);
        ASSERT_TRUE(screenRectOf(b.w, *sprite, lo, hi));
        EXPECT_TRUE(lo.x <= 0 && lo.y <= 0 && hi.x >= screen.x && hi.y >= screen.y)
            << "covers " << lo.x << "," << lo.y << " to " << hi.x << "," << hi.y << " at " << screen.x;
        // Over the field, under the pause's own buttons and text.
        for (const char* over : {"b_play", "b_menu"})
            EXPECT_GT(b.w.find(over).getComponent<SpriteRenderer>()->order, sprite->order) << over;
        EXPECT_GT(b.w.find("paused").getComponent<Text>()->order, sprite->order);
        for (Component* c : b.w.componentsOf<SpriteRenderer>()) {
            ObjectRef o = c->object();
            bool hud = false;
            // The walk starts at the object itself, so a sprite counts as HUD if it or any
            // ancestor is named "HUD".
            for (ObjectRef p = o; p; p = p.parent()) hud = hud || p.name() == "HUD";
            // HUD sprites, assets, inactive objects and those on a screen layer are left out. The
            // rest must sort strictly below the dim, as an equal order fails too.
            if (!hud && !b.w.isAsset(o.id()) && o.activeInHierarchy() && !screenLayerOf(o)) {
                EXPECT_LT(static_cast<SpriteRenderer*>(c)->order, sprite->order) << o.name() << " is not dimmed";
            }
        }
        b.tap("b_play");
        ASSERT_TRUE(screenRectOf(b.w, *sprite, lo, hi));
        EXPECT_TRUE(hi.x < 0 || lo.x > screen.x) << "gone with the pause";
    }
}

TEST(HudState, SecondChanceShowsForAFewSecondsAfterAReviveAndWaitsOutAPause) {
    HeadlessApp app(AppOptions::inMemory());
    std::string error;
    ASSERT_TRUE(reachScreenState(
        app.world(), app.loader(), [&] { app.step(1.f / 60); }, "revived", error))
        << error;
    ObjectRef notice = app.world().find("text_afterdead");
    auto* timed = notice.getComponent<TimedNotice>();
    ASSERT_TRUE(timed);
    // Steps the app by a fixed 1/60 s whatever the world's time scale, so it also passes time
    // during a pause.
    auto run = [&](float seconds) {
        for (float t = 0; t < seconds; t += 1.f / 60) app.step(1.f / 60);
    };
    EXPECT_EQ(notice.localPosition().x, 0.f) << "brought in by the revive";
    run(1.f);
    EXPECT_TRUE(timed->shown());
    EXPECT_EQ(notice.getComponent<Text>()->color.a, 1.f);
    // A pause right after the revive: the notice waits with the battle.
    app.world().setTimeScale(0.f);
    // Longer than the notice has left, so one that kept counting through the pause would be gone
    // by now.
    run(5.f);
    EXPECT_TRUE(timed->shown());
    app.world().setTimeScale(1.f);
    // Only unpaused time counts: 1 + 1.3 = 2.3 s is partway through the fade, and the next 0.5 s,
    // 2.8 s in all, is past its end.
    run(1.3f);
    EXPECT_TRUE(timed->shown());
    EXPECT_LT(notice.getComponent<Text>()->color.a, 1.f) << "fading out";
    run(0.5f);
    EXPECT_FALSE(timed->shown());
    EXPECT_EQ(notice.localPosition().x, timed->parkedX);
    // Parking must restore the alpha the fade took away, or the next showing would start out
    // invisible.
    EXPECT_EQ(notice.getComponent<Text>()->color.a, 1.f) << "ready to be brought in again";
    run(5.f);
    EXPECT_EQ(notice.localPosition().x, timed->parkedX) << "it does not come back by itself";
}

TEST(HudState, LevelBannersHideWhileFrozenAndGoOnceSlidOut) {
    Battle b;
    b.frames(30);
    std::vector<ObjectRef> shown = b.banners();
    ASSERT_EQ(shown.size(), 1u) << "the first level's banner";
    ObjectRef banner = shown[0];
    // Reads the banner's own text first, then its direct children's, afresh on each call. It needs
    // the banner to still exist.
    auto alphas = [&] {
        std::vector<float> a{banner.getComponent<Text>()->color.a};
        for (ObjectRef c : banner.children())
            if (auto* t = c.getComponent<Text>()) a.push_back(t->color.a);
        return a;
    };
    // Taken before the pause, so that resuming must bring back these exact values and not merely
    // something visible.
    std::vector<float> before = alphas();
    ASSERT_EQ(before.size(), 2u) << "the text and its backing";
    b.tap("b_pause");
    b.frames(10);
    for (float a : alphas()) EXPECT_EQ(a, 0.f) << "no banner hangs over the paused field";
    b.tap("b_play");
    EXPECT_EQ(alphas(), before);
    // The reference turns false once the banner is removed, which ends the loop early; 480 frames
    // is only the upper limit.
    for (int i = 0; i < 60 * 8 && banner; ++i) b.frames(1);
    EXPECT_FALSE(banner) << "a banner that has slid out goes";
    EXPECT_EQ(b.w.find("t_levelcurrent").getComponent<Text>()->text, "HUMAN LEVEL 1") << "the HUD keeps the level";
}
