/*
 * Plays battles without a window and turns their figures into tables. playBattles hands setups to
 * worker threads, each of which runs playBattle in a world of its own and stores one BattleResult
 * at the setup's index. playBattle steps the run and cuts it into levels by comparing running
 * totals at each change of level. summarize then adds the results up and divides into means and
 * shares, and the three writers at the end only lay out the finished Report. Workers share just
 * two counters and the result slots, so no battle depends on another.
 */
#include "app/report/balance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "app/run/headless_run.h"
#include "battle/enemies/main_game_respawn.h"
#include "engine/store/store.h"
#include "scene/scene_names.h"

namespace balance {

namespace {
// Sets which kinds get a row and in what order, in the text, the CSV and the chart alike.
const tally::Shooter kAllyKinds[] = {tally::Shooter::Hunter, tally::Shooter::Guard, tally::Shooter::Cannon};
}

// The numbers are bit sets, one bit a kind: hunter 1, guard 2, cannon 4, so "all" is 1 + 2 + 4 =
// 7. The name must match exactly, and out is left untouched when none does.
bool allyChoice(const std::string& name, AllyChoice& out) {
    static const AllyChoice choices[] = {{"none", 0}, {"hunter", 1}, {"guard", 2}, {"cannon", 4}, {"all", 7}};
    for (const AllyChoice& c : choices)
        if (c.name == name) {
            out = c;
            return true;
        }
    return false;
}

// Seeds both the app and the bot from the setup, runs until a limit or the hero's last fall, and
// returns the figures by level. When the battle cannot start, only setup and fault are filled in,
// so callers must look at fault first.
BattleResult playBattle(const BattleSetup& s) {
    BattleResult out;
    out.setup = s;
    HeadlessRunOptions o;
    o.app.seed = s.seed;
    // A player who has been through the first start and owns the bow and the arrows.
    engine::StoreValues values{{"FirstStarts", 1},
                               {"bow1", 1},
                               {"arrow1", 1},
                               {"bow", s.bow},
                               {"arrow", s.arrow},
                               {"gold", 0},
                               {"record", 1},
                               {"bow" + std::to_string(s.bow), 1},
                               {"arrow" + std::to_string(s.arrow), 1}};
    // Each call builds a new backend with its own copy of the values, so battles running side by
    // side never share a store.
    o.app.storeBackend = [values] {
        auto backend = std::make_unique<engine::MemoryStoreBackend>();
        backend->saved_ = values;
        return backend;
    };
    o.scene = kSceneBattle;
    BotOptions bot;
    bot.seed = s.seed;
    bot.maxHelpers = s.maxHelpers;
    bot.hireKinds = s.allies.kinds;
    bot.watchStartVideo = false;
    bot.shop = false;
    bot.lapseEvery = s.lapseEvery;
    o.bot = bot;
    HeadlessRun run(std::move(o));
    // Installed before the run starts, so that nothing from the first steps goes uncounted. The
    // totals only run on; the level figures below come from differences.
    tally::BattleTally& counts = tally::BattleTally::install(run.world());
    if (!run.start()) {
        out.fault = run.app().fault().empty() ? "the battle did not start" : run.app().fault();
        return out;
    }
    engine::World& w = run.world();
    const MainGameRespawn* waves = nullptr;
    // Keeps the last match if there are several. The pointer belongs to the battle's scene and
    // must not be used once that scene is gone.
    for (engine::Component* c : w.componentsOf<MainGameRespawn>()) waves = static_cast<const MainGameRespawn*>(c);
    if (!waves) {
        out.fault = std::string("the scene \"") + kSceneBattle + "\" has no waves of enemies (MainGameRespawn)";
        return out;
    }

    // Level 0 stands for no level begun yet; closeLevel skips it, so the first change of level
    // opens level 1 without storing an empty entry.
    int32_t level = 0;
    double levelStart = 0;
    int32_t deathsAtStart = 0;
    int64_t earnedAtStart = 0, spentAtStart = 0;
    // Stores the level being left as totals now minus totals at its start: 200 gold earned by now
    // and 120 at the start makes 80 for the level. It must run before level and the start values
    // are overwritten. It appends one entry per call, so an index matches its level only while
    // levels rise one by one from 1.
    auto closeLevel = [&](bool cleared) {
        if (level < 1) return;
        LevelFigures f;
        f.seconds = w.scaledTime() - levelStart;
        f.deaths = run.bot()->summary().deaths - deathsAtStart;
        f.goldEarned = counts.goldEarned() - earnedAtStart;
        f.goldSpent = counts.goldSpent() - spentAtStart;
        f.cleared = cleared;
        out.levels.push_back(f);
    };
    // Fills in the totals for the whole battle; both ways out of the loop below end here.
    auto finish = [&] {
        const BotSummary& b = run.bot()->summary();
        out.deaths = b.deaths;
        out.revives = b.revives;
        out.seconds = w.scaledTime();
        for (size_t i = 0; i < tally::kShooters; ++i) out.shooters[i] = counts[tally::Shooter(i)];
        return out;
    };
    while (true) {
        const int32_t now = waves->currentLevel();
        if (now != level) {
            closeLevel(true);
            level = now;
            out.reached = std::max(out.reached, level);
            levelStart = w.scaledTime();
            deathsAtStart = run.bot()->summary().deaths;
            earnedAtStart = counts.goldEarned();
            spentAtStart = counts.goldSpent();
        }
        // The last level is where the battle stops: it counts as reached, not as played.
        if (level >= s.lastLevel) return finish();
        // Running out of time is not a death: fellForGood stays false, and the open level is
        // closed below as not cleared.
        if (w.scaledTime() >= s.maxSeconds) break;
        // The hero fell with no revive left: the bot goes back to the menu (the battle's scene and
        // its components are gone then), and the battle ends.
        if (!run.step() || !run.sceneLoads().empty()) {
            out.fellForGood = true;
            break;
        }
    }
    // The level the battle broke off in still counts for deaths and gold, but not for the time to
    // clear.
    closeLevel(false);
    return finish();
}

std::vector<BattleResult> playBattles(const std::vector<BattleSetup>& battles, unsigned threads,
                                      const std::function<void(size_t, size_t)>& progress) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // More threads than battles would have nothing to do; the inner max keeps one thread for an
    // empty list, which finds no work and ends.
    threads = std::min<unsigned>(threads, unsigned(std::max<size_t>(1, battles.size())));
    // Sized in full before the threads start, so the vector never moves and each worker writes to
    // its own element without a lock. Results keep the order of battles whichever finishes first.
    std::vector<BattleResult> results(battles.size());
    std::atomic<size_t> next{0}, done{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // fetch_add gives each index to exactly one worker. Every worker ends when it draws an
            // index past the end, so a long battle holds up only the thread that plays it.
            for (size_t i; (i = next.fetch_add(1)) < battles.size();) {
                results[i] = playBattle(battles[i]);
                done.fetch_add(1);
            }
        });
    // The calling thread only watches: it reports about ten times a second, so progress needs no
    // locking of its own.
    while (done.load() < battles.size()) {
        if (progress) progress(done.load(), battles.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread& t : workers) t.join();
    // The loop may end without having reported the full count, so this call makes sure the last
    // report is done == total, also for an empty list.
    if (progress) progress(battles.size(), battles.size());
    return results;
}

