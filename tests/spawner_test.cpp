// The waves: level 1's rhythm, level texts, the record, the restart after a revive, gold bags.
#include <gtest/gtest.h>

#include "battle/enemies/level_table.h"
#include "battle_fixture.h"
#include "engine/store/store.h"

using namespace engine;
using battle_test::BattleProbe;
using battle_test::BattleWorld;

namespace {

// The middle flag adds the spawner; the other two parts stay out, so the tests see the waves
// alone.
BattleWorld::Parts spawnerOnly() {
    return {false, true, false};
}

// Counts the enemies present now, not all that ever came. The two agree only while nothing removes
// an enemy.
int spawned(BattleWorld& b) {
    return b.enemys.childCount();
}

// Ends levels at once until the given level has started.
void startLevel(BattleWorld& b, int32_t level) {
    while (b.respawn().currentLevel() < level) b.respawn().NewLevelParam();
}

}  // namespace

TEST(Spawner, LevelOneSpawnsInTheFirstFrameThenEveryThreeSecondsAndEndsAfter22) {
    BattleWorld b(spawnerOnly());
    b.frame();
    ASSERT_EQ(b.respawn().currentLevel(), 1);
    EXPECT_EQ(spawned(b), 1);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(b.enemys.child(0).position(), (Vec3{-150, 0, 0}));
    EXPECT_EQ(b.enemys.child(0).name(), "enemy0 (copy)");
    // Gaps between spawns are 2.8 to 3.2 s (plus at most one frame).
    std::vector<float> times;
    float t = 0;
    int seen = 1;
    // The 30 s limit stops the loop if the level never ends.
    while (b.respawn().currentLevel() == 1 && t < 30) {
        b.frame();
        t += 1.f / 60;
        if (spawned(b) != seen) {
            seen = spawned(b);
            times.push_back(t);
        }
    }
    // Even with the longest gaps, six of them take about 19.3 s, so at least six more spawns fit
    // into 22 s.
    ASSERT_GE(times.size(), 6u);
    float prev = 0;
    for (float at : times) {
        // The last recorded spawn is left out once the level has changed, as its gap may not
        // follow level 1's rhythm.
        if (b.respawn().currentLevel() > 1 && at == times.back()) break;
        EXPECT_GE(at - prev, 2.8f - 1e-3f);
        EXPECT_LE(at - prev, 3.2f + 2.f / 60);
        prev = at;
    }
    EXPECT_NEAR(t, 22.f, 2.f / 60);  // the level clock passed 22 s
    EXPECT_EQ(b.respawn().currentLevel(), 2);
    EXPECT_EQ(b.text("t_levelcurrent"), "HUMAN LEVEL 2");
    // Level 2 has a 3 s lead-in: the old enemies keep walking, no new one comes.
    int before = spawned(b);
    // 2.9 s and then 0.2 s more close in on the 3 s lead-in from both sides.
    b.run(2.9f);
    EXPECT_EQ(spawned(b), before);
    b.run(0.2f);
    EXPECT_EQ(spawned(b), before + 1);
    EXPECT_EQ(b.enemys.child(before).name(), "enemy1 (copy)");
}

TEST(Spawner, LevelTextsBannerAndAnalyticsCode) {
    BattleWorld b(spawnerOnly());
    b.frame();
    struct Case {
        int32_t level;
        const char* text;
    };
    // Level 46 is past the table, so its text has no enemy name and begins with the space that
    // would follow one.
    for (Case c : {Case{16, "SKELET LEVEL 16"}, Case{25, "EPIC DEMON LEVEL 25"}, Case{45, "LORD LEVEL 45"},
                   Case{46, " LEVEL 46"}}) {
        startLevel(b, c.level);
        EXPECT_EQ(b.text("t_levelcurrent"), c.text);
        // The analytics code is the level plus 100, so level 16 leaves 116 in y, the form in which
        // AnalyticsBridge takes its codes.
        EXPECT_EQ(b.w.find("AppMetrica").position().y, float(c.level + 100));
        auto banners = b.rootsNamed("banner (copy)");
        ASSERT_FALSE(banners.empty());
        EXPECT_EQ(banners.back().getComponent<BattleProbe>()->texts, std::vector<std::string>{c.text});
    }
    // One banner for each level from 1 to 46, the first level included.
    EXPECT_EQ(b.rootsNamed("banner (copy)").size(), 46u);
    // Past the table the last level's enemy and rhythm stay.
    EXPECT_EQ(levelRow(46), nullptr);
    EXPECT_EQ(levelRow(22)->respTime, levelRow(23)->respTime);
    EXPECT_EQ(levelRow(22)->length, levelRow(23)->length);
}

TEST(Spawner, RecordNeverGoesDown) {
    BattleWorld b(spawnerOnly(), {{"record", 30}});
    b.frame();
    // The climb passes levels 2 to 29 with 30 already stored, so writing the current level without
    // comparing would lower the record.
    startLevel(b, 30);
    EXPECT_EQ(b.w.store().get("record"), 30);
    startLevel(b, 31);
    EXPECT_EQ(b.w.store().get("record"), 31);

    BattleWorld fresh(spawnerOnly());
    fresh.frame();
    EXPECT_EQ(fresh.w.store().get("record"), 1);
}

TEST(Spawner, RestartOfLevelTwelveClearsTheFieldAndWaitsTheLeadIn) {
    BattleWorld b(spawnerOnly());
    b.frame();
    startLevel(b, 12);
    // Ten seconds outlast the lead-in, so there are enemies for the restart to clear.
    b.run(10.f);
    ASSERT_GT(spawned(b), 1);
    ObjectRef bag = b.w.create("bag-like");  // not under "Enemys": left alone
    b.spawner.broadcast("RestartLevel");
    EXPECT_EQ(b.respawn().currentLevel(), 12);
    EXPECT_EQ(b.text("t_levelcurrent"), "ZOMBIE LEVEL 12");
    b.frame();
    EXPECT_EQ(spawned(b), 0);
    EXPECT_TRUE(bag);
    // With the frame above this is about 3.97 s, still inside a lead-in of 4 s; the next 0.1 s
    // passes its end.
    b.run(3.95f);
    EXPECT_EQ(spawned(b), 0);
    b.run(0.1f);
    EXPECT_EQ(spawned(b), 1);
    EXPECT_EQ(b.enemys.child(0).name(), "enemy4 (copy)");
}

TEST(Spawner, FlyingGoldAfterWholeSecondsFromThirtyToEightyNine) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        BattleWorld b(spawnerOnly());
        // The seed is set before the first frame, so that draws made in that frame already follow
        // it.
        b.w.random().reseed(seed);
        b.frame();
        float first = b.respawn().nextFlyingGold();
        EXPECT_EQ(first, std::floor(first));
        EXPECT_GE(first, 30.f);
        EXPECT_LE(first, 89.f);
        b.run(first - 0.1f);
        EXPECT_TRUE(b.rootsNamed("bag (copy)").empty());
        b.run(0.2f);
        ASSERT_EQ(b.rootsNamed("bag (copy)").size(), 1u);
        // nextFlyingGold is a time on the battle clock, not a wait. The clock has run a little
        // past the bag by now, so the shortest wait of 30 s may measure slightly less, hence 29.7.
        float wait = b.respawn().nextFlyingGold() - b.respawn().battleClock();
        EXPECT_GE(wait, 29.7f);
        EXPECT_LE(wait, 89.f);
    }
}
