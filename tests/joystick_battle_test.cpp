// The joysticks of the real battle scene reach the hero as thumbs, a mouse and scripts do.
#include <gtest/gtest.h>

#include "battle/allies/system_game.h"
#include "battle/hero/controllers.h"
#include "engine/audio/audio.h"
#include "engine/controls/joystick.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "scene_battle.h"

using namespace engine;

namespace {

struct Battle : scene_battle::Fixture {
    ObjectRef hero;
    // A screen of the given size in points, at a device pixel ratio.
    explicit Battle(Vec2 points = {1280, 720}, float pixelRatio = 1)
        : Fixture({.screen = points, .pixelRatio = pixelRatio, .stored = {{"FirstStarts", 1}}}) {
        hero = w.find("Hero");
        EXPECT_TRUE(hero);
    }
    // The hero plays its shot sound at every release.
    uint32_t shots() { return w.find("arrow_fly").getComponent<AudioSource>()->playCount(); }
    Controllers& controllers() { return *hero.getComponent<Controllers>(); }
    float fullDrag() { return w.screenSize().y / 2.7f; }
};

}  // namespace

TEST(JoystickBattle, ScriptedTapJumpsAndScriptedAimShoots) {
    Battle b;
    std::string err;
    b.app.setScript(
        parseInputScript("5 tap JoystickRight\n"
                         "120 axis Horizontal2 -0.9\n"
                         "121 axis Vertical2 -0.3\n"
                         "200 axis Horizontal2 0\n"
                         "200 axis Vertical2 0\n",
                         err));
    ASSERT_TRUE(err.empty()) << err;
    b.frames(4);
    EXPECT_FALSE(b.controllers().inAir());
    b.frames(2);
    EXPECT_TRUE(b.controllers().inAir()) << "the tap made the hero jump at its release";
    b.frames(100);
    EXPECT_EQ(b.shots(), 0u) << "a tap shoots nothing";
    b.frames(110);
    EXPECT_GE(b.shots(), 1u) << "holding the right stick off-centre shoots";
}

