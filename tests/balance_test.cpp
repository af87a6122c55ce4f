// The balance report: counting a battle changes nothing in it and every kill is someone's;
// battles on many threads play as they do one by one; the figures by level and by ally; the chart.
#include "app/report/balance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "app/report/chart.h"
#include "app/run/headless_run.h"
#include "battle/battle_tally.h"
#include "engine/core/world_hash.h"
#include "engine/render/image.h"

using namespace engine;

namespace {

struct Battle {
    uint64_t hash = 0;
    std::array<tally::Counts, tally::kShooters> counts{};
    int64_t deaths = 0;  // enemies that died, seen frame by frame
    int64_t earned = 0, spent = 0;
};

// The bot in a battle with every kind of ally for 4,000 frames, counted or not.
Battle battle(bool counted) {
    HeadlessRunOptions o;
    o.app = AppOptions::inMemory(7);
    o.scene = "Battle";
    o.bot = BotOptions{};
    o.bot->seed = 7;
    o.bot->watchStartVideo = false;
    o.frames = 4000;
    o.hash = true;
    HeadlessRun run(std::move(o));
    tally::BattleTally* t = counted ? &tally::BattleTally::install(run.world()) : nullptr;
    EXPECT_TRUE(run.start());
    Battle out;
    std::set<uint64_t> dead;
    // A dying enemy takes the name "dead" and stays under "Enemys" for a while.
    while (run.step())
        if (ObjectRef enemies = run.world().find("Enemys"))
            for (ObjectRef e : enemies.children())
                if (e.name() == "dead" && dead.insert((uint64_t(e.id().gen) << 32) | e.id().index).second) ++out.deaths;
    run.finish();
    out.hash = run.hash();
    if (t) {
        for (size_t i = 0; i < tally::kShooters; ++i) out.counts[i] = (*t)[tally::Shooter(i)];
        out.earned = t->goldEarned();
        out.spent = t->goldSpent();
    }
    return out;
}

}  // namespace

TEST(BattleTally, CountingChangesNothingAndEveryKillIsSomeones) {
    const Battle plain = battle(false), counted = battle(true);
    EXPECT_EQ(counted.hash, plain.hash) << "counting changed the battle";
    EXPECT_EQ(counted.deaths, plain.deaths);
    int64_t kills = 0, hired = 0, gold = 0;
    for (size_t i = 0; i < tally::kShooters; ++i) {
        const tally::Counts& c = counted.counts[i];
        kills += c.kills;
        hired += c.hired;
        gold += c.gold;
        EXPECT_LE(c.kills, c.hits) << tally::shooterName(tally::Shooter(i));
        // An arrow deals its damage once; a cannonball's blast may hurt several enemies.
        if (tally::Shooter(i) != tally::Shooter::Cannon) {
            EXPECT_LE(c.hits, c.shots) << tally::shooterName(tally::Shooter(i));
        }
    }
    EXPECT_GT(counted.deaths, 10);
    EXPECT_EQ(kills, counted.deaths);
    EXPECT_GT(hired, 0);
    EXPECT_EQ(gold, counted.spent) << "the hires are all the gold spent";
    EXPECT_GT(counted.counts[size_t(tally::Shooter::Hero)].kills, 0);
    for (tally::Shooter ally : {tally::Shooter::Hunter, tally::Shooter::Guard, tally::Shooter::Cannon})
        if (counted.counts[size_t(ally)].hired > 0) {
            EXPECT_GT(counted.counts[size_t(ally)].shots, 0) << tally::shooterName(ally);
        }
    EXPECT_GT(counted.earned, 0);
}

// Battles at once on threads of their own play exactly as they do one after another: nothing of
// one battle's world reaches another's (the bot's lapses bring deaths, videos and revives).
TEST(Balance, BattlesOnManyThreadsPlayAsTheyDoOneByOne) {
    std::vector<balance::BattleSetup> setups;
    for (const char* allies : {"hunter", "guard", "cannon", "all"}) {
        balance::BattleSetup s;
        s.seed = setups.size() + 3;
        s.bow = int32_t(setups.size() * 3 + 1);
        ASSERT_TRUE(balance::allyChoice(allies, s.allies));
        s.lastLevel = 3;
        s.lapseEvery = 6;
        setups.push_back(s);
    }
    size_t calls = 0;
    const auto together = balance::playBattles(setups, 4, [&](size_t done, size_t total) {
        EXPECT_LE(done, total);
        ++calls;
    });
    EXPECT_GE(calls, 1u);
    const auto alone = balance::playBattles(setups, 1, nullptr);
    int32_t revives = 0;
    for (const balance::BattleResult& r : together) revives += r.revives;
    EXPECT_GT(revives, 0) << "no video was watched";
    ASSERT_EQ(together.size(), setups.size());
    for (size_t i = 0; i < setups.size(); ++i) {
        const balance::BattleResult &a = together[i], &b = alone[i];
        EXPECT_EQ(a.reached, b.reached);
        EXPECT_LE(a.reached, 3) << "a battle stops once its last level shows";
        EXPECT_EQ(a.seconds, b.seconds);
        EXPECT_EQ(a.deaths, b.deaths);
        EXPECT_EQ(a.revives, b.revives);
        for (size_t k = 0; k < tally::kShooters; ++k) {
            EXPECT_EQ(a.shooters[k].shots, b.shooters[k].shots) << i << " " << k;
            EXPECT_EQ(a.shooters[k].kills, b.shooters[k].kills) << i << " " << k;
        }
        ASSERT_EQ(a.levels.size(), b.levels.size());
        for (size_t l = 0; l < a.levels.size(); ++l) EXPECT_EQ(a.levels[l].goldEarned, b.levels[l].goldEarned);
    }
}