// ------------------------------------------------------------------ the report

namespace {
AllyRow allyRow(tally::Shooter kind, const std::vector<BattleResult>& results) {
    AllyRow r;
    r.kind = kind;
    for (const BattleResult& b : results) {
        const tally::Counts& c = b.shooters[size_t(kind)];
        r.hired += c.hired;
        r.gold += c.gold;
        r.shots += c.shots;
        r.hits += c.hits;
        r.kills += c.kills;
    }
    // Rates come from the sums over all battles, not from a mean of each battle's rate: 30 kills
    // for 600 gold make 5 per 100. A kind with no gold spent keeps 0 and avoids the division.
    if (r.gold > 0) {
        r.shotsPer100 = 100.0 * double(r.shots) / double(r.gold);
        r.hitsPer100 = 100.0 * double(r.hits) / double(r.gold);
        r.killsPer100 = 100.0 * double(r.kills) / double(r.gold);
    }
    return r;
}

// Gathers the battles under the text that key makes of their setup. The map alone would sort "bow
// 10" before "bow 2", so order remembers when each key first came up and the rows follow the lists
// as the user gave them.
std::vector<GroupRow> groups(const std::vector<BattleResult>& results, int32_t lastLevel,
                             const std::function<std::string(const BattleSetup&)>& key) {
    std::map<std::string, GroupRow> rows;
    std::vector<std::string> order;
    for (const BattleResult& b : results) {
        const std::string k = key(b.setup);
        auto [it, fresh] = rows.try_emplace(k);
        if (fresh) order.push_back(k);
        GroupRow& g = it->second;
        g.group = k;
        ++g.battles;
        g.meanReached += b.reached;
        // A count at first; the division below makes it a share, so 3 of 4 battles become 0.75.
        g.reachedAll += b.reached >= lastLevel ? 1 : 0;
    }
    std::vector<GroupRow> out;
    for (const std::string& k : order) {
        GroupRow g = rows[k];
        g.meanReached /= g.battles;
        g.reachedAll /= g.battles;
        out.push_back(g);
    }
    return out;
}
}  // namespace

