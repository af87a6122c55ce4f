// Enemies: walking, reports, stun, the death sequence, retagging and sinking.
#include "battle/enemies/enemy.h"

#include <gtest/gtest.h>

#include "battle/enemies/off_collider_enemy.h"
#include "battle/enemies/scale_down.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "tests/enemy_field.h"

using namespace engine;

namespace {
// Frames of 1/8 s keep the clocks exact in binary.
constexpr float kDt = 0.125f;

Animator& animatorOf(ObjectRef enemy) {
    return *enemy.findChild("Character").getComponent<Animator>();
}

// Finds the colliders by their component, so an object drops out of the result once its
// OffColliderEnemy has removed itself. Look a zone up by name to check it after that.
std::vector<ObjectRef> hitColliders(ObjectRef root) {
    std::vector<ObjectRef> out;
    for (OffColliderEnemy* o : root.getComponentsInChildren<OffColliderEnemy>()) out.push_back(o->object());
    return out;
}
}  // namespace

TEST(EnemyWalk, WalksAlongItsOwnXAndReportsEveryHalfSecond) {
    EnemyField f;
    ObjectRef e = f.enemy();
    e.setEulerAngles({0, 0, 90});  // a turned template walks along its turned x axis
    const Vec3 start = e.position();
    // Four frames of 0.125 s give exactly 0.5, which does not pass the limit; the fifth gives
    // 0.625 and reports.
    f.step(kDt, 4);  // 0.5 s: not yet strictly above
    EXPECT_TRUE(f.hub().checks.empty());
    f.step(kDt);
    ASSERT_EQ(f.hub().checks.size(), 1u);
    EXPECT_EQ(f.hub().checks[0], e);
    f.step(kDt, 5);
    EXPECT_EQ(f.hub().checks.size(), 2u);
    // Speed 2 over ten frames is 2 * 10 * 0.125 = 2.5 units, all on the world's y because of the
    // quarter turn.
    EXPECT_LT(distance(e.position(), start + Vec3{0, 2 * 10 * kDt, 0}), 1e-4f);
}

TEST(EnemyWalk, AHitStunsForPointThreeSeconds) {
    EnemyField f;
    ObjectRef e = f.enemy();
    f.step(kDt);
    f.enemy().broadcast("Hitted", MessageArg(10.f));
    EXPECT_FLOAT_EQ(f.enemyComp().hp, 90);
    EXPECT_TRUE(animatorOf(e).triggerPending("GetHit1"));
    const float x = e.position().x;
    f.step(kDt, 2);  // stun 0.175, then 0.05 left: standing
    EXPECT_FLOAT_EQ(e.position().x, x);
    // The clock goes 0.3, 0.175, 0.05, -0.075. The enemy walks in the very frame that takes it
    // below 0, so a full step of 0.25 is expected here.
    f.step(kDt);  // below 0: walks again
    EXPECT_FLOAT_EQ(e.position().x, x + 2 * kDt);

    // A hit every 0.25 s keeps it standing.
    const float x2 = e.position().x;
    // The hits come before frames 1, 3 and 5. Two frames after a hit 0.05 s of stun is still left,
    // and the next hit arrives before it runs out.
    for (int i = 0; i < 6; ++i) {
        if (i % 2 == 0) e.broadcast("Hitted", MessageArg(1.f));
        f.step(kDt);
    }
    EXPECT_FLOAT_EQ(e.position().x, x2);
}

// The flag stops only the walking: the report clock still passes 0.5 s on the fifth frame, and a
// hit that takes the health exactly to 0 still kills.
TEST(EnemyWalk, StopMoveStandsButReportsAndDies) {
    EnemyField f;
    ObjectRef e = f.enemy();
    f.enemyComp().stopMove = true;
    const Vec3 start = e.position();
    f.step(kDt, 5);
    EXPECT_EQ(e.position(), start);
    EXPECT_EQ(f.hub().checks.size(), 1u);
    e.broadcast("Hitted", MessageArg(100.f));
    f.step(kDt);
    EXPECT_EQ(e.name(), "dead");
}

