// The guard archer and the cannon: their rhythm, aim and damage.
#include <gtest/gtest.h>

#include "allies_fixture.h"
#include "battle/allies/on_cannon_ball.h"
#include "battle/allies/shot.h"
#include "battle/allies/tower_archer.h"

using namespace engine;
using allies_test::AlliesProbe;
using allies_test::BattleWorld;
using allies_test::wrapDegrees;

namespace {

TowerArcher& addTower(BattleWorld& b, float x, bool cannon, float dmg = 50.f) {
    ObjectRef t = b.w.create(cannon ? "cannon" : "guard");
    t.setPosition({x, cannon ? 11.f : 13.f, 0});
    TowerArcher& tower = t.addComponent<TowerArcher>();
    tower.dmg = dmg;
    tower.AtkSpeed = 1.f;
    tower.cannon = cannon;
    tower.w_arrow = b.arrowTemplate;
    return tower;
}

// The shot left at the tower's lob for its strength r, give or take a whole jitter of -5 to 14.
void expectAngle(ObjectRef shot, float towerX, float ex, float r) {
    const float base = allies::lobAngle(towerX, ex, allies::kTowerAim, r, 0.f);
    const float j = wrapDegrees(shot.eulerAngles().z - base + 180.f) - 180.f;
    EXPECT_NEAR(j, std::round(j), 2e-2f);
    EXPECT_GE(std::round(j), -5.f);
    EXPECT_LE(std::round(j), 14.f);
}

}  // namespace

// The lob of the hunter and the towers, worked by hand: 0.27 degrees less for every unit of
// distance, up to 20 degrees lower for a weak shot, the jitter on top.
TEST(Lob, AngleFollowsDistanceStrengthAndJitter) {
    struct Case {
        float x, ex, aim, strength, jitter, angle;
    } cases[] = {
        {50, 20, allies::kHunterAim, 1.f, 0, 166.9f},                  // 30 units away
        {50, 40, allies::kHunterAim, 1.f, 0, 172.3f},                  // nearer: flatter
        {50, 20, allies::kHunterAim, 0.6f, 0, 146.9f},                 // the weakest shot aims 20 degrees lower
        {50, 20, allies::kHunterAim, 1.f, 14, 180.9f},                 // the highest jitter
        {50, 20, allies::kHunterAim, 1.f, -5, 161.9f},                 // the lowest
        {40, -20, allies::kTowerAim, 1.f, 0, 173.8f},                  // a tower aims 15 degrees higher
        {40, allies::kNoTargetX, allies::kTowerAim, 1.f, 0, -90.53f},  // no target: about straight down
    };
    for (const Case& c : cases)
        EXPECT_NEAR(allies::lobAngle(c.x, c.ex, c.aim, c.strength, c.jitter), c.angle, 1e-3f)
            << c.x << " at " << c.ex << ", strength " << c.strength << ", jitter " << c.jitter;
}

TEST(Tower, FiresOnItsRhythmWithOrWithoutATargetAndAtDeadOnes) {
    struct Case {
        const char* what;
        bool hasTarget;
        const char* name;
    };
    for (Case c :
         {Case{"no target", false, ""}, Case{"a dead target", true, "dead"}, Case{"a living target", true, "enemy"}}) {
        BattleWorld b;
        const float ex = c.hasTarget ? -20.f : allies::kNoTargetX;
        b.setFront(c.hasTarget ? b.enemyAt(ex, c.name) : ObjectRef());
        TowerArcher& tower = addTower(b, 40.f, true);
        b.run(0.95f);
        EXPECT_TRUE(b.copiesOf("shot").empty()) << c.what;
        EXPECT_EQ(tower.object().localScale().x, 1.f) << c.what;
        b.run(0.1f);
        auto shots = b.copiesOf("shot");
        ASSERT_EQ(shots.size(), 1u) << c.what;
        EXPECT_EQ(tower.object().localScale().x, -1.f) << c.what;
        EXPECT_EQ(b.soundPlays("cannon_shot"), 1) << c.what;
        ObjectRef ball = shots[0];
        EXPECT_NEAR(ball.position().y, 11.f + 1.2f, 1e-4f);
        // A cannonball carries the full damage; only its speed follows the power factor.
        ASSERT_NE(ball.getComponent<OnCannonBall>(), nullptr);
        EXPECT_EQ(ball.getComponent<AlliesProbe>()->dmgs, std::vector<float>{50.f}) << c.what;
        const float r = ball.getComponent<RigidBody>()->velocity.length() / 21.f;
        EXPECT_GE(r, 0.6f - 1e-4f);
        EXPECT_LE(r, 1.f + 1e-4f);
        expectAngle(ball, 40.f, ex, r);
        if (!c.hasTarget) {
            // Straight down-ish, between about -116 and -77 degrees.
            const float a = wrapDegrees(ball.eulerAngles().z) - 360.f;
            EXPECT_GT(a, -117.f);
            EXPECT_LT(a, -76.f);
        }
        // About AtkSpeed apart from then on.
        b.run(3.f);
        const size_t n = b.copiesOf("shot").size();
        EXPECT_GE(n, 3u) << c.what;
        EXPECT_LE(n, 5u) << c.what;
    }
}

TEST(Tower, GuardArrowsCarryPowerScaledDamage) {
    BattleWorld b;
    b.setFront(b.enemyAt(0.f));
    addTower(b, 40.f, false, 80.f).AtkSpeed = 0.f;
    b.run(0.5f);
    auto shots = b.copiesOf("shot");
    ASSERT_GT(shots.size(), 5u);
    EXPECT_EQ(b.soundPlays("cannon_shot"), int(shots.size()));
    for (ObjectRef s : shots) {
        EXPECT_TRUE(allies_test::hasComponent(s, "Arrow"));
        EXPECT_EQ(s.getComponent<OnCannonBall>(), nullptr);
        const float d = s.getComponent<AlliesProbe>()->dmgs.at(0);
        const float r = s.getComponent<RigidBody>()->velocity.length() / 21.f;
        EXPECT_NEAR(d, 80.f * r, 1e-3f);
        expectAngle(s, 40.f, 0.f, r);
    }
}