// Adds everything up first and divides once at the end. Each mean has its own divisor: the time to
// clear is divided by the battles that cleared the level, deaths and gold by all that played it.
Report summarize(const std::vector<BattleResult>& results, int32_t lastLevel) {
    Report r;
    r.battles = int32_t(results.size());
    r.lastLevel = lastLevel;
    int32_t top = 0;
    // The longest battle sets the number of rows; shorter ones simply add nothing to the later
    // rows.
    for (const BattleResult& b : results) top = std::max(top, int32_t(b.levels.size()));
    r.levels.resize(size_t(top));
    for (int32_t l = 0; l < top; ++l) r.levels[size_t(l)].level = l + 1;
    for (const BattleResult& b : results)
        for (size_t l = 0; l < b.levels.size(); ++l) {
            LevelRow& row = r.levels[l];
            const LevelFigures& f = b.levels[l];
            ++row.battles;
            row.deaths += f.deaths;
            row.goldEarned += double(f.goldEarned);
            row.goldSpent += double(f.goldSpent);
            if (f.cleared) {
                ++row.cleared;
                row.clearSeconds += f.seconds;
            }
        }
    for (LevelRow& row : r.levels) {
        // A level nobody cleared keeps 0 seconds, so cleared has to be read along with it.
        if (row.cleared) row.clearSeconds /= row.cleared;
        if (row.battles) {
            row.deaths /= row.battles;
            row.goldEarned /= row.battles;
            row.goldSpent /= row.battles;
        }
    }
    for (tally::Shooter k : kAllyKinds) r.allies.push_back(allyRow(k, results));
    r.hero = allyRow(tally::Shooter::Hero, results);
    r.rain = allyRow(tally::Shooter::Rain, results);
    r.byAllies = groups(results, lastLevel, [](const BattleSetup& s) { return s.allies.name; });
    r.byBow = groups(results, lastLevel, [](const BattleSetup& s) { return "bow " + std::to_string(s.bow); });
    r.byArrow = groups(results, lastLevel, [](const BattleSetup& s) { return "arrows " + std::to_string(s.arrow); });
    for (const GroupRow& g : r.byAllies) {
        // Long enough for the last level too, which has no row in levels because battles stop as
        // it shows.
        std::vector<double> going(size_t(std::max(top, lastLevel)), 0.0);
        for (const BattleResult& b : results)
            if (b.setup.allies.name == g.group)
                for (int32_t l = 0; l < b.reached && l < int32_t(going.size()); ++l) going[size_t(l)] += 1.0;
        for (double& v : going) v /= g.battles;
        r.goingByAllies.emplace_back(g.group, std::move(going));
    }
    return r;
}

