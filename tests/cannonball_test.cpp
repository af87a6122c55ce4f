// Cannonballs: their damage by body part, the burst and the carrier that becomes a ball.
#include <gtest/gtest.h>

#include "allies_fixture.h"
#include "battle/allies/cannonball_when_fly.h"
#include "battle/allies/on_cannon_ball.h"
#include "battle/allies/on_cannon_boom.h"

using namespace engine;
using allies_test::AlliesProbe;
using allies_test::BattleWorld;

namespace {

// An enemy root with a body part two levels down and a face three levels down.
struct EnemyParts {
    ObjectRef root, body, head, face, target3;
};
// Body and head hang from Character, while face and Target3 hang one level deeper from headPivot.
// Only the root carries the probe, so a hit recorded there shows that the damage found its way up
// from the part, whatever its depth.
EnemyParts makeEnemy(World& w, float x) {
    EnemyParts e;
    e.root = w.create("enemy");
    e.root.setPosition({x, 0, 0});
    e.root.addComponent<AlliesProbe>();
    ObjectRef character = w.create("Character", e.root);
    e.body = w.create("body", character);
    e.head = w.create("head", character);
    ObjectRef headPivot = w.create("headPivot", character);
    e.face = w.create("face", headPivot);
    e.target3 = w.create("Target3", headPivot);
    for (ObjectRef part : {e.body, e.head, e.face, e.target3}) {
        part.setTag("Enemy");
        part.addComponent<BoxCollider>();
    }
    return e;
}

// The ball gets its damage through SetDmg, as a shooter would hand it over, and carries a probe
// that counts its bursts.
ObjectRef makeBall(World& w, float dmg, Vec3 pos = {0, 1, 0}) {
    ObjectRef ball = w.create("ball");
    ball.setPosition(pos);
    ball.addComponent<RigidBody>();
    // The collider starts off because the burst is expected to switch it on; a test that finds it
    // enabled knows that the blast zone has opened.
    ball.addComponent<SphereCollider>().enabled = false;
    ball.addComponent<AlliesProbe>();
    ball.addComponent<OnCannonBall>().SetDmg(dmg);
    return ball;
}

}  // namespace

// Each row pairs a touched part with the hits expected on the root. Damage 40.2 arrives as 41, so
// fractions round up, and the number shown has the same value. Target3 turns the number yellow;
// face and head carry the Enemy tag but pass on no damage.
TEST(CannonBall, DamagesBodyPartsOnlyAndIsGoneAfterAnyContact) {
    struct Case {
        const char* part;
        bool tagged;
        std::vector<float> rootHits;  // on the enemy root
        Color numberColor;
    };
    const Color plain{1, 1, 1, 1};
    const Case cases[] = {
        {"body", true, {41.f}, plain}, {"Target3", true, {41.f}, {1, 1, 0, 1}},
        {"face", true, {}, plain},     {"head", true, {}, plain},
        {"body", false, {}, plain},
    };
    for (const Case& c : cases) {
        BattleWorld b;
        EnemyParts e = makeEnemy(b.w, -30.f);
        ObjectRef part = std::string(c.part) == "body"      ? e.body
                         : std::string(c.part) == "Target3" ? e.target3
                         : std::string(c.part) == "face"    ? e.face
                                                            : e.head;
        // The untagged body shows that the part's name alone is not enough: no damage is dealt,
        // yet the ball still goes.
        if (!c.tagged) part.setTag("Untagged");
        ObjectRef ball = makeBall(b.w, 40.2f);
        b.w.frame(1.f / 60);
        // The contact is handed over directly, so the ball near x 0 and the enemy at x -30 never
        // have to meet, and no other contact mixes into the result.
        b.w.deliverTrigger(ball, *part.getComponent<BoxCollider>());
        EXPECT_EQ(e.root.getComponent<AlliesProbe>()->hits, c.rootHits) << c.part;
        auto numbers = b.copiesOf("DmgText");
        // Equal sizes also mean that a part without damage shows no number.
        ASSERT_EQ(numbers.size(), c.rootHits.size()) << c.part;
        if (!numbers.empty()) {
            EXPECT_EQ(numbers[0].position(), e.root.position()) << "the number rises from the enemy's root";
            EXPECT_EQ(numbers[0].getComponent<Text>()->text, "41");
            EXPECT_EQ(numbers[0].getComponent<Text>()->color, c.numberColor) << c.part;
            EXPECT_TRUE(allies_test::hasComponent(numbers[0], "TextDmg"));
        }
        // A removed object leaves at the end of a frame, so the ball is checked only after this
        // one.
        b.w.frame(1.f / 60);
        EXPECT_FALSE(ball.alive()) << c.part;
        EXPECT_EQ(b.w.stats().callbackFailures, 0u);
    }
}

