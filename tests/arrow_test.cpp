// Arrows: zone damage and numbers, one damage per arrow, sticking, flight and lifetimes.
#include "battle/hero/arrow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/render/render_components.h"
#include "tests/enemy_field.h"

using namespace engine;

namespace {
constexpr Color kYellow{1, 1, 0, 1};
constexpr Color kCyan{0, 1, 1, 1};
constexpr Color kTemplate{0.5f, 0.25f, 0.75f, 1};
}  // namespace

TEST(ArrowHit, ZoneDamageNumberAndColour) {
    struct Case {
        float dmg;
        const char* zone;
        float sent;
        Color colour;
    };
    const Case cases[] = {
        {30, "face", 30, kYellow},   {30, "Target3", 30, kYellow}, {30, "head", 18, kCyan},
        {30, "body", 9, kTemplate},  {72, "face", 72, kYellow},    {72, "head", 44, kCyan},
        {72, "legs", 22, kTemplate}, {100, "face", 100, kYellow},  {100, "Target3", 100, kYellow},
        {100, "head", 61, kCyan},    {100, "body", 31, kTemplate}, {31.2f, "face", 32, kYellow},
        {0, "head", 0, kCyan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.dmg));
        EnemyField f;
        f.enemyComp().hp = 1000;
        ObjectRef a = f.arrow(c.dmg);
        f.touch(a, f.collider(c.zone));
        EXPECT_FLOAT_EQ(f.enemyComp().hp, 1000 - c.sent);

        auto numbers = f.rootsNamed("DmgText (copy)");
        ASSERT_EQ(numbers.size(), 1u);
        const Text& t = *numbers[0].getComponent<Text>();
        char expected[32];
        std::snprintf(expected, sizeof expected, "%d", int(c.sent));
        EXPECT_EQ(t.text, expected);
        EXPECT_EQ(t.color, c.colour);
        EXPECT_NE(numbers[0].getComponent<TextDmg>(), nullptr);
        // The number appears at the arrow, turned like the template, not like the arrow.
        EXPECT_LT(distance(numbers[0].position(), a.position()), 1e-4f);
        EXPECT_NEAR(numbers[0].eulerAngles().z, 10.f, 1e-3f);
        // The template still answers a lookup of its own name.
        EXPECT_EQ(f.world.find("DmgText").position().y, 50.f);
    }
}

TEST(ArrowHit, CeilingInFloatArithmetic) {
    EXPECT_EQ(zoneDamage(100, 0.6f), 61);
    EXPECT_EQ(zoneDamage(100, 0.3f), 31);
    EXPECT_EQ(zoneDamage(30, 0.6f), 18);
    EXPECT_EQ(zoneDamage(30, 0.3f), 9);
    EXPECT_EQ(zoneDamage(31.2f, 1), 32);
    EXPECT_FALSE(std::signbit(zoneDamage(0, 0.3f)));
}

TEST(ArrowHit, SticksShrinksAndDealsDamageOnlyOnce) {
    EnemyField f;
    ObjectRef a = f.arrow(30);
    ObjectRef sprite = a.child(a.childCount() - 1);
    const Vec3 before = a.position();

    // Two contacts reported in one frame: face, then head.
    f.touch(a, f.collider("face"));
    f.touch(a, f.collider("head"));
    EXPECT_FLOAT_EQ(f.enemyComp().hp, 70);  // only the face hit paid
    EXPECT_EQ(f.rootsNamed("DmgText (copy)").size(), 1u);
    EXPECT_EQ(a.getComponent<Arrow>()->hitted, 1);
    EXPECT_EQ(a.parent(), EnemyField::below(f.enemy(), "head"));  // the last object touched
    EXPECT_LT(distance(a.position(), before), 1e-4f);             // stuck where it was
    EXPECT_NEAR(a.lossyScale().x, 0.93f * 0.93f, 1e-4f);
    EXPECT_EQ(sprite.getComponent<SpriteRenderer>()->order, -2);
    EXPECT_EQ(f.world.find("arrow_hit").getComponent<AudioSource>()->playCount(), 2u);
    EXPECT_TRUE(a.getComponent<RigidBody>()->isKinematic);

    f.step();
    EXPECT_EQ(a.getComponent<Arrow>(), nullptr);
    EXPECT_EQ(a.getComponent<RigidBody>(), nullptr);
    EXPECT_EQ(a.getComponent<BoxCollider>(), nullptr);

    // Stuck in the enemy, it moves with it and goes with it.
    const Vec3 stuck = a.position();
    f.enemy().setPosition(f.enemy().position() + Vec3{1, 0, 0});
    EXPECT_NEAR(a.position().x, stuck.x + 1, 1e-4f);
    f.enemy().remove();
    f.step();
    EXPECT_FALSE(a.alive());
}

