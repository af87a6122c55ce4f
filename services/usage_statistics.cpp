/*
 * Records usage events and turns a log of them back into a summary. reportEvent appends the event
 * to a file as one line of time, run id and cleaned name, or to a vector in the memory variant.
 * readStatsLog parses such lines, summarizeStats counts them and formatStatsSummary prints the
 * counts. Writer and reader must agree on the line format, so a change to one needs the same
 * change in the other.
 */
#include "services/usage_statistics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/store/file_store.h"
#include "services/service_slot.h"
#include "services/settings.h"

namespace services {

namespace {
thread_local ServiceSlot<UsageStatistics> slot;

// Joins two random draws into 64 bits and prints them as 16 zero-padded hex digits, with the 17th
// byte for the terminator. readStatsLog rejects ids of another length or with upper-case letters.
std::string newRunId() {
    std::random_device rd;
    uint64_t v = (uint64_t(rd()) << 32) ^ rd();
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// The text is 20 characters long: 10 for the date, a T, 8 for the time and a Z. readStatsLog
// checks that length and the final Z.
std::string utcNow() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Event names are the game's own fixed words; anything else is kept out of the log's syntax.
std::string cleanName(const std::string& name) {
    // A name such as "buy bow" becomes "buy_bow"; the space would otherwise make a fourth field,
    // and the reader would count the line as damaged.
    std::string out;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (std::isalnum(u) || c == '_' || c == '-' || c == '.') ? c : '_';
    }
    return out;
}
}  // namespace

std::shared_ptr<UsageStatistics> usageStatistics() {
    return slot.get();
}

void installUsageStatistics(std::shared_ptr<UsageStatistics> service) {
    slot.install(std::move(service));
}

void MemoryUsageStatistics::reportEvent(const std::string& name) {
    std::lock_guard lock(mutex_);
    events_.push_back(name);
}

std::vector<std::string> MemoryUsageStatistics::events() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while other threads report.
    return events_;
}

// The run id is drawn once per instance, so all events reported through one service share it.
LocalUsageStatistics::LocalUsageStatistics(std::filesystem::path logFile, std::string accountKey)
    : file_(std::move(logFile)), accountKey_(std::move(accountKey)), runId_(newRunId()) {}

void LocalUsageStatistics::reportEvent(const std::string& name) {
    std::string clean = cleanName(name);
    if (clean.empty()) return;
    std::lock_guard lock(mutex_);
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    // O_APPEND puts each write at the current end of the file; read access is needed for the look
    // at the last byte below.
    int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Warned about once per instance; later events still try to open the file but fail
        // silently.
        if (!reportedFailure_) engine::logWarning("usage statistics: cannot open " + file_.string());
        reportedFailure_ = true;
        return;
    }
    std::string line;
    // A line cut short by an earlier crash is closed first, so this one stands on its own.
    off_t size = ::lseek(fd, 0, SEEK_END);
    if (size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n') line += '\n';
    }
    line += utcNow() + " " + runId_ + " " + clean + "\n";
    bool ok = engine::writeAll(fd, line);
    // fsync stands first in the condition so that it runs even after a failed write.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok && !reportedFailure_) {
        engine::logWarning("usage statistics: cannot write " + file_.string());
        reportedFailure_ = true;
    }
}

std::shared_ptr<UsageStatistics> makeDefaultUsageStatistics(const std::filesystem::path* dataDir) {
    // A null directory means there is nowhere to keep a log, so events stay in memory.
    if (!dataDir) return std::make_shared<MemoryUsageStatistics>();
    return std::make_shared<LocalUsageStatistics>(*dataDir / kStatsLogName, settingText("analytics", "accountKey"));
}

std::vector<StatsEvent> readStatsLog(const std::filesystem::path& file, size_t* damaged) {
    std::vector<StatsEvent> out;
    size_t bad = 0;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream ls(line);
        StatsEvent e;
        std::string rest;
        // Exactly three fields are accepted: a missing one fails the first read, and a fourth word
        // fails the second.
        bool ok = bool(ls >> e.time >> e.run >> e.name) && !(ls >> rest);
        ok = ok && e.time.size() == 20 && e.time.back() == 'Z' && e.run.size() == 16 &&
             e.run.find_first_not_of("0123456789abcdef") == std::string::npos;
        if (ok)
            out.push_back(std::move(e));
        else
            ++bad;
    }
    if (damaged) *damaged = bad;
    return out;
}

StatsSummary summarizeStats(const std::vector<StatsEvent>& events) {
    static const char* steps[] = {"tutor1start", "tutor2move", "tutor3arrowmass", "tutor4hirehunter", "tutor5ended"};
    StatsSummary s;
    s.events = events.size();
    std::set<std::string> runs;
    // Sets of run ids, so a run that reports the same step or level several times counts once.
    std::map<std::string, std::set<std::string>> stepRuns;
    std::map<int, std::set<std::string>> levelRuns;
    for (const StatsEvent& e : events) {
        runs.insert(e.run);
        if (e.name.rfind("tutor", 0) == 0)
            stepRuns[e.name].insert(e.run);
        else if (e.name == "gold300")
            ++s.goldVideos;
        else if (e.name == "gold100level")
            ++s.startCoinVideos;
        else if (e.name == "buybow")
            ++s.bowSelections;
        else if (e.name == "buyarrow")
            ++s.arrowSelections;
        else if (e.name.size() > 5 && e.name.rfind("level", 0) == 0 &&
                 e.name.find_first_not_of("0123456789", 5) == std::string::npos && e.name.size() < 15) {
            // A level start and its milestone name the same level; the run counts once.
            int n = std::stoi(e.name.substr(5));
            // The length test above lets at most nine digits through, so std::stoi cannot overflow
            // a 32-bit int.
            levelRuns[n].insert(e.run);
        }
    }
    // damagedLines is not filled here, as that count comes from readStatsLog.
    s.runs = runs.size();
    // Indexing creates an empty set for a step no run reached, so the funnel lists every step in
    // order, with 0 where needed. Other names starting with "tutor" are collected but not listed.
    for (const char* st : steps) s.tutorialFunnel.emplace_back(st, stepRuns[st].size());
    for (auto& [n, r] : levelRuns) {
        s.levelsReached[n] = r.size();
        if (n > s.highestLevel) s.highestLevel = n;
    }
    return s;
}

std::string formatStatsSummary(const StatsSummary& s) {
    std::ostringstream o;
    o << "runs: " << s.runs << ", events: " << s.events;
    if (s.damagedLines) o << ", damaged lines skipped: " << s.damagedLines;
    o << "\n\ntutorial funnel (runs):\n";
    for (auto& [name, n] : s.tutorialFunnel) o << "  " << name << ": " << n << "\n";
    o << "\nlevels reached (runs that started the level):\n";
    if (s.levelsReached.empty()) o << "  none\n";
    for (auto& [lvl, n] : s.levelsReached) o << "  level " << lvl << ": " << n << "\n";
    o << "  highest level: " << s.highestLevel << "\n";
    o << "\nvideo offers taken:\n  gold (300): " << s.goldVideos << "\n  start coins: " << s.startCoinVideos << "\n";
    o << "\nshop selections of owned items:\n  bows: " << s.bowSelections << "\n  arrows: " << s.arrowSelections
      << "\n";
    return o.str();
}

}  // namespace services
