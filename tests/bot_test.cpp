// The bot plays through the game's input only: the same seed gives the same run, its presses
// land on the HUD buttons, from a first start it plays the tutorial, the menu and battles, a dead
// hero comes back through the rewarded video, and without a revive it goes back to the menu.
#include "bot/bot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/headless/headless_app.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

struct BotRun {
    HeadlessApp app;
    Bot bot;
    std::vector<std::string> scenes;  // every scene load, in order, with its frame
    BotRun(BotOptions options, const std::string& scene)
        : app(AppOptions::inMemory(options.seed)), bot(app.world(), options) {
        app.world().setScreenSize({1280, 720});
        EXPECT_TRUE(app.start(scene));
    }
    // Plays until this much real time has passed since the start (the death screen and the
    // videos stop the game clock, not this one).
    void play(double seconds, float dt = kFrame) {
        uint64_t loads = app.world().sceneLoads();
        while (app.world().realTime() < seconds && !bot.finished()) {
            bot.beforeFrame();
            app.step(dt);
            if (app.world().sceneLoads() != loads) {
                loads = app.world().sceneLoads();
                scenes.push_back(app.world().sceneName() + "@" + std::to_string(app.world().frameCount()));
            }
        }
    }
};

BotOptions withSeed(uint64_t seed) {
    BotOptions o;
    o.seed = seed;
    return o;
}

TEST(Bot, SameSeedSameBattleAndItKills) {
    BotSummary first;
    uint64_t frames = 0;
    for (int run = 0; run < 2; ++run) {
        BotRun r(withSeed(7), "Battle");
        r.play(40);
        const BotSummary& s = r.bot.summary();
        EXPECT_GT(s.kills, 0);
        EXPECT_GE(s.level, 1);
        EXPECT_GT(s.jumps, 0);
        if (run == 0) {
            first = s;
            frames = r.app.world().frameCount();
            continue;
        }
        EXPECT_EQ(s.kills, first.kills);
        EXPECT_EQ(s.level, first.level);
        EXPECT_EQ(s.gold, first.gold);
        EXPECT_EQ(s.hires, first.hires);
        EXPECT_EQ(r.app.world().frameCount(), frames);
    }
}

TEST(Bot, PressesLandOnTheHudButtons) {
    BotRun r(withSeed(3), "Battle");
    r.app.step(kFrame);
    ASSERT_TRUE(r.bot.pressButton("b_pause"));
    r.app.step(kFrame);
    EXPECT_EQ(r.app.world().timeScale(), 0.f);
    // A name that is no button is not pressed.
    EXPECT_FALSE(r.bot.pressButton("t_gold"));
    EXPECT_FALSE(r.bot.pressButton("no such button"));
}

// From an empty store: the tutorial's five steps, the menu's play button, a battle in which the
// bot lets its guard down, a revive through the real rewarded video (the death screen's button,
// the overlay, its close button), a second death with no spare hero left, the way back to the
// menu and the next battle. Twice with the same seed and frame time: the same run.
TEST(Bot, FirstStartPlaysTutorialMenuAndBattlesTheSameWayTwice) {
    BotOptions o = withSeed(11);
    o.lapseEvery = 25;
    BotSummary first;
    std::vector<std::string> firstScenes;
    for (int run = 0; run < 2; ++run) {
        BotRun r(o, "boot");
        r.play(200, 1.f / 30);
        const BotSummary& s = r.bot.summary();
        EXPECT_FALSE(r.bot.finished());
        EXPECT_TRUE(s.tutorialDone);
        EXPECT_GT(s.tutorialSeconds, 10.0) << "the tutorial's last step alone is ten seconds of play";
        ASSERT_GE(r.scenes.size(), 5u);
        EXPECT_EQ(r.scenes[0].substr(0, 9), "tutorial@");
        EXPECT_EQ(r.scenes[1].substr(0, 9), "MainMenu@");
        EXPECT_EQ(r.scenes[2].substr(0, 7), "Battle@");
        EXPECT_EQ(r.scenes[3].substr(0, 9), "MainMenu@");
        EXPECT_EQ(r.scenes[4].substr(0, 7), "Battle@");
        EXPECT_GE(s.deaths, 2);
        EXPECT_GE(s.revives, 1);
        EXPECT_GE(s.leftToMenu, 1);
        EXPECT_GE(s.battles, 2);
        EXPECT_GE(s.menuVisits, 2);
        // The revive video, and the start-coins video on each menu visit, paid their rewards.
        EXPECT_GE(s.videos, 3);
        EXPECT_EQ(r.app.store().get("FirstStarts"), 1);
        // The shop's presses land: a better bow or better arrows bought and chosen.
        EXPECT_GE(s.purchases, 1);
        EXPECT_GT(r.app.store().get("bow") + r.app.store().get("arrow"), 2);
        if (run == 0) {
            first = s;
            firstScenes = r.scenes;
            continue;
        }
        EXPECT_EQ(r.scenes, firstScenes);
        EXPECT_EQ(s.level, first.level);
        EXPECT_EQ(s.gold, first.gold);
        EXPECT_EQ(s.menuGold, first.menuGold);
        EXPECT_EQ(s.kills, first.kills);
        EXPECT_EQ(s.deaths, first.deaths);
        EXPECT_EQ(s.tutorialSeconds, first.tutorialSeconds);
        EXPECT_EQ(s.purchases, first.purchases);
    }
}

// A battle started on its own has no advertising service: no video shows, so the bot leaves the
// death screen by its menu button and plays on from the menu.
TEST(Bot, WithoutAVideoTheBotGoesBackToTheMenuAndPlaysOn) {
    BotRun r(withSeed(5), "Battle");
    r.play(1);
    r.app.world().find("Hero").remove();
    r.play(25);
    const BotSummary& s = r.bot.summary();
    EXPECT_FALSE(r.bot.finished());
    EXPECT_EQ(s.deaths, 1);
    EXPECT_EQ(s.revives, 0);
    EXPECT_EQ(s.videos, 0);
    EXPECT_EQ(s.leftToMenu, 1);
    EXPECT_EQ(s.menuVisits, 1);
    EXPECT_EQ(s.battles, 2);
    ASSERT_EQ(r.scenes.size(), 2u);
    EXPECT_EQ(r.scenes[0].substr(0, 9), "MainMenu@");
    EXPECT_EQ(r.scenes[1].substr(0, 7), "Battle@");
    EXPECT_TRUE(r.app.world().find("Hero"));
}

}  // namespace

// The bot reads the gold the menu shows with its sign, whatever the stored value.
TEST(Bot, ReadsTheMenuGoldSignAndAll) {
    for (int32_t stored : {INT32_MIN, -5, 0, 1234, INT32_MAX}) {
        BotOptions o = withSeed(3);
        o.shop = false;
        o.watchStartVideo = false;
        BotRun r(o, "MainMenu");
        r.app.store().set("FirstStarts", 1);
        r.app.store().set("gold", stored);
        r.play(0.5);
        EXPECT_EQ(r.bot.summary().menuGold, stored);
    }
}