TEST(EnemyDeath, ExactKillRunsTheWholeSequenceOnce) {
    EnemyField f;
    // Starting from 250 shows that the reward of 7 is added to the stored gold and does not
    // replace it.
    f.app.store().set("gold", 250);
    ObjectRef e = f.enemy();
    f.step(kDt);
    // Two hits in one frame, the first exactly to 0.
    e.broadcast("Hitted", MessageArg(100.f));
    // The health is already 0 when this hit lands. As the death is handled in the frame step and
    // not in the hit, both hits together lead to one payment.
    e.broadcast("Hitted", MessageArg(30.f));
    EXPECT_EQ(e.name(), "Enemy1");  // death waits for the enemy's next frame step
    f.step(kDt);

    const Animator& anim = animatorOf(e);
    EXPECT_TRUE(anim.getBool("Death"));
    EXPECT_TRUE(anim.triggerPending("DeathTr"));
    EXPECT_EQ(e.name(), "dead");
    // Only the root changes its layer; its children stay on 10.
    EXPECT_EQ(e.layer(), 9);
    for (ObjectRef c : e.children()) EXPECT_EQ(c.layer(), 10);
    EXPECT_NE(e.getComponent<ScaleDown>(), nullptr);
    EXPECT_EQ(e.getComponent<Enemy>(), nullptr);
    EXPECT_EQ(f.app.store().get("gold"), 257);
    EXPECT_EQ(f.hub().golds, std::vector<int32_t>{7});
    // Just 0.25 s have passed, too little for a walking report, so the last entry comes from the
    // death.
    ASSERT_FALSE(f.hub().checks.empty());
    EXPECT_FALSE(f.hub().checks.back().alive());  // the death report carries no object
    const auto coins = f.rootsNamed("Coin (copy)");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_LT(distance(coins[0].position(), e.position()), 1e-4f);  // sinking starts next frame
    const AudioSource& sound = *f.world.find("enemy_death").getComponent<AudioSource>();
    EXPECT_EQ(sound.playCount(), 1u);
    EXPECT_GE(sound.pitch, 0.921f);
    EXPECT_LE(sound.pitch, 1.081f);
    for (ObjectRef c : hitColliders(e)) EXPECT_EQ(c.tag(), "Player") << c.name();

    // Later hits change nothing that matters; the body sinks and goes after 3 s.
    e.broadcast("Hitted", MessageArg(5.f));
    const float y = e.position().y;
    f.step(kDt, 8);
    // Eight frames are one second, in which the body sinks 0.65.
    EXPECT_NEAR(e.position().y, y - 0.65f, 1e-4f);
    EXPECT_EQ(f.app.store().get("gold"), 257);
    EXPECT_EQ(f.hub().golds.size(), 1u);
    // With the 8 frames above this makes 23, or 2.875 s; the 24th reaches 3 s and the body is
    // gone.
    f.step(kDt, 15);  // 2.875 s after the death frame
    ASSERT_TRUE(e.alive());
    f.step(kDt);
    EXPECT_FALSE(e.alive());
}

TEST(EnemyDeath, LordSetsNoAnimationParameterButStillPaysSinksAndSounds) {
    EnemyField f;
    f.enemyComp().lord = true;
    ObjectRef e = f.enemy();
    f.step(kDt);
    e.broadcast("Hitted", MessageArg(150.f));
    // The hit itself set this trigger. Clearing it before the death frame means that a trigger
    // found pending afterwards could only come from the death.
    animatorOf(e).takeTrigger("GetHit1");
    f.step(kDt);
    const Animator& anim = animatorOf(e);
    EXPECT_FALSE(anim.getBool("Death"));
    EXPECT_FALSE(anim.triggerPending("DeathTr"));
    EXPECT_FALSE(anim.triggerPending("GetHit1"));
    EXPECT_EQ(e.name(), "dead");
    EXPECT_NE(e.getComponent<ScaleDown>(), nullptr);
    EXPECT_EQ(f.hub().golds, std::vector<int32_t>{7});
    EXPECT_EQ(f.world.find("enemy_death").getComponent<AudioSource>()->playCount(), 1u);
}

