// The battle camera: zoom steps, the follow, the death screen at time scale 0 and the revive.
#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "scene/signals.h"

using namespace engine;
using battle_test::BattleWorld;

TEST(CameraMovement, ZoomCycleFromAFirstBattle) {
    BattleWorld b;
    b.frame();
    EXPECT_EQ(b.w.store().get("zoom"), 2);
    EXPECT_EQ(b.text("t_cam"), "X2");
    EXPECT_EQ(b.camera.position().z, -23.f);
    const std::pair<const char*, float> next[] = {{"X1", -26.f}, {"X3", -18.f}, {"X2", -23.f}};
    for (auto [label, z] : next) {
        b.camera.broadcast("SetZoom");
        EXPECT_EQ(b.text("t_cam"), label);
        EXPECT_EQ(b.camera.position().z, z);
    }
    // A stored value out of range shows nothing until the button steps it back to 1.
    BattleWorld odd(BattleWorld::Parts{}, {{"zoom", 7}});
    odd.frame();
    EXPECT_EQ(odd.text("t_cam"), "");
    EXPECT_EQ(odd.camera.position().z, -23.f);
    odd.cam().SetZoom();
    EXPECT_EQ(odd.text("t_cam"), "X3");
    BattleWorld top(BattleWorld::Parts{}, {{"zoom", std::numeric_limits<int32_t>::max()}});
    top.frame();
    top.cam().SetZoom();
    EXPECT_EQ(top.w.store().get("zoom"), 1);
}

TEST(CameraMovement, SettlesThreeSecondsThenFollowsWithinBounds) {
    BattleWorld b;
    b.frame();
    ASSERT_EQ(b.cam().followed(), b.hero);
    Vec3 start = b.camera.position();
    b.run(2.9f);
    EXPECT_EQ(b.camera.position(), start);
    b.run(0.2f);
    Vec3 p = b.camera.position();
    EXPECT_GT(p.x, start.x);  // towards hero x - 1 = 19
    EXPECT_GT(p.y, start.y);  // towards hero y + 9
    b.w.input().setAxis("Horizontal", 1);
    b.run(20.f);
    EXPECT_EQ(b.hero.position().x, 38.f);
    EXPECT_EQ(b.camera.position().x, 20.f);
    EXPECT_EQ(b.camera.position().z, -23.f);
    b.w.input().setAxis("Horizontal", 0);
    signals::setWorldY(b.camera, 6.05f);
    signals::setWorldY(b.hero, -100.f);  // far below: the camera stops at y 6
    b.controllers().stopMove = true;
    b.frame();
    EXPECT_GE(b.camera.position().y, 6.f);
}

TEST(CameraMovement, DeathScreenFreezesButButtonsStillReachTheHub) {
    BattleWorld b;
    ObjectRef hire = b.button("b_hunter", b.deathBg, {0, 0, 0});
    b.frame();
    b.hero.remove();
    b.frame();  // the removal takes effect at the end of this frame
    b.frame();
    EXPECT_EQ(b.deathBg.localPosition().x, 0.f);
    EXPECT_EQ(b.w.timeScale(), 0.f);
    b.tap(b.screenOf(hire));
    b.frame();
    EXPECT_EQ(b.clicks(), 1);
    EXPECT_EQ(b.system().battleGold(), 50);
    // Frozen: the spawner's clock stands still, so nothing new arrives.
    int enemies = b.enemys.childCount();
    b.run(5.f);
    EXPECT_EQ(b.enemys.childCount(), enemies);
    // The press effect keeps the button shrunken while time stands still.
    EXPECT_FLOAT_EQ(hire.localScale().x, 0.85f);
}

TEST(CameraMovement, ReviveOnlyAtExactlyOne) {
    BattleWorld b;
    b.frame();
    b.hero.remove();
    b.frame();  // the removal takes effect at the end of this frame
    b.frame();
    ASSERT_EQ(b.w.timeScale(), 0.f);
    signals::setWorldY(b.revive, 0.999f);
    b.frame();
    EXPECT_EQ(b.w.timeScale(), 0.f);
    EXPECT_FALSE(b.spareHero.activeSelf());

    b.revive.setPosition({1, 1, 1});
    b.frame();
    EXPECT_EQ(b.w.timeScale(), 1.f);
    EXPECT_EQ(b.revive.position(), (Vec3{1, 0, 1}));
    EXPECT_EQ(b.deathBg.localPosition().x, 990.f);
    EXPECT_EQ(b.afterDead.localPosition().x, 0.f);
    EXPECT_TRUE(b.spareHero.activeSelf());
    EXPECT_EQ(b.cam().followed(), b.spareHero);
    EXPECT_EQ(b.respawn().currentLevel(), 1);
    EXPECT_EQ(b.enemys.childCount(), 0);  // the restart cleared the field (end of frame)
    b.frame();
    EXPECT_EQ(b.w.timeScale(), 1.f);
    EXPECT_EQ(b.deathBg.localPosition().x, 990.f);

    // A second revive with the spare hero gone: the level restarts, the death screen returns.
    b.spareHero.remove();
    b.frame();
    b.revive.setPosition({1, 1, 1});
    b.frame();
    b.frame();
    EXPECT_EQ(b.deathBg.localPosition().x, 0.f);
    EXPECT_EQ(b.w.timeScale(), 0.f);
}
