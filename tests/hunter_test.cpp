// The hired hunter: its distance band, its walk without a target and when it holds its fire.
#include <gtest/gtest.h>

#include <set>

#include "allies_fixture.h"
#include "battle/allies/bot_friend.h"
#include "battle/allies/shot.h"

using namespace engine;
using allies_test::AlliesProbe;
using allies_test::BattleWorld;

namespace {

BotFriend& addHunter(BattleWorld& b, float x, float atkSpeed = 1e9f, float speed = 0.f) {
    ObjectRef h = b.w.create("hunter");
    h.setPosition({x, 0, 0});
    h.addComponent<RigidBody>().useGravity = false;
    ObjectRef label = b.w.create("label", h);
    BotFriend& bot = h.addComponent<BotFriend>();
    bot.HeroName = label;
    bot.Speed = speed;
    bot.dmg = 42;
    bot.AtkSpeed = atkSpeed;
    bot.w_arrow = b.arrowTemplate;
    return bot;
}

}  // namespace

TEST(Hunter, DistanceBandOverridesTheRandomWalkOnlyOutsideTenToSixtyFive) {
    struct Case {
        float enemyX;  // the hunters stand at x 50
        bool forcedRight, forcedLeft;
    };
    const Case cases[] = {
        {40.01f, true, false},   // d = 9.99
        {40.f, false, false},    // d = 10
        {-15.f, false, false},   // d = 65
        {-15.01f, false, true},  // d = 65.01
        {55.f, true, false},     // the enemy has passed the hunter
    };
    for (const Case& c : cases) {
        BattleWorld b;
        b.setFront(b.enemyAt(c.enemyX));
        std::vector<BotFriend*> hunters;
        for (int i = 0; i < 40; ++i) hunters.push_back(&addHunter(b, 50.f));
        b.w.frame(1.f / 60);  // first activation
        b.w.frame(1.f / 60);
        std::set<int> moves;
        for (BotFriend* h : hunters) moves.insert(h->moveDirection());
        if (c.forcedRight)
            EXPECT_EQ(moves, std::set<int>{1}) << c.enemyX;
        else if (c.forcedLeft)
            EXPECT_EQ(moves, std::set<int>{-1}) << c.enemyX;
        else
            EXPECT_GT(moves.size(), 1u) << "inside the band the random walk decides, enemy at " << c.enemyX;
    }
}

TEST(Hunter, WithoutTargetWalksLeftWithoutLimitAndHoldsFire) {
    BattleWorld b;
    ObjectRef gone = b.enemyAt(0);
    b.setFront(gone);
    BotFriend& bot = addHunter(b, 41.f, 0.1f, 10.f);
    gone.remove();  // the kept enemy no longer exists: as good as none
    const float dt = 0.25f;
    b.w.frame(dt);
    float lastX = bot.object().position().x;
    for (int i = 0; i < 80; ++i) {
        b.w.frame(dt);
        const float x = bot.object().position().x;
        ASSERT_NEAR(x, lastX - 10.f * dt, 1e-3f) << "frame " << i;
        lastX = x;
        EXPECT_EQ(bot.object().localScale().x, -1.f);
    }
    EXPECT_LT(lastX, -150.f);
    EXPECT_TRUE(b.copiesOf("shot").empty());
    // The label follows 5 units above the hunter (placed before this step's walk) although it
    // was detached.
    EXPECT_EQ(bot.HeroName.parent(), ObjectRef());
    EXPECT_NEAR(bot.HeroName.position().x, bot.object().position().x + 10.f * dt, 1e-3f);
    EXPECT_NEAR(bot.HeroName.position().y, bot.object().position().y + 5.f, 1e-4f);
}

TEST(Hunter, HoldsFireAtADeadTargetButShootsALivingOne) {
    BattleWorld b;
    ObjectRef target = b.enemyAt(20.f, "dead");
    b.setFront(target);
    BotFriend& bot = addHunter(b, 50.f, 0.2f);
    b.run(2.f);
    EXPECT_TRUE(b.copiesOf("shot").empty());
    EXPECT_EQ(b.w.stats().callbackFailures, 0u);

    target.setName("enemy");
    b.run(0.5f);
    auto shots = b.copiesOf("shot");
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(b.soundPlays("arrow_fly"), int(shots.size()));
    const float x = bot.object().position().x;  // the hunter stands still (Speed 0)
    for (ObjectRef s : shots) {
        EXPECT_TRUE(allies_test::hasComponent(s, "Arrow"));
        const auto& dmgs = s.getComponent<AlliesProbe>()->dmgs;
        ASSERT_EQ(dmgs.size(), 1u);
        // 60 to 100 percent of dmg; the launch speed is the same 21 x r.
        EXPECT_GE(dmgs[0], 0.6f * 42 - 1e-3f);
        EXPECT_LE(dmgs[0], 42 + 1e-3f);
        const float r = dmgs[0] / 42.f;
        EXPECT_NEAR(s.getComponent<RigidBody>()->velocity.length(), 21.f * r, 1e-3f);
        EXPECT_TRUE(s.getComponent<RigidBody>()->useGravity);
        // The hunter's lob at the target for that strength, give or take a whole jitter of -5 to 14.
        const float base = allies::lobAngle(x, 20.f, allies::kHunterAim, r, 0.f);
        const float j = allies_test::wrapDegrees(s.eulerAngles().z - base + 180.f) - 180.f;
        EXPECT_NEAR(j, std::round(j), 1e-2f);
        EXPECT_GE(std::round(j), -5.f);
        EXPECT_LE(std::round(j), 14.f);
        EXPECT_NEAR(s.position().y, 1.2f, 0.5f);
    }
}

TEST(Hunter, ShotDamageIsNeverNegative) {
    BattleWorld b;
    b.setFront(b.enemyAt(20.f));
    BotFriend& bot = addHunter(b, 50.f, 0.f);
    bot.dmg = -30.f;
    b.run(0.1f);
    auto shots = b.copiesOf("shot");
    ASSERT_FALSE(shots.empty());
    for (ObjectRef s : shots) {
        const float d = s.getComponent<AlliesProbe>()->dmgs.at(0);
        EXPECT_GE(d, 0.6f * 30 - 1e-3f);
        EXPECT_LE(d, 30 + 1e-3f);
    }
}

TEST(Hunter, JumpsAndLandsBackOnTheGround) {
    BattleWorld b;
    b.setFront(b.enemyAt(20.f));
    BotFriend& bot = addHunter(b, 50.f);
    auto& body = *bot.object().getComponent<RigidBody>();
    // Without a physics stepper the hunter only moves by code; fly it by hand.
    bool sawJump = false;
    for (int i = 0; i < 60 * 30 && !sawJump; ++i) {
        b.w.frame(1.f / 60);
        sawJump = bot.isJumping();
    }
    ASSERT_TRUE(sawJump);
    EXPECT_FLOAT_EQ(bot.object().position().y, 0.1f);
    EXPECT_TRUE(body.useGravity);
    EXPECT_NEAR(body.velocity.y, 12.f, 1e-4f);
    bot.object().setPosition({50, -0.2f, 0});
    b.w.frame(1.f / 60);
    EXPECT_FALSE(bot.isJumping());
    EXPECT_EQ(bot.object().position().y, 0.f);
    EXPECT_FALSE(body.useGravity);
    EXPECT_EQ(body.velocity, Vec3{});
}
