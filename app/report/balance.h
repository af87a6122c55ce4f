// The balance report's battles (arrowstand-balance): the bot plays a battle from level 1 with a
// bow, an arrow and a choice of allies until the hero falls for good or the last level shows,
// each battle in a world of its own on a thread of its own, and the report sums them up by
// level and by ally kind.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_tally.h"

namespace balance {

// Which allies the bot hires in a battle.
struct AllyChoice {
    std::string name;    // "none", "hunter", "guard", "cannon", "all"
    uint32_t kinds = 0;  // BotOptions::hireKinds
};
// The choices by name; false for an unknown one.
bool allyChoice(const std::string& name, AllyChoice& out);

struct BattleSetup {
    uint64_t seed = 1;
    int32_t bow = 1;  // the shop's levels, 1 to 10
    int32_t arrow = 1;
    AllyChoice allies{"all", 7};
    int32_t maxHelpers = 30;
    int32_t lastLevel = 45;    // the battle stops once this level shows
    double maxSeconds = 3600;  // of battle time, at most
    // Above 0: about every this many seconds of battle time the bot lets its guard down and walks
    // into the enemies, as a player who is not perfect does (deaths, videos, revives).
    float lapseEvery = 0;
};

struct LevelFigures {
    double seconds = 0;  // battle time from the level's start to the next one's (or the end)
    int32_t deaths = 0;  // the hero's
    int64_t goldEarned = 0, goldSpent = 0;
    bool cleared = false;  // the next level showed
};

struct BattleResult {
    BattleSetup setup;
    std::vector<LevelFigures> levels;  // index 0: level 1; up to the last level reached
    int32_t reached = 0;               // the highest level that showed
    int32_t deaths = 0, revives = 0;
    double seconds = 0;  // battle time
    std::array<tally::Counts, tally::kShooters> shooters{};
    bool fellForGood = false;  // the battle ended on the hero's death (else it reached its limit)
    std::string fault;         // why the battle could not be played (empty when it was)
};

// Plays one battle headless (with its own world, on the calling thread).
BattleResult playBattle(const BattleSetup& setup);

// Plays every battle on `threads` threads (0: one a core); progress(done, total) is called from
// the calling thread now and then while they run, and once at the end.
std::vector<BattleResult> playBattles(const std::vector<BattleSetup>& battles, unsigned threads,
                                      const std::function<void(size_t, size_t)>& progress);

// ---- the report ----

struct LevelRow {
    int32_t level = 0;
    int32_t battles = 0;                   // that reached it
    int32_t cleared = 0;                   // that went on past it
    double clearSeconds = 0;               // mean time to clear, over those that cleared it
    double deaths = 0;                     // the hero's deaths there, per battle that reached it
    double goldEarned = 0, goldSpent = 0;  // per battle that reached it
};

struct AllyRow {
    tally::Shooter kind;
    int64_t hired = 0, gold = 0, shots = 0, hits = 0, kills = 0;
    // Per 100 gold spent on the kind's hires (0 where none was hired).
    double shotsPer100 = 0, hitsPer100 = 0, killsPer100 = 0;
};

// How far the battles of one group got (an ally choice, a bow, an arrow).
struct GroupRow {
    std::string group;
    int32_t battles = 0;
    double meanReached = 0;
    double reachedAll = 0;  // share of battles that reached the last level
};

struct Report {
    int32_t battles = 0;
    int32_t lastLevel = 45;
    std::vector<LevelRow> levels;  // level 1 to the highest reached
    std::vector<AllyRow> allies;   // hunter, guard, cannon
    AllyRow hero, rain;            // for comparison (no gold)
    std::vector<GroupRow> byAllies, byBow, byArrow;
    // Battles of each ally choice still going at each level, as shares: [choice][level - 1].
    std::vector<std::pair<std::string, std::vector<double>>> goingByAllies;
};

Report summarize(const std::vector<BattleResult>& results, int32_t lastLevel);

// The report as text for a terminal, and as CSV files (per level; per ally kind).
std::string formatReport(const Report& r);
std::string levelsCsv(const Report& r);
std::string alliesCsv(const Report& r);

}  // namespace balance
