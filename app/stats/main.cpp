// arrowstand-stats: sums up the usage-statistics log of a data directory: the tutorial funnel,
// the levels reached and the video offers taken.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "engine/store/file_store.h"
#include "services/usage_statistics.h"

// Returns 0 once the summary is printed and 1 when there is no log to read.
int main(int argc, char** argv) {
    CLI::App cli{"Arrowstand usage statistics"};
    std::string dataDir, logFile;
    cli.add_option("--data-dir", dataDir, "data directory (default: $ARROWSTAND_DATA_DIR or the user's)");
    cli.add_option("--log", logFile, "the log file itself (default: analytics.log in the data directory)");
    CLI11_PARSE(cli, argc, argv);

    // A path given with --log wins outright and --data-dir is then ignored; only the folder form
    // gets the log's name appended.
    std::filesystem::path file =
        !logFile.empty()
            ? std::filesystem::path(logFile)
            : (dataDir.empty() ? engine::defaultDataDir() : std::filesystem::path(dataDir)) / services::kStatsLogName;
    std::error_code ec;
    // With the error code passed in, a path that cannot be checked counts as absent instead of
    // throwing.
    if (!std::filesystem::exists(file, ec)) {
        std::fprintf(stderr, "no statistics yet: %s does not exist\n", file.string().c_str());
        return 1;
    }
    // The reader counts damaged lines apart from the events, so the count is copied into the
    // summary before it is formatted.
    size_t damaged = 0;
    auto events = services::readStatsLog(file, &damaged);
    services::StatsSummary s = services::summarizeStats(events);
    s.damagedLines = damaged;
    std::printf("%s", services::formatStatsSummary(s).c_str());
    return 0;
}
