// The balance report: the bot plays many battles (seeds x bows x arrows x allies hired) on every
// core and the report says, per level, how long it takes to clear, how often the hero dies and
// what gold comes in and goes out, and per ally kind what 100 gold of it buys; as text, as CSV
// and as a chart.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/report/balance.h"
#include "app/report/chart.h"
#include "engine/core/asset_paths.h"
#include "engine/core/log.h"

namespace {

// Splits the list at commas and parses each item whole, giving up on the first bad one with an
// empty vector and the reason in error. On success error is left as it was, so a caller can tell
// the two apart only if error was empty before the call.
std::vector<int32_t> numbers(const std::string& list, int32_t lo, int32_t hi, std::string& error) {
    std::vector<int32_t> out;
    std::stringstream ss(list);
    std::string item;
    while (std::getline(ss, item, ',')) {
        char* end = nullptr;
        const long v = std::strtol(item.c_str(), &end, 10);
        // An item fails when it is empty ("1,,10"), has characters left after the number ("5x",
        // where end stops at the x) or is out of range. A number too large for long is caught too,
        // as strtol then returns the largest or smallest long, outside lo to hi.
        if (item.empty() || *end != '\0' || v < lo || v > hi) {
            error = "'" + item + "' is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
            return {};
        }
        // The cast cannot lose anything, since v lies between two int32_t bounds here.
        out.push_back(int32_t(v));
    }
    // getline yields no item at all from an empty string, so the loop never runs and this case
    // needs its own message.
    if (out.empty()) error = "an empty list";
    return out;
}

// A bar on a terminal, redrawn in place; plain lines every tenth of the way elsewhere.
class Progress {
public:
    Progress() : tty_(::isatty(STDERR_FILENO) != 0), start_(std::chrono::steady_clock::now()) {}
    void operator()(size_t done, size_t total) {
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // Assumes the rest goes at the mean pace so far: 50 of 200 battles done in 10 s gives 10 *
        // 150 / 50 = 30 s to go. With none done there is no pace yet, and the test avoids dividing
        // by zero.
        const double eta = done > 0 ? secs * double(total - done) / double(done) : 0;
        if (tty_) {
            constexpr int kWidth = 40;
            // Multiplies before dividing to keep integer division from losing the fraction: 50 of
            // 200 gives 40 * 50 / 200 = 10 marks. An empty total counts as a full bar.
            const int filled = total ? int(kWidth * done / total) : kWidth;
            // The carriage return takes the cursor back to the line's start, so each call
            // overwrites the bar before it; no newline is printed until the end.
            std::fprintf(stderr, "\r[%s%s] %zu/%zu battles, %.0f s", std::string(size_t(filled), '#').c_str(),
                         std::string(size_t(kWidth - filled), '.').c_str(), done, total, secs);
            if (done > 0 && done < total) std::fprintf(stderr, ", about %.0f s to go  ", eta);
            // The last line has no time to go, so spaces wipe what the previous, longer line left
            // behind before the newline closes the bar.
            if (done == total) std::fprintf(stderr, "%20s\n", "");
        } else {
            // Integer tenths from 0 to 10: with 50 battles, 0 to 4 done give 0 and 5 done give 1,
            // so a log gets at most one line per tenth.
            const size_t tenth = total ? done * 10 / total : 10;
            if (tenth == lastTenth_) return;
            lastTenth_ = tenth;
            std::fprintf(stderr, "%zu/%zu battles, %.0f s\n", done, total, secs);
        }
        std::fflush(stderr);
    }

private:
    bool tty_;
    std::chrono::steady_clock::time_point start_;
    // Matches no real tenth, so the first call prints its line even with nothing done.
    size_t lastTenth_ = size_t(-1);
};

// A file that cannot be opened puts the stream in a failed state that the write and the flush
// keep, so the one test at the end covers opening and writing alike.
bool writeFile(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// Writes the numbers as they were parsed, so a list typed as "01,10" shows as "1,10".
std::string joined(const std::vector<int32_t>& v) {
    std::string s;
    for (int32_t n : v) s += (s.empty() ? "" : ",") + std::to_string(n);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Arrowstand balance report: the bot's battles summed up by level and by ally"};
    int seeds = 10;
    std::string bows = "1,10", arrows = "1,10", allies = "none,hunter,guard,cannon,all";
    unsigned threads = 0;
    std::string out = "balance";
    // Holds what all battles share. The options write straight into it, so one that is not given
    // keeps the default from BattleSetup.
    balance::BattleSetup base;
    cli.add_option("--seeds", seeds, "battles of every kind, with seeds 1 to N")->check(CLI::Range(1, 100000));
    cli.add_option("--bows", bows, "the bows the hero has, as the shop's levels (1 to 10), comma-separated");
    cli.add_option("--arrows", arrows, "the arrows the hero has, as the shop's levels (1 to 10), comma-separated");
    cli.add_option("--allies", allies, "the allies the bot hires: none, hunter, guard, cannon, all (comma-separated)");
    cli.add_option("--helpers", base.maxHelpers, "allies the bot hires in a battle, at most")
        ->check(CLI::Range(0, 100000));
    cli.add_option("--last-level", base.lastLevel, "a battle ends once this level shows (the last is endless)")
        ->check(CLI::Range(2, 10000));
    cli.add_option("--battle-seconds", base.maxSeconds, "a battle ends after this much battle time at most")
        ->check(CLI::Range(1.0, 1e7));
    cli.add_option("--lapse", base.lapseEvery,
                   "about every this many seconds of battle the bot walks into the enemies, as a player who is not "
                   "perfect (0: never)")
        ->check(CLI::Range(0.0, 1e6));
    cli.add_option("--threads", threads, "battles at once (default: one a core)");
    cli.add_option("--out", out, "writes OUT.csv (per level), OUT-allies.csv (per ally kind) and OUT.png (the chart)");
    bool verbose = false;
    cli.add_flag("--verbose", verbose, "print the engine's info lines");
    // On a bad option, and on --help, this macro prints the message and returns from main with
    // CLI11's exit code.
    CLI11_PARSE(cli, argc, argv);
    engine::setLogVerbose(verbose);

    // Shared by both list checks and later by writeChart. Each failure returns at once, so it is
    // still empty when the next user gets it.
    std::string error;
    const std::vector<int32_t> bowList = numbers(bows, 1, 10, error);
    if (!error.empty()) {
        std::fprintf(stderr, "error: --bows: %s\n", error.c_str());
        return 2;
    }
    const std::vector<int32_t> arrowList = numbers(arrows, 1, 10, error);
    if (!error.empty()) {
        std::fprintf(stderr, "error: --arrows: %s\n", error.c_str());
        return 2;
    }
    std::vector<balance::AllyChoice> allyList;
    {
        std::stringstream ss(allies);
        std::string item;
        while (std::getline(ss, item, ',')) {
            balance::AllyChoice c;
            if (!balance::allyChoice(item, c)) {
                std::fprintf(stderr, "error: --allies: no choice '%s' (none, hunter, guard, cannon, all)\n",
                             item.c_str());
                return 2;
            }
            allyList.push_back(c);
        }
    }
    if (allyList.empty()) {
        std::fprintf(stderr, "error: --allies: an empty list\n");
        return 2;
    }

    std::vector<balance::BattleSetup> battles;
    // One battle for each combination: the defaults give 5 ally choices x 2 bows x 2 arrows x 10
    // seeds = 200. Each combination gets the same seeds 1 to N, so groups are compared over the
    // same set of seeds.
    for (const balance::AllyChoice& a : allyList)
        for (int32_t bow : bowList)
            for (int32_t arrow : arrowList)
                for (int s = 1; s <= seeds; ++s) {
                    balance::BattleSetup b = base;
                    b.seed = uint64_t(s);
                    b.bow = bow;
                    b.arrow = arrow;
                    b.allies = a;
                    battles.push_back(b);
                }
    // No more threads than battles, and at least one: --threads 16 with 10 battles gives 10.
    // hardware_concurrency may return 0 when it cannot tell, hence the inner max.
    const unsigned cores = unsigned(std::min<size_t>(
        threads ? threads : std::max(1u, std::thread::hardware_concurrency()), std::max<size_t>(1, battles.size())));
    const char* seedWord = seeds == 1 ? "seed" : "seeds";
    std::fprintf(stderr, "%zu battles (%d %s x bows %s x arrows %s x allies %s) on %u threads\n", battles.size(), seeds,
                 seedWord, bows.c_str(), arrows.c_str(), allies.c_str(), cores);
    const auto t0 = std::chrono::steady_clock::now();
    // Its clock starts here, just before the battles. playBattles takes a std::function, which
    // holds a copy of this object, so the last tenth printed is remembered in that copy.
    Progress progress;
    const std::vector<balance::BattleResult> results = balance::playBattles(battles, cores, progress);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // One battle that could not be played ends the run before anything is summed up or written, as
    // its empty figures would pull the means down.
    for (const balance::BattleResult& r : results)
        if (!r.fault.empty()) {
            std::fprintf(stderr, "error: a battle could not be played (seed %llu): %s\n",
                         static_cast<unsigned long long>(r.setup.seed), r.fault.c_str());
            return 1;
        }
    // Time inside the battles, added up over all of them; wall is the real time that passed, so
    // the two show how much faster than play the run was.
    double gameSeconds = 0;
    for (const balance::BattleResult& r : results) gameSeconds += r.seconds;

    const balance::Report report = balance::summarize(results, base.lastLevel);
    std::printf("%s", balance::formatReport(report).c_str());
    std::printf("\n%zu battles, %.0f s of battle time, in %.1f s on %u threads\n", results.size(), gameSeconds, wall,
                cores);

    // A file that cannot be written does not stop the others; it only turns the exit code into 1.
    // Bad lists exit with 2 instead.
    bool ok = true;
    for (const auto& [file, text] : {std::pair{out + ".csv", balance::levelsCsv(report)},
                                     std::pair{out + "-allies.csv", balance::alliesCsv(report)}}) {
        if (writeFile(file, text)) {
            std::printf("wrote %s\n", file.c_str());
        } else {
            std::fprintf(stderr, "error: cannot write %s\n", file.c_str());
            ok = false;
        }
    }
    // The font is needed for the chart alone. If it comes out empty, writeChart reports that, and
    // by then the text and the CSV files are already out.
    engine::Font font;
    font.load(engine::AssetPaths::standard());
    char subtitle[256];
    // snprintf cuts a subtitle longer than 255 characters and still ends it with a null, so long
    // lists shorten the line rather than overrun the buffer.
    std::snprintf(subtitle, sizeof subtitle,
                  "%zu battles: %d %s x bows %s x arrows %s x allies %s; up to %d helpers, until level %d shows or "
                  "the hero falls for good",
                  results.size(), seeds, seedWord, joined(bowList).c_str(), joined(arrowList).c_str(), allies.c_str(),
                  base.maxHelpers, base.lastLevel);
    if (balance::writeChart(report, subtitle, font, out + ".png", error)) {
        std::printf("wrote %s.png\n", out.c_str());
    } else {
        std::fprintf(stderr, "error: %s.png: %s\n", out.c_str(), error.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
