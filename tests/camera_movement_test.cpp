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
}

// A stored value that is no zoom step (below 1 or above 3) starts the battle at step 2 like an
// absent one, with its label, and the button goes on from there.
TEST(CameraMovement, AStoredZoomThatIsNoStepIsRepairedAtTheStart) {
    for (int32_t stored : {7, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        BattleWorld b(BattleWorld::Parts{}, {{"zoom", stored}});
        b.frame();
        EXPECT_EQ(b.w.store().get("zoom"), 2) << stored;
        EXPECT_EQ(b.text("t_cam"), "X2") << stored;
        EXPECT_EQ(b.camera.position().z, -23.f) << stored;
        b.cam().SetZoom();
        EXPECT_EQ(b.text("t_cam"), "X1") << stored;
        // Written under the camera's feet mid-battle, it still steps back to 1.
        b.w.store().set("zoom", stored);
        b.cam().SetZoom();
        EXPECT_EQ(b.w.store().get("zoom"), 1) << stored;
        EXPECT_EQ(b.text("t_cam"), "X3") << stored;
    }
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