// A tap to jump is never also a shot: a finger that drifts a few points on the way (the same
// distance to the finger at every pixel ratio), or a stick held a hair off-centre, makes the
// hero jump at the release and looses no arrow, while a drag just past the tap's reach shoots
// and does not jump.
TEST(JoystickBattle, ATapThatDriftsJumpsWithoutShooting) {
    struct Case {
        const char* name;
        float pixelRatio;
        Vec2 drift;  // points (CSS pixels in the browser)
        bool scripted;
        bool jumps;
    };
    const Case cases[] = {
        {"finger drifts 10 points", 1, {8, -6}, false, true},
        {"finger drifts 10 points at ratio 3", 3, {8, -6}, false, true},
        {"finger drifts 14 points at ratio 2", 2, {0, 14}, false, true},
        {"stick a hair off-centre", 1, {4, -3}, true, true},
        {"finger drags 20 points", 1, {16, -12}, false, false},
        {"finger drags 20 points at ratio 3", 3, {16, -12}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Battle b({844, 390}, c.pixelRatio);
        b.frames(70);  // reloaded: a drag would shoot at once
        Input& in = b.app.world().input();
        Vec2 s = b.app.world().screenSize();
        Vec2 at{0.75f * s.x, 0.5f * s.y}, drift = c.drift * c.pixelRatio;
        if (c.scripted) {
            in.setAxis("Horizontal2", drift.x / b.fullDrag());
            in.setAxis("Vertical2", drift.y / b.fullDrag());
            b.frames(4);
            in.setAxis("Horizontal2", 0);
            in.setAxis("Vertical2", 0);
        } else {
            in.touchDown(3, at);
            b.frames(1);
            in.touchMove(3, at + drift * 0.5f);
            b.frames(1);
            in.touchMove(3, at + drift);
            b.frames(2);
            in.touchUp(3, at + drift);
        }
        b.frames(2);
        EXPECT_EQ(b.controllers().inAir(), c.jumps);
        EXPECT_EQ(b.shots(), c.jumps ? 0u : 1u);
    }
}

namespace {
// Where a joystick's picture of a sprite is drawn: its centre and radius in screen pixels.
struct Circle {
    Vec2 centre;
    float radius = 0;
};
Circle drawn(ObjectRef stick, const char* sprite) {
    for (SpriteRenderer* r : stick.getComponentsInChildren<SpriteRenderer>())
        if (r->sprite.name() == sprite) {
            ObjectRef o = r->object();
            return {{o.position().x, o.position().y}, 0.5f * r->size.x * o.lossyScale().x};
        }
    ADD_FAILURE() << "no " << sprite;
    return {};
}
}  // namespace

// A finger far past the rim, from where it lands near the screen's edges: the knob is drawn
// within its ring and the ring whole on the screen, while the drag keeps its full travel for
// the aim.
TEST(JoystickBattle, TheKnobStaysOnItsRingAndTheRingOnTheScreen) {
    for (Vec2 screen : {Vec2{1440, 1080}, Vec2{1920, 1080}, Vec2{2340, 1080}, Vec2{2520, 1080}}) {
        for (Vec2 land : {Vec2{0.97f, 0.03f}, Vec2{0.7f, 0.02f}, Vec2{0.99f, 0.98f}}) {
            SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + " at " +
                         std::to_string(land.x) + "," + std::to_string(land.y));
            Battle b(screen);
            World& w = b.app.world();
            ObjectRef stick = w.find("JoystickRight");
            Input& in = w.input();
            Vec2 at{land.x * screen.x, land.y * screen.y};
            in.touchDown(4, at);
            b.frames(1);
            // Down and to the right, well past a full drag (the arrow flies up and to the left).
            Vec2 far = at + Vec2{0.9f, -0.6f} * b.fullDrag() * 2.f;
            in.touchMove(4, far);
            b.frames(2);
            ASSERT_TRUE(stick.getComponent<Joystick>()->heldByFinger());
            EXPECT_NEAR(Vec2(in.axis("Horizontal2"), in.axis("Vertical2")).length(), 1.f, 1e-4f) << "full drag";
            EXPECT_GE(distance(w.find("JoystickBase2").position(), w.find("Stick2").position()), b.fullDrag())
                << "the hero still measures a full drag";
            Circle ring = drawn(stick, "hud/joy_base"), knob = drawn(stick, "hud/joy_knob");
            EXPECT_LE((knob.centre - ring.centre).length() + knob.radius, ring.radius + 0.01f)
                << "the knob is drawn within its ring";
            EXPECT_GE(ring.centre.x - ring.radius, -0.01f);
            EXPECT_GE(ring.centre.y - ring.radius, -0.01f);
            EXPECT_LE(ring.centre.x + ring.radius, screen.x + 0.01f);
            EXPECT_LE(ring.centre.y + ring.radius, screen.y + 0.01f);
            in.touchUp(4, far);
            b.frames(2);
            ring = drawn(stick, "hud/joy_base");
            knob = drawn(stick, "hud/joy_knob");
            EXPECT_EQ(ring.centre, knob.centre) << "released: the knob is back in the middle";
            Vec3 rest = w.find("JoystickBase2").position();
            EXPECT_EQ(ring.centre, Vec2(rest.x, rest.y)) << "and the ring at its rest place";
        }
    }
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
    b.frames(1);
    in.touchMove(11, l + Vec2{-0.8f * b.fullDrag(), 0});
    in.touchMove(12, r + Vec2{-0.7f * b.fullDrag(), -0.2f * b.fullDrag()});
    b.frames(90);
    EXPECT_NEAR(in.axis("Horizontal"), -0.8f, 1e-3);
    EXPECT_LT(b.hero.position().x, x0 - 1.f) << "the hero walks left";
    EXPECT_GE(b.shots(), 1u) << "while it shoots";
    in.touchUp(11, l);
    in.touchUp(12, r);
    b.frames(2);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
    EXPECT_FLOAT_EQ(in.axis("Horizontal2"), 0);
    EXPECT_FALSE(b.app.world().find("JoystickRight").getComponent<Joystick>()->isHeld());
}

namespace {

// The hero touches an enemy: he dies, and a second later the death screen shows.
void killHero(Battle& b) {
    ObjectRef foe = b.app.world().create("foe");
    foe.setTag("Enemy");
    auto& box = foe.addComponent<BoxCollider>();
    b.controllers().onTrigger(box);
    b.frames(70);
}

Joystick& joystick(Battle& b, const char* name) {
    return *b.app.world().find(name).getComponent<Joystick>();
}

}  // namespace