// Three battles by hand: the time to clear counts the battles that cleared the level, deaths and
// gold count every battle that reached it, allies' figures are per 100 gold of their hires.
TEST(Balance, TheReportSumsUpByLevelAndByAlly) {
    auto result = [](const char* allies, std::vector<balance::LevelFigures> levels, int32_t reached) {
        balance::BattleResult r;
        balance::allyChoice(allies, r.setup.allies);
        r.levels = std::move(levels);
        r.reached = reached;
        return r;
    };
    std::vector<balance::BattleResult> results = {
        result("none", {{20, 0, 50, 0, true}, {30, 1, 10, 0, false}}, 2),  // fell at level 2
        result("hunter", {{22, 0, 60, 100, true}, {26, 0, 90, 100, true}}, 3),
        result("hunter", {{24, 0, 70, 100, true}, {28, 2, 40, 0, true}}, 3),
    };
    results[1].shooters[size_t(tally::Shooter::Hunter)] = {500, 100, 8, 2, 200};
    results[2].shooters[size_t(tally::Shooter::Hunter)] = {100, 20, 2, 1, 100};
    const balance::Report r = balance::summarize(results, 3);
    ASSERT_EQ(r.levels.size(), 2u);
    EXPECT_EQ(r.levels[0].battles, 3);
    EXPECT_DOUBLE_EQ(r.levels[0].clearSeconds, 22.0);
    EXPECT_DOUBLE_EQ(r.levels[0].goldEarned, 60.0);
    EXPECT_EQ(r.levels[1].cleared, 2);
    EXPECT_DOUBLE_EQ(r.levels[1].clearSeconds, 27.0) << "the battle that fell there does not count";
    EXPECT_DOUBLE_EQ(r.levels[1].deaths, 1.0) << "3 deaths in 3 battles";
    EXPECT_DOUBLE_EQ(r.levels[1].goldSpent, 100.0 / 3);
    const balance::AllyRow& hunter = r.allies[0];
    EXPECT_EQ(hunter.kind, tally::Shooter::Hunter);
    EXPECT_EQ(hunter.gold, 300);
    EXPECT_DOUBLE_EQ(hunter.killsPer100, 10.0 / 3);
    EXPECT_DOUBLE_EQ(hunter.shotsPer100, 200.0);
    EXPECT_EQ(r.allies[1].gold, 0);
    EXPECT_DOUBLE_EQ(r.allies[1].killsPer100, 0.0) << "nothing spent: nothing per gold";
    ASSERT_EQ(r.byAllies.size(), 2u);
    EXPECT_EQ(r.byAllies[0].group, "none");
    EXPECT_DOUBLE_EQ(r.byAllies[1].meanReached, 3.0);
    EXPECT_DOUBLE_EQ(r.byAllies[1].reachedAll, 1.0);
    ASSERT_EQ(r.goingByAllies.size(), 2u);
    EXPECT_DOUBLE_EQ(r.goingByAllies[0].second[1], 1.0) << "none reached level 2";
    EXPECT_DOUBLE_EQ(r.goingByAllies[0].second[2], 0.0) << "and not level 3";
    const std::string csv = balance::levelsCsv(r);
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "level,battles,cleared,time_to_clear_s,hero_deaths_per_battle,gold_earned_per_battle,"
              "gold_spent_per_battle,going_none,going_hunter");
    EXPECT_NE(csv.find("\n2,3,2,27.00,1.0000,"), std::string::npos) << csv;

    // The chart: its lines and bars are drawn in their colours.
    Font font;
    if (!font.load(AssetPaths::standard())) GTEST_SKIP() << "the baked font is not built here";
    const std::filesystem::path png =
        std::filesystem::path(::testing::TempDir()) / ("arrowstand_balance_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(balance::writeChart(r, "three battles", font, png, error)) << error;
    std::optional<Image> im = loadImage(png, error);
    ASSERT_TRUE(im) << error;
    auto pixels = [&](uint8_t r0, uint8_t g0, uint8_t b0) {
        size_t n = 0;
        for (size_t i = 0; i < im->rgba.size(); i += 4)
            n += std::abs(im->rgba[i] - r0) < 8 && std::abs(im->rgba[i + 1] - g0) < 8 &&
                 std::abs(im->rgba[i + 2] - b0) < 8;
        return n;
    };
    EXPECT_GT(pixels(31, 120, 181), 200u) << "the time to clear's line (and the 'all' choice's colour)";
    EXPECT_GT(pixels(43, 161, 43), 2000u) << "the hunter's bars";
    EXPECT_GT(pixels(33, 38, 46), 500u) << "the title's letters";
    std::filesystem::remove(png);
}
