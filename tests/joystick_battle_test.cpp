// The joysticks of the real battle scene reach the hero as thumbs, a mouse and scripts do.
#include <gtest/gtest.h>

#include "battle/hero/controllers.h"
#include "engine/audio/audio.h"
#include "engine/input/joystick.h"
#include "engine/platform/headless/headless_app.h"

using namespace engine;

namespace {

struct Battle {
    HeadlessApp app{[] {
        AppOptions o;
        o.memoryStore = true;
        return o;
    }()};
    ObjectRef hero;
    Battle() {
        app.store().set("FirstStarts", 1);
        EXPECT_TRUE(app.start("Battle"));
        app.step(1.f / 60);
        hero = app.world().find("Hero");
        EXPECT_TRUE(hero);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) app.step(1.f / 60);
    }
    // The hero plays its shot sound at every release.
    uint32_t shots() { return app.world().find("arrow_fly").getComponent<AudioSource>()->playCount(); }
    Controllers& controllers() { return *hero.getComponent<Controllers>(); }
    float fullDrag() { return app.world().screenSize().y / 2.7f; }
};

}  // namespace

TEST(JoystickBattle, ScriptedTapJumpsAndScriptedAimShoots) {
    Battle b;
    std::string err;
    b.app.setScript(parseInputScript("5 tap JoystickRight\n"
                                     "120 axis Horizontal2 -0.9\n"
                                     "121 axis Vertical2 -0.3\n"
                                     "200 axis Horizontal2 0\n"
                                     "200 axis Vertical2 0\n",
                                     err));
    ASSERT_TRUE(err.empty()) << err;
    b.run(4);
    EXPECT_FALSE(b.controllers().inAir());
    b.run(2);
    EXPECT_TRUE(b.controllers().inAir()) << "the tap made the hero jump at its release";
    b.run(100);
    EXPECT_EQ(b.shots(), 0u) << "a tap shoots nothing";
    b.run(110);
    EXPECT_GE(b.shots(), 1u) << "holding the right stick off-centre shoots";
}

TEST(JoystickBattle, TwoThumbsWalkAndAimAtOnce) {
    Battle b;
    Vec2 s = b.app.world().screenSize();
    float x0 = b.hero.position().x;
    Input& in = b.app.world().input();
    // Left thumb: lands low on the left and drags left; right thumb: lands on the right half
    // (clear of the buttons) and pulls back down-left.
    Vec2 l{0.2f * s.x, 0.25f * s.y}, r{0.75f * s.x, 0.5f * s.y};
    in.touchDown(11, l);
    in.touchDown(12, r);
    b.run(1);
    in.touchMove(11, l + Vec2{-0.8f * b.fullDrag(), 0});
    in.touchMove(12, r + Vec2{-0.7f * b.fullDrag(), -0.2f * b.fullDrag()});
    b.run(90);
    EXPECT_NEAR(in.axis("Horizontal"), -0.8f, 1e-3);
    EXPECT_LT(b.hero.position().x, x0 - 1.f) << "the hero walks left";
    EXPECT_GE(b.shots(), 1u) << "while it shoots";
    in.touchUp(11, l);
    in.touchUp(12, r);
    b.run(2);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
    EXPECT_FLOAT_EQ(in.axis("Horizontal2"), 0);
    EXPECT_FALSE(b.app.world().find("JoystickRight").getComponent<Joystick>()->isHeld());
}
