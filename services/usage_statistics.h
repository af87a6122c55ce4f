// The usage-statistics service: the game reports named events, nothing else (no parameters,
// nothing about the player). One instance per run; the analytics bridge obtains it for every
// report.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace services {

class UsageStatistics {
public:
    virtual ~UsageStatistics() = default;
    virtual void reportEvent(const std::string& name) = 0;
};

// The run's instance, or null when none is installed: a ServiceSlot (services/service_slot.h),
// which does not own it.
std::shared_ptr<UsageStatistics> usageStatistics();
void installUsageStatistics(std::shared_ptr<UsageStatistics> service);

// Keeps the events of this run in memory (runs without a data directory, tests).
class MemoryUsageStatistics : public UsageStatistics {
public:
    void reportEvent(const std::string& name) override;
    std::vector<std::string> events() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// Appends each event as one line "<UTC time> <run id> <event>" to a log file. Each line goes
// out in one append and is synced, so a crash can cut at most the line being written; a cut
// line is closed before the next one so that it never runs into its successor.
class LocalUsageStatistics : public UsageStatistics {
public:
    // accountKey is the service account's key; it is kept for sending and never written out.
    LocalUsageStatistics(std::filesystem::path logFile, std::string accountKey);
    void reportEvent(const std::string& name) override;

    const std::filesystem::path& logFile() const { return file_; }
    const std::string& runId() const { return runId_; }
    bool hasAccountKey() const { return !accountKey_.empty(); }

private:
    std::filesystem::path file_;
    std::string accountKey_;
    std::string runId_;
    std::mutex mutex_;
    bool reportedFailure_ = false;
};

inline constexpr const char* kStatsLogName = "analytics.log";

// The default service of a run: the local log in dataDir, or memory when there is none.
// The account key comes from assets/settings/analytics.json.
std::shared_ptr<UsageStatistics> makeDefaultUsageStatistics(const std::filesystem::path* dataDir);

// One parsed line of the log.
struct StatsEvent {
    std::string time, run, name;
};
// Reads the log's good lines; damaged lines are skipped and counted.
std::vector<StatsEvent> readStatsLog(const std::filesystem::path& file, size_t* damaged = nullptr);

struct StatsSummary {
    size_t runs = 0;
    size_t events = 0;
    size_t damagedLines = 0;
    // Runs that reported each tutorial step, in the tutorial's order.
    std::vector<std::pair<std::string, size_t>> tutorialFunnel;
    // Level number -> runs that started it.
    std::map<int, size_t> levelsReached;
    int highestLevel = 0;
    size_t goldVideos = 0;       // "gold300"
    size_t startCoinVideos = 0;  // "gold100level"
    size_t bowSelections = 0, arrowSelections = 0;
};
StatsSummary summarizeStats(const std::vector<StatsEvent>& events);
std::string formatStatsSummary(const StatsSummary& s);

}  // namespace services
