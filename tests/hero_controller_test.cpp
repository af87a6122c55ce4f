// The hero: weapon levels, the power of a drag, the tap-jump, button taps and the field bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/hero/on_character_weapon.h"
#include "battle_fixture.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "scene/signals.h"

using namespace engine;
using battle_test::BattleProbe;
using battle_test::BattleWorld;

namespace {

BattleWorld::Parts heroOnly() {
    return {true, false, false};
}

// Released arrows: copies of the arrow template that left the bow.
std::vector<ObjectRef> shots(BattleWorld& b) {
    std::vector<ObjectRef> out;
    for (Component* c : b.w.componentsOf<BattleProbe>()) {
        ObjectRef o = c->object();
        if (o.name() == "arrow (copy)" && !o.parent()) out.push_back(o);
    }
    return out;
}

// Holds the right stick at an offset from its base (pixels) with the aim axes non-zero.
void holdStick(BattleWorld& b, Vec2 offset) {
    Vec3 base = b.base.position();
    b.stick.setPosition({base.x + offset.x, base.y + offset.y, 0});
    b.held.setActive(true);
    b.w.input().setAxis("Horizontal2", offset.x != 0 ? -offset.x / 266.f : 0.f);
    b.w.input().setAxis("Vertical2", offset.y != 0 ? -offset.y / 266.f : 0.f);
}

void releaseStick(BattleWorld& b) {
    b.stick.setPosition(b.base.position());
    b.held.setActive(false);
    b.w.input().setAxis("Horizontal2", 0);
    b.w.input().setAxis("Vertical2", 0);
}

}  // namespace

TEST(HeroController, WeaponLevelsFromStore) {
    struct Case {
        int32_t bow, arrow;
        float dmg, reload;
    };
    // Levels outside 0..10 keep the scene's values (99 and 7 in the fixture).
    for (Case c :
         {Case{0, 0, 30, 1}, Case{1, 1, 30, 1}, Case{10, 10, 72, 0.4f}, Case{11, -1, 99, 7}, Case{7, 7, 55, 0.68f}}) {
        BattleWorld b(heroOnly(), {{"bow", c.bow}, {"arrow", c.arrow}});
        EXPECT_FLOAT_EQ(b.controllers().dmg, c.dmg) << c.bow;
        EXPECT_FLOAT_EQ(b.controllers().AtkSpeed, c.reload) << c.arrow;
    }
}

TEST(HeroController, DragLengthScalesDamageAndFacingLeftStillSendsPositiveDamage) {
    struct Case {
        float dragFactor;  // of the full drag
        float facing;      // left-stick value before aiming (negative faces left)
        float damage;
    };
    for (Case c : {Case{0.5f, 0, 15}, Case{1.0f, 0, 30}, Case{1.2f, 0, 30}, Case{0.5f, -1, 15}}) {
        BattleWorld b(heroOnly(), {{"bow", 1}, {"arrow", 1}});
        b.frame();
        if (c.facing != 0) {
            b.w.input().setAxis("Horizontal", c.facing);
            b.frame();
            b.w.input().setAxis("Horizontal", 0);
        }
        float full = b.controllers().lerpHeight();
        ASSERT_NEAR(full, 720.f / 2.7f, 1e-3);
        // Drag against the shot: to shoot right the knob goes left of the base.
        float side = c.facing < 0 ? 1.f : -1.f;
        holdStick(b, {side * c.dragFactor * full, 0});
        b.run(1.1f);
        auto arrows = shots(b);
        ASSERT_EQ(arrows.size(), 1u) << c.dragFactor;
        auto* probe = arrows[0].getComponent<BattleProbe>();
        ASSERT_EQ(probe->dmgs.size(), 1u);
        EXPECT_NEAR(probe->dmgs[0], c.damage, 1e-3) << c.dragFactor;
        EXPECT_GE(probe->dmgs[0], 0.f);
        // The arrow leaves along the drag, away from the knob.
        float vx = arrows[0].getComponent<RigidBody>()->velocity.x;
        EXPECT_GT(vx * -side, 0.f) << "arrow flies the wrong way";
        EXPECT_TRUE(arrows[0].getComponent<RigidBody>()->useGravity);
        // All ten markers end every aim step parked.
        for (int i = 1; i <= 10; ++i) EXPECT_EQ(b.w.find("Arrow" + std::to_string(i)).localPosition().y, 900.f);
    }
}

TEST(HeroController, HoldingShootsOncePerReloadAndStopAttackHolds) {
    BattleWorld b(heroOnly(), {{"bow", 1}, {"arrow", 10}});  // 0.4 s reload
    holdStick(b, {-100, 0});
    b.run(2.05f);
    EXPECT_EQ(shots(b).size(), 5u);  // at about 0.42, 0.83, 1.25, 1.67, 2.03 s

    BattleWorld s(heroOnly(), {{"arrow", 10}});
    s.controllers().stopAttack = true;
    holdStick(s, {-100, 0});
    s.run(0.2f);
    ObjectRef bar = s.controllers().Indicator.parent();
    EXPECT_EQ(bar.localPosition().y, 0.f);  // the reload bar keeps filling
    EXPECT_GT(s.controllers().Indicator.localScale().x, 0.3f);
    s.run(0.4f);
    EXPECT_EQ(bar.localPosition().y, 900.f);  // parked once ready
    EXPECT_TRUE(shots(s).empty());
}

