// Arrows meeting real enemy templates through the physics step: zones, one damage per arrow,
// harmless corpses.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/hero/arrow.h"
#include "engine/render/render_components.h"
#include "tests/enemy_field.h"

using namespace engine;

namespace {
constexpr float kDt = 1.f / 60;

// A template enemy standing still at x 0, and an arrow flying at it from the right.
struct Range {
    EnemyField f;
    ObjectRef enemy;
    explicit Range(const char* kind) : f(EnemyField::Contacts::Physics) {
        f.enemy().remove();  // only the template enemy in the field
        enemy = f.app.loader().instantiatePrefab(f.world, std::string("enemies/") + kind);
        enemy.setPosition({0, 0, 0});
        enemy.getComponent<Enemy>()->stopMove = true;
        f.step(kDt);
    }
    Enemy& comp() const { return *enemy.getComponent<Enemy>(); }
    // The centre of a hit box as it stands now.
    Vec3 aim(const char* zone) const {
        ObjectRef o = EnemyField::below(enemy, zone);
        return o.transformPoint(o.getComponent<BoxCollider>()->center);
    }
    // An arrow released at 20 units per second from 4 units right of the point towards it (or
    // from the left, flying right).
    ObjectRef shoot(Vec3 at, float damage, bool fromLeft = false) {
        ObjectRef a = f.app.loader().instantiatePrefab(f.world, "projectiles/arrow");
        a.setPosition(at + Vec3{fromLeft ? -4.f : 4.f, 0, 0});
        a.setEulerAngles({0, 0, fromLeft ? 0.f : 180.f});
        releaseArrow(a, damage, 20.f);
        a.getComponent<RigidBody>()->useGravity = false;  // a straight line keeps the aim exact
        return a;
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kDt) f.step(kDt);
    }
    std::vector<ObjectRef> numbers() const { return f.rootsNamed("DmgText (copy)"); }
};
}  // namespace

TEST(ArrowContact, EachZoneOfATemplateTakesItsShare) {
    constexpr Color kTemplate{0.5f, 0.25f, 0.75f, 1};  // the fixture's "DmgText"
    struct Case {
        const char* zone;
        bool fromLeft;  // the back of the head is reached from behind; from the front the face is in the way
        float sent;
        Color colour;
    };
    const Case cases[] = {{"face", false, 30, {1, 1, 0, 1}},
                          {"head", true, 18, {0, 1, 1, 1}},
                          {"Target3", false, 30, {1, 1, 0, 1}},
                          {"body", false, 9, kTemplate},
                          {"legs", false, 9, kTemplate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        Range r("zombie");
        ObjectRef zone = EnemyField::below(r.enemy, c.zone);
        ObjectRef a = r.shoot(r.aim(c.zone), 30, c.fromLeft);
        r.run(0.5f);
        EXPECT_FLOAT_EQ(r.comp().hp, 130 - c.sent);
        ASSERT_EQ(r.numbers().size(), 1u);
        EXPECT_EQ(r.numbers()[0].getComponent<Text>()->color.r, c.colour.r);
        EXPECT_EQ(r.numbers()[0].getComponent<Text>()->color.b, c.colour.b);
        ASSERT_TRUE(a.alive());
        EXPECT_EQ(a.parent(), zone);  // stuck where it struck
        EXPECT_EQ(a.getComponent<RigidBody>(), nullptr);
    }
}

TEST(ArrowContact, AStuckArrowDealsNoMoreDamageAndACorpseNone) {
    Range r("human");
    ObjectRef first = r.shoot(r.aim("legs"), 30);  // 9
    r.run(0.3f);
    EXPECT_FLOAT_EQ(r.comp().hp, 21);
    ASSERT_EQ(r.numbers().size(), 1u);
    r.shoot(r.aim("face"), 30);  // kills
    r.run(0.6f);                 // long enough for the fall to end
    EXPECT_EQ(r.enemy.name(), "dead");
    const auto before = r.numbers();
    ObjectRef late = r.shoot(r.aim("body"), 30);  // into the fallen, sinking body
    r.run(0.3f);
    for (ObjectRef n : r.numbers())  // no new number: the body takes no damage
        EXPECT_NE(std::find(before.begin(), before.end(), n), before.end());
    EXPECT_EQ(r.f.hub().golds.size(), 1u);
    ASSERT_TRUE(late.alive());
    EXPECT_EQ(late.getComponent<RigidBody>(), nullptr);  // but the arrow still sticks in it
    EXPECT_TRUE(first.alive());
}

TEST(ArrowContact, AnArrowThatHitsNothingGoesAfterSixSeconds) {
    Range r("human");
    ObjectRef a = r.shoot({0, 30, 0}, 30);
    r.run(5.9f);
    ASSERT_TRUE(a.alive());
    r.run(0.2f);
    EXPECT_FALSE(a.alive());
}