TEST(JoystickBattle, AFingerThatLandsOnAHudButtonIsLeftToTheButton) {
    for (const char* name : {"b_hunter", "b_camera"}) {
        Battle b;
        World& w = b.app.world();
        Vec2 s = w.screenSize();
        // Let the right joystick reach over the whole screen, HUD included (and the left one
        // nowhere).
        UiRect* area = w.find("JoystickRight").getComponent<UiRect>();
        area->size = s;
        area->anchoredPosition = {-s.x, 0};
        w.find("JoystickLeft").getComponent<UiRect>()->size = {0, 0};
        b.frames(1);
        ObjectRef button = w.find(name);
        Vec3 sp = w.mainCamera().getComponent<Camera>()->worldToScreenPoint(button.position());
        Vec2 p{sp.x, sp.y};
        ASSERT_TRUE(area->contains(p)) << name;

        // A finger held on the button for a few frames, then lifted: the button is pressed, and
        // the joystick never holds it, so the hero neither jumps nor aims.
        int32_t gold = w.find("_GameSystem").getComponent<SystemGame>()->battleGold();
        Input& in = w.input();
        in.touchDown(7, p);
        b.frames(8);
        EXPECT_FALSE(joystick(b, "JoystickRight").isHeld()) << name;
        EXPECT_FALSE(joystick(b, "JoystickLeft").isHeld()) << name;
        in.touchMove(7, p + Vec2{3, -2});
        b.frames(4);
        in.touchUp(7, p);
        b.frames(3);
        EXPECT_FALSE(b.controllers().inAir()) << name;
        EXPECT_EQ(b.shots(), 0u) << name;
        if (std::string(name) == "b_hunter") {
            EXPECT_EQ(w.find("_GameSystem").getComponent<SystemGame>()->battleGold(), gold - 100)
                << "the hire was paid";
        } else {
            EXPECT_EQ(w.find("t_cam").getComponent<Text>()->text, "X1") << "the zoom stepped";
        }

        // Beside the buttons the same hold is a tap on the joystick: a jump.
        Vec2 q{0.75f * s.x, 0.5f * s.y};
        in.touchDown(8, q);
        b.frames(8);
        EXPECT_TRUE(joystick(b, "JoystickRight").isHeld());
        in.touchUp(8, q);
        b.frames(2);
        EXPECT_TRUE(b.controllers().inAir()) << name;
    }
}

TEST(JoystickBattle, TheDeathScreenPutsTheJoysticksAwayAndARevivePutsThemBack) {
    Battle b;
    World& w = b.app.world();
    Vec2 s = w.screenSize();
    Input& in = w.input();
    Joystick& right = joystick(b, "JoystickRight");
    Joystick& left = joystick(b, "JoystickLeft");
    b.frames(1);  // the rests once the hero has sized the joysticks' rectangles
    Vec3 restBase = right.base.position();
    in.setAxis("Horizontal", -1);  // a key held down all through
    killHero(b);
    ASSERT_EQ(w.find("death_bg").localPosition().x, 0.f) << "the death screen shows";

    // Out of sight: no base or knob on the screen; out of use: no finger, no key.
    for (Joystick* j : {&left, &right}) {
        EXPECT_TRUE(j->hidden);
        EXPECT_LT(j->base.position().y, 0.f);
        EXPECT_LT(j->knob.position().y, 0.f);
    }
    EXPECT_EQ(in.axis("Horizontal"), 0.f);
    in.setAxis("Horizontal", 0);
    Vec2 q{0.75f * s.x, 0.15f * s.y};  // the right half, clear of the death screen's buttons
    in.touchDown(9, q);
    b.frames(2);
    EXPECT_FALSE(right.isHeld());
    in.touchUp(9, q);
    b.frames(1);

    // A revive earned: the spare hero comes in and the joysticks are back and work.
    w.find("Revive").setPosition({1, 1, 1});
    b.frames(3);
    ASSERT_NE(w.find("death_bg").localPosition().x, 0.f);
    EXPECT_FALSE(right.hidden);
    EXPECT_EQ(right.base.position(), restBase);
    EXPECT_EQ(right.knob.position(), restBase);
    ObjectRef spare = w.find("Hero");
    ASSERT_TRUE(spare);
    in.touchDown(10, q);
    b.frames(1);
    EXPECT_TRUE(right.isHeld());
    uint32_t before = b.shots();
    in.touchMove(10, q + Vec2{0.6f * b.fullDrag(), -0.2f * b.fullDrag()});
    b.frames(90);
    EXPECT_GT(b.shots(), before) << "the spare hero aims with the joystick";
    in.touchUp(10, q);
    b.frames(1);
}