TEST(ArrowHit, OnlyEnemyTaggedCollidersTakeDamage) {
    EnemyField f;
    ObjectRef ground = f.world.find("Ground");
    ObjectRef a = f.arrow(30);
    f.touch(a, *ground.getComponent<BoxCollider>());
    EXPECT_EQ(a.parent(), ground);
    EXPECT_FLOAT_EQ(f.enemyComp().hp, 100);
    EXPECT_TRUE(f.rootsNamed("DmgText (copy)").empty());

    // A retagged collider (a dying body) counts as scenery too.
    EnemyField g;
    EnemyField::below(g.enemy(), "face").setTag("Player");
    ObjectRef b = g.arrow(30);
    g.touch(b, g.collider("face"));
    EXPECT_FLOAT_EQ(g.enemyComp().hp, 100);
    EXPECT_EQ(b.getComponent<Arrow>()->hitted, 0);
    EXPECT_TRUE(g.rootsNamed("DmgText (copy)").empty());
}

TEST(ArrowFlight, PointsAlongItsVelocityAndGoesAfterSixSeconds) {
    EnemyField f;
    ObjectRef a = f.arrow(30, {0, 20, 0});
    a.setLocalScale({-1, 1, 1});
    a.getComponent<RigidBody>()->velocity = {-3, -4, 0};
    f.step(0.1f);
    EXPECT_LT(distance(a.right(), Vec3{-0.6f, -0.8f, 0}), 1e-4f);
    EXPECT_EQ(a.localScale().x, 1.f);

    // The flight clock counts from the arrow's first frame step: removed once it passes 6 s.
    f.step(0.25f, 22);  // 0.1 + 5.5 s
    ASSERT_TRUE(a.alive());
    f.step(0.25f, 2);  // 6.1 s
    EXPECT_FALSE(a.alive());
}

TEST(ArrowFlight, TurnsExactlyAsTheShortestTurnTowardsItsVelocity) {
    // The arrow's own arithmetic must give the engine's turn to the bit, the straight-back case
    // and a frame too short for a full turn included.
    struct Case {
        Vec3 velocity;
        float dt;
    };
    const Vec3 right30{std::cos(30 * kDegToRad), std::sin(30 * kDegToRad), 0};
    const Case cases[] = {{{-3, -4, 0}, 0.1f},
                          {{7, 0.5f, 0}, 1.f / 60},
                          {right30 * -5.f, 1.f / 60},
                          {{-2, 3, 0}, 0.0005f},
                          {{0.001f, -9, 0}, 1.f / 30}};
    for (const Case& c : cases) {
        EnemyField f;
        ObjectRef a = f.arrow(30, {0, 20, 0});
        a.setRotation(Quat::fromEuler({0, 0, 30}));
        const Quat r = a.rotation();
        a.getComponent<RigidBody>()->velocity = c.velocity;
        f.step(c.dt);
        const Vec3 from = r.rotate({1, 0, 0});
        const Vec3 to = slerpDirection(from, c.velocity.normalized(), std::fmin(993.f * c.dt, 1.f));
        const Quat expect = ((Quat::fromTo(from, to) * r).normalized()).normalized();
        const Quat got = a.rotation();
        EXPECT_TRUE(got == expect) << c.velocity.x << "," << c.velocity.y << " dt " << c.dt << ": " << got.x << " "
                                   << got.y << " " << got.z << " " << got.w << " vs " << expect.x << " " << expect.y
                                   << " " << expect.z << " " << expect.w;
    }
}

TEST(ArrowFlight, AStuckArrowStaysFifteenSecondsAfterLaunch) {
    EnemyField f;
    ObjectRef ground = f.world.find("Ground");
    ObjectRef a = f.arrow(30);
    f.touch(a, *ground.getComponent<BoxCollider>());
    f.step(0.25f, 59);  // about 14.75 s after it first became active
    ASSERT_TRUE(a.alive());
    f.step(0.25f, 2);
    EXPECT_FALSE(a.alive());
}

TEST(ArrowFlight, VolleyArrowLaunchesItselfWithDamage100) {
    EnemyField f;
    ObjectRef a = f.app.loader().instantiatePrefab(f.world, "battle/ability_volley_arrow");
    ASSERT_TRUE(a);
    a.setPosition({-10, 2, 0});
    a.setEulerAngles({0, 0, 180});
    Arrow& arrow = *a.getComponent<Arrow>();
    ASSERT_TRUE(arrow.ArrowPad);
    f.step(1e-6f);  // first frame: the volley arrow launches (a negligible frame time)
    const RigidBody& rb = *a.getComponent<RigidBody>();
    EXPECT_TRUE(rb.useGravity);
    EXPECT_NEAR(rb.velocity.x, -20.f, 1e-3f);
    EXPECT_FLOAT_EQ(arrow.damage(), 100);
    f.touch(a, f.collider("head"));
    EXPECT_FLOAT_EQ(f.enemyComp().hp, 100 - 61);
}

TEST(DamageNumber, RisesFadesAndGoesAfterOneSecond) {
    EnemyField f;
    ObjectRef a = f.arrow(30);
    f.touch(a, f.collider("body"));
    ObjectRef n = f.rootsNamed("DmgText (copy)").at(0);
    const Vec3 start = n.position();
    const Vec3 up = n.up();
    f.step(0.25f, 2);  // the first of them schedules its removal
    EXPECT_LT(distance(n.position(), start + up * 2.5f), 1e-3f);
    EXPECT_NEAR(n.getComponent<Text>()->color.a, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(n.getComponent<Text>()->color.r, kTemplate.r);
    f.step(0.25f, 1);
    ASSERT_TRUE(n.alive());
    f.step(0.25f, 2);
    EXPECT_FALSE(n.alive());
}
