// The bot plays the battle through the game's input only: the same seed gives the same run, its
// presses land on the HUD buttons, and a dead hero comes back through the rewarded video.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/headless/bot.h"
#include "engine/platform/headless/headless_app.h"
#include "scene/signals.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

// Stands in for the advertising service: the video is watched at once and the reward handed
// over the way the battle expects it, through the "Revive" signal.
class BotTestAds : public Component {
public:
    int shows = 0;
    void RewardShow() {
        ++shows;
        signals::setWorldY(world().find("Revive"), 1.f);
    }
    static void describe(Describe<BotTestAds>& d) { d.message("RewardShow", &BotTestAds::RewardShow); }
};
ENGINE_COMPONENT(BotTestAds)

struct BotBattle {
    HeadlessApp app;
    Bot bot;
    explicit BotBattle(uint64_t seed)
        : app([seed] {
              AppOptions o;
              o.memoryStore = true;
              o.seed = seed;
              return o;
          }()),
          bot(app.world(), seed) {
        app.world().input().setScreenSize({1280, 720});
        EXPECT_TRUE(app.start("Battle"));
    }
    // Plays until this much real time has passed since the start (the death screen stops the game clock).
    void play(double seconds) {
        while (app.world().realTime() < seconds && !bot.finished()) {
            bot.beforeFrame();
            app.step(kFrame);
        }
    }
};

TEST(Bot, SameSeedSameRunAndItKills) {
    BotBattle a(7), b(7);
    a.play(40);
    b.play(40);
    const BotSummary &sa = a.bot.summary(), &sb = b.bot.summary();
    EXPECT_GT(sa.kills, 0);
    EXPECT_GE(sa.level, 1);
    EXPECT_GT(sa.jumps, 0);
    EXPECT_EQ(sa.kills, sb.kills);
    EXPECT_EQ(sa.level, sb.level);
    EXPECT_EQ(sa.gold, sb.gold);
    EXPECT_EQ(sa.hires, sb.hires);
    EXPECT_EQ(a.app.world().frameCount(), b.app.world().frameCount());
}

TEST(Bot, PressesLandOnTheHudButtons) {
    BotBattle b(3);
    b.app.step(kFrame);
    ASSERT_TRUE(b.bot.pressButton("b_pause"));
    b.app.step(kFrame);
    EXPECT_EQ(b.app.world().timeScale(), 0.f);
    // A name that is no button is not pressed.
    EXPECT_FALSE(b.bot.pressButton("t_gold"));
    EXPECT_FALSE(b.bot.pressButton("no such button"));
}

TEST(Bot, DeadHeroRevivesThroughTheVideo) {
    BotBattle b(5);
    ObjectRef ads = b.app.world().create("ADS");
    ads.addComponent<BotTestAds>();
    b.play(2);
    b.app.world().find("Hero").remove();
    b.play(4);
    EXPECT_EQ(b.bot.summary().deaths, 1);
    EXPECT_EQ(b.bot.summary().revives, 1);
    EXPECT_GE(ads.getComponent<BotTestAds>()->shows, 1);
    EXPECT_TRUE(b.app.world().find("Hero"));
    EXPECT_FALSE(b.bot.finished());
}

TEST(Bot, GivesUpWhenNoVideoComes) {
    BotBattle b(5);
    b.play(1);
    b.app.world().find("Hero").remove();
    for (int i = 0; i < 60 * 8 && !b.bot.finished(); ++i) {
        b.bot.beforeFrame();
        b.app.step(kFrame);
    }
    EXPECT_TRUE(b.bot.finished());
    EXPECT_EQ(b.bot.summary().deaths, 1);
    EXPECT_EQ(b.bot.summary().revives, 0);
}

}  // namespace