TEST(HeroController, TapJumpArmsWithinFifteenPixelsAndFiresOnRelease) {
    BattleWorld b(heroOnly());
    b.frame();
    // A tap that stays close to the base: jump at release, from the ground only.
    b.held.setActive(true);
    b.stick.setPosition(b.base.position() + Vec3{14.9f, 0, 0});
    b.frame();
    EXPECT_TRUE(b.controllers().jumpArmed());
    EXPECT_FALSE(b.controllers().inAir());
    b.held.setActive(false);
    b.frame();
    EXPECT_TRUE(b.controllers().inAir());
    EXPECT_GT(b.hero.getComponent<RigidBody>()->velocity.y, 11.f);
    EXPECT_TRUE(b.hero.getComponent<RigidBody>()->useGravity);

    // In the air a new tap does not arm.
    b.held.setActive(true);
    b.frame();
    EXPECT_FALSE(b.controllers().jumpArmed());
    b.held.setActive(false);

    // Landing: the first frame below the ground puts the hero back on it.
    signals::setWorldY(b.hero, -0.01f);
    b.frame();
    EXPECT_FALSE(b.controllers().inAir());
    EXPECT_EQ(b.hero.position().y, 0.f);
    EXPECT_FALSE(b.hero.getComponent<RigidBody>()->useGravity);

    // Dragging to 15 pixels disarms; coming back within 15 re-arms.
    b.held.setActive(true);
    b.stick.setPosition(b.base.position() + Vec3{15, 0, 0});
    b.frame();
    EXPECT_FALSE(b.controllers().jumpArmed());
    b.stick.setPosition(b.base.position() + Vec3{3, 0, 0});
    b.frame();
    EXPECT_TRUE(b.controllers().jumpArmed());
    b.stick.setPosition(b.base.position() + Vec3{40, 0, 0});
    b.frame();
    b.held.setActive(false);
    b.frame();
    EXPECT_FALSE(b.controllers().inAir());

    // stopMove: no arming, but an armed jump still fires.
    b.held.setActive(true);
    b.stick.setPosition(b.base.position());
    b.frame();
    ASSERT_TRUE(b.controllers().jumpArmed());
    b.controllers().stopMove = true;
    b.frame();
    EXPECT_TRUE(b.controllers().inAir());
}

TEST(HeroController, ButtonTapReachesHubAndSkipsTheAimStepButNotWalking) {
    BattleWorld b({true, false, true}, {{"arrow", 10}});
    ObjectRef hire = b.button("b_hunter", b.guiButtons, {0, 0, 0});
    b.run(1.f);  // reloaded
    holdStick(b, {-100, 0});
    b.w.input().setAxis("Horizontal", -1);
    float x0 = b.hero.position().x;
    b.tap(b.screenOf(hire));
    b.frame();
    EXPECT_EQ(b.clicks(), 1);
    EXPECT_EQ(b.system().battleGold(), 50);   // the hire was paid
    EXPECT_TRUE(shots(b).empty());            // no aim, no shot in that frame
    EXPECT_EQ(b.controllers().drive(), 0.f);  // the left stick was not read
    EXPECT_EQ(b.hero.position().x, x0);       // walking ran, with no drive yet
    b.frame();
    EXPECT_EQ(shots(b).size(), 1u);
    EXPECT_EQ(b.controllers().drive(), -1.f);
    EXPECT_LT(b.hero.position().x, x0);

    // A tap that hits nothing shoots as usual.
    releaseStick(b);
    b.tap({5, 5});
    b.frame();
    EXPECT_EQ(b.clicks(), 1);
}

TEST(HeroController, BoundsAndGlide) {
    BattleWorld b(heroOnly());
    b.w.input().setAxis("Horizontal", 1);
    b.run(5.f);
    EXPECT_EQ(b.hero.position().x, 38.f);
    // After the stick is released the hero glides on, his drive shrinking by 0.9 a frame.
    b.w.input().setAxis("Horizontal", -1);
    b.frame();
    b.w.input().setAxis("Horizontal", 0);
    b.frame();
    EXPECT_FLOAT_EQ(b.controllers().drive(), -0.9f);
    EXPECT_EQ(b.controllers().character.localScale().x, -1.f);
    // Walking out at the left end puts the hero back at the right-hand bound.
    b.w.input().setAxis("Horizontal", -1);
    signals::setWorldX(b.hero, -139.9f);
    b.frame();
    EXPECT_EQ(b.hero.position().x, 38.f);
}

TEST(HeroController, EnemyContactKillsUnlessGodMode) {
    BattleWorld b(heroOnly());
    b.frame();
    ObjectRef enemy = b.w.create("body");
    enemy.setTag("Enemy");
    auto& col = enemy.addComponent<BoxCollider>();
    b.controllers().godMode = true;
    b.w.deliverTrigger(b.hero, col);
    EXPECT_FALSE(b.controllers().removing());
    b.controllers().godMode = false;
    ObjectRef label = b.controllers().HeroName;
    b.w.deliverTrigger(b.hero, col);
    b.frame();
    EXPECT_EQ(b.hero.getComponent<Controllers>(), nullptr);
    EXPECT_FALSE(label);
    EXPECT_TRUE(b.hero);
    b.run(1.05f);
    EXPECT_FALSE(b.hero);
}

TEST(OnCharacterWeapon, PicksTheStoredBowOrKeepsTheSceneSprite) {
    for (int32_t level : {0, 1, 3, 4}) {
        World w;
        w.store().set("bow", level);
        ObjectRef bow = w.create("bow");
        auto& sr = bow.addComponent<SpriteRenderer>();
        sr.sprite = Sprite::named("hero/bow_scene");
        auto& wpn = bow.addComponent<OnCharacterWeapon>();
        wpn.bows = {Sprite::named("hero/bow_1"), Sprite::named("hero/bow_2"), Sprite::named("hero/bow_3")};
        w.frame(1.f / 60);
        std::string expected = level >= 1 && level <= 3 ? "hero/bow_" + std::to_string(level) : "hero/bow_scene";
        EXPECT_EQ(sr.sprite.name(), expected) << level;
    }
}