TEST(EnemyDeath, TheSinkingBodyIsHarmless) {
    EnemyField f;
    ObjectRef e = f.enemy();
    f.step(kDt);
    ObjectRef a = f.arrow(100);
    f.touch(a, f.collider("legs"));  // 31 of 100
    // The contact takes the health at once, with no frame in between; only the death waits for a
    // step.
    EXPECT_FLOAT_EQ(f.enemyComp().hp, 69);
    f.touch(f.arrow(100), f.collider("face"));  // this one kills
    f.step(kDt);
    ASSERT_EQ(e.name(), "dead");
    for (ObjectRef c : hitColliders(e)) EXPECT_EQ(c.tag(), "Player");
    // Searched by name, because the component search misses zones that have already dropped their
    // OffColliderEnemy.
    for (const char* zone : {"face", "head", "Target3", "body", "legs"})
        EXPECT_EQ(EnemyField::below(e, zone).tag(), "Player") << zone;

    // Earlier hits may have left numbers in the scene, so the count is compared with this one and
    // not with 0.
    const size_t numbers = f.rootsNamed("DmgText (copy)").size();
    ObjectRef late = f.arrow(30);
    f.touch(late, f.collider("face"));
    EXPECT_EQ(late.getComponent<Arrow>()->hitted, 0);
    EXPECT_EQ(f.rootsNamed("DmgText (copy)").size(), numbers);
    EXPECT_EQ(late.parent(), EnemyField::below(e, "face"));  // stuck in the corpse all the same
    EXPECT_EQ(f.hub().golds.size(), 1u);
}

TEST(EnemyDeath, AKillAfterTheCollidersTookTheirStepStillRetags) {
    EnemyField f;
    ObjectRef e = f.enemy();
    f.step(kDt);
    // The enemy dies in a frame step its colliders have already taken: they find it gone.
    e.getComponent<Enemy>()->hp = 0;
    // Removing the component by hand skips the enemy's own death step, so the colliders have to
    // notice that it is gone. Two frames give each of them a step after the removal.
    e.getComponent<Enemy>()->removeSelf();
    f.step(kDt);
    f.step(kDt);
    for (ObjectRef c : hitColliders(e)) ADD_FAILURE() << c.name() << " kept its OffColliderEnemy";
    EXPECT_EQ(EnemyField::below(e, "face").tag(), "Player");
}

// The reward is paid and the name changed before the sound is looked up, so the failure there
// costs neither. Four frames leave room for a second payment, which must not come.
TEST(EnemyDeath, MissingDeathSoundEndsTheSequenceButPaysOnce) {
    EnemyField f;
    f.world.find("enemy_death").remove();
    ObjectRef e = f.enemy();
    f.step(kDt);
    e.broadcast("Hitted", MessageArg(100.f));
    f.step(kDt, 4);
    EXPECT_EQ(f.hub().golds.size(), 1u);
    EXPECT_EQ(f.app.store().get("gold"), 7);
    EXPECT_EQ(e.name(), "dead");
    EXPECT_GT(f.world.stats().callbackFailures, 0u);
}

TEST(EnemyDeath, DeathPitchSpreadsOverItsRange) {
    EnemyField f;
    AudioSource& sound = *f.world.find("enemy_death").getComponent<AudioSource>();
    ObjectRef templ = f.enemy();
    // Both start outside the pitch range, so the first death replaces them.
    float lo = 2, hi = 0;
    for (int i = 0; i < 200; ++i) {
        ObjectRef e = f.world.instantiate(templ, {0, 0, 0}, {});
        f.step(kDt);
        e.broadcast("Hitted", MessageArg(100.f));
        f.step(kDt);
        lo = std::min(lo, sound.pitch);
        hi = std::max(hi, sound.pitch);
    }
    EXPECT_GE(lo, 0.921f);
    EXPECT_LE(hi, 1.081f);
    // The range is 0.16 wide and this bound lies 0.009 above its lower end. If the draws spread
    // evenly, about 11 of the 200 fall below it, so a miss would point to a narrower range.
    EXPECT_LT(lo, 0.93f);
    EXPECT_GT(hi, 1.07f);
}