// All four contacts come without a frame between them, so the ball is still there for each. The
// first enemy takes 25 twice, through body and Target3, and nothing through the head; the second
// takes 25 once.
TEST(CannonBall, BlastZoneHasNoOnceOnlyGuard) {
    BattleWorld b;
    EnemyParts a = makeEnemy(b.w, -30.f), c = makeEnemy(b.w, -29.f);
    ObjectRef ball = makeBall(b.w, 25.f);
    b.w.frame(1.f / 60);
    for (ObjectRef part : {a.body, a.head, a.target3, c.body})
        b.w.deliverTrigger(ball, *part.getComponent<BoxCollider>());
    EXPECT_EQ(a.root.getComponent<AlliesProbe>()->hits, (std::vector<float>{25.f, 25.f}));
    EXPECT_EQ(c.root.getComponent<AlliesProbe>()->hits, std::vector<float>{25.f});
}

TEST(CannonBall, BurstsOnceBelowGroundOpeningItsBlastZone) {
    BattleWorld b;
    // This object is the template that the ball copies when it bursts; copiesOf is expected to
    // count the copies and not the template.
    ObjectRef effect = b.w.create("boom");
    b.w.markAsset(effect);
    ObjectRef ball = makeBall(b.w, 10.f, {3, 2, 0});
    ball.addComponent<OnCannonBoom>().boomEffect = effect;
    auto& body = *ball.getComponent<RigidBody>();
    body.velocity = {0, -5, 0};
    b.w.frame(1.f / 60);
    // Flying: it turns along its velocity.
    EXPECT_NEAR(ball.right().y, -1.f, 1e-4f);
    EXPECT_EQ(ball.getComponent<AlliesProbe>()->booms, 0);

    // Slightly below height 0 is enough to burst. The effect must stand at exactly this point, so
    // the burst has to come before the ball falls further. Three frames follow to show that
    // staying below ground does not burst it again.
    ball.setPosition({3, -0.01f, 0});
    for (int i = 0; i < 3; ++i) b.w.frame(1.f / 60);
    EXPECT_TRUE(ball.getComponent<OnCannonBall>()->exploded());
    EXPECT_TRUE(body.isKinematic);
    EXPECT_EQ(body.velocity, Vec3{});
    EXPECT_TRUE(ball.getComponent<SphereCollider>()->enabled);
    EXPECT_EQ(ball.getComponent<AlliesProbe>()->booms, 1);
    EXPECT_EQ(b.soundPlays("explosing"), 1);
    auto effects = b.copiesOf("boom");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].position(), (Vec3{3, -0.01f, 0}));
    b.run(3.1f);
    EXPECT_TRUE(b.copiesOf("boom").empty()) << "the effect goes after 3 seconds";
    EXPECT_EQ(ball.getComponent<AlliesProbe>()->booms, 1) << "a ball bursts once";
}

// With ArrowPad set, the ball launches itself in its first frame, without a SetDmg call. Turned
// 270 degrees about z, its right axis points straight down, so a launch speed of 20 along that
// axis gives a y velocity of -20.
TEST(CannonBall, SelfLaunchingBallGoesWithDamageHundred) {
    BattleWorld b;
    ObjectRef ball = b.w.create("padBall");
    ball.setPosition({0, 20, 0});
    ball.setEulerAngles({0, 0, 270});
    auto& body = ball.addComponent<RigidBody>();
    body.useGravity = false;
    auto& cb = ball.addComponent<OnCannonBall>();
    cb.ArrowPad = true;
    b.w.frame(1.f / 60);
    EXPECT_TRUE(body.useGravity);
    EXPECT_EQ(cb.damage(), 100.f);
    EXPECT_NEAR(body.velocity.y, -20.f, 1e-3f);
}

TEST(CannonballCarrier, BecomesABallWithItsDamageOnceBelowGround) {
    BattleWorld b;
    ObjectRef carrier = b.w.create("carrier");
    carrier.setPosition({0, 4, 0});
    carrier.addComponent<RigidBody>();
    carrier.addComponent<SphereCollider>().enabled = false;
    auto& probe = carrier.addComponent<AlliesProbe>();
    carrier.addComponent<CannonballWhenFly>();
    // The broadcast reaches both the probe and the carrier, which has to keep the value until it
    // becomes a ball.
    carrier.broadcast("SetDmg", 37.f);
    b.w.frame(1.f / 60);
    // Two frames at height 4 show that the carrier does not change while it is above ground.
    b.w.frame(1.f / 60);
    EXPECT_EQ(carrier.getComponent<OnCannonBall>(), nullptr);

    carrier.setPosition({0, -0.2f, 0});
    b.w.frame(1.f / 60);
    auto* ball = carrier.getComponent<OnCannonBall>();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->damage(), 37.f);
    // The first 37 is the test's own broadcast; the second comes when the carrier passes its kept
    // damage to the new ball.
    EXPECT_EQ(probe.dmgs, (std::vector<float>{37.f, 37.f}));
    EXPECT_EQ(carrier.getComponent<CannonballWhenFly>(), nullptr) << "the carrier behaviour removes itself";
    b.w.frame(1.f / 60);  // the new ball's first frame: it bursts at once
    EXPECT_TRUE(ball->exploded());
    EXPECT_EQ(probe.booms, 1);
}