namespace {
// Cuts a piece longer than 511 characters, so the long headings are appended as plain strings. The
// arguments must match the format in type, hence the casts to long long for %lld.
std::string format(const char* fmt, ...) {
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}
}  // namespace

std::string formatReport(const Report& r) {
    std::string out = format("%d battles\n\n", r.battles);
    out += "level  battles  cleared  time to clear  hero deaths  gold earned  gold spent\n";
    for (const LevelRow& l : r.levels)
        out += format("%5d  %7d  %6.0f%%  %11.1f s  %11.2f  %11.0f  %10.0f\n", l.level, l.battles,
                      l.battles ? 100.0 * l.cleared / l.battles : 0.0, l.clearSeconds, l.deaths, l.goldEarned,
                      l.goldSpent);
    out += "\nally     hired     gold    shots     hits    kills   per 100 gold: shots   hits  kills\n";
    for (const AllyRow& a : r.allies)
        out += format("%-7s %6lld %8lld %8lld %8lld %8lld  %19.1f %6.1f %6.2f\n", tally::shooterName(a.kind),
                      static_cast<long long>(a.hired), static_cast<long long>(a.gold), static_cast<long long>(a.shots),
                      static_cast<long long>(a.hits), static_cast<long long>(a.kills), a.shotsPer100, a.hitsPer100,
                      a.killsPer100);
    for (const AllyRow* a : {&r.hero, &r.rain})
        out +=
            format("%-10s %11s %8lld %8lld %8lld  (no gold)\n", tally::shooterName(a->kind), "",
                   static_cast<long long>(a->shots), static_cast<long long>(a->hits), static_cast<long long>(a->kills));
    auto groupTable = [&](const char* title, const std::vector<GroupRow>& rows) {
        out += format("\n%-10s battles  mean level reached  reached level %d\n", title, r.lastLevel);
        for (const GroupRow& g : rows)
            out += format("%-10s %7d  %18.1f  %15.0f%%\n", g.group.c_str(), g.battles, g.meanReached,
                          100.0 * g.reachedAll);
    };
    groupTable("allies", r.byAllies);
    groupTable("bow", r.byBow);
    groupTable("arrows", r.byArrow);
    return out;
}

// One row for each level played, with an extra column for each ally choice in the order of
// goingByAllies; header and rows walk the same list, which keeps them in step. When the furthest
// battle stops at last level 45, the rows end at 44.
std::string levelsCsv(const Report& r) {
    std::string out =
        "level,battles,cleared,time_to_clear_s,hero_deaths_per_battle,gold_earned_per_battle,"
        "gold_spent_per_battle";
    for (const auto& [group, going] : r.goingByAllies) out += ",going_" + group;
    out += "\n";
    for (const LevelRow& l : r.levels) {
        out += format("%d,%d,%d,%.2f,%.4f,%.1f,%.1f", l.level, l.battles, l.cleared, l.clearSeconds, l.deaths,
                      l.goldEarned, l.goldSpent);
        for (const auto& [group, going] : r.goingByAllies)
            out += format(",%.4f", size_t(l.level - 1) < going.size() ? going[size_t(l.level - 1)] : 0.0);
        out += "\n";
    }
    return out;
}

// The hero and the rain follow the hired kinds in the same columns, so a reader of the file needs
// no second layout.
std::string alliesCsv(const Report& r) {
    std::string out =
        "kind,hired,gold_spent,shots,hits,kills,shots_per_100_gold,hits_per_100_gold,kills_per_100_gold\n";
    auto row = [&](const AllyRow& a) {
        out += format("%s,%lld,%lld,%lld,%lld,%lld,%.3f,%.3f,%.3f\n", tally::shooterName(a.kind),
                      static_cast<long long>(a.hired), static_cast<long long>(a.gold), static_cast<long long>(a.shots),
                      static_cast<long long>(a.hits), static_cast<long long>(a.kills), a.shotsPer100, a.hitsPer100,
                      a.killsPer100);
    };
    for (const AllyRow& a : r.allies) row(a);
    row(r.hero);
    row(r.rain);
    return out;
}

}  // namespace balance
