// The recordings of the latest sessions in the data folder: "replay-YYYYMMDD-HHMMSS.replay",
// a few kept, oldest deleted first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct RecordingsPolicy {
    size_t keep = 5;                    // recordings kept, the new one included
    uint64_t fileBytes = 8ull << 20;    // a recording stops growing here (the session goes on)
    uint64_t totalBytes = 32ull << 20;  // all of them together, a new one at its full size included

    // What a browser's page storage (a few MB for everything the page keeps) affords.
    static RecordingsPolicy forPageStorage() { return {3, 1ull << 20, 2ull << 20}; }
};

inline constexpr const char* kRecordingPrefix = "replay-";
inline constexpr const char* kRecordingExtension = ".replay";

// The recordings in a folder, oldest first (by name, which starts with the time).
std::vector<std::filesystem::path> recordingsIn(const std::filesystem::path& folder);

// A new file in the folder for a session that starts now (utcStamp "YYYYMMDD-HHMMSS"; with an
// empty stamp the clock's), after deleting the oldest recordings until at most keep - 1 are left
// and those left and a new one at its full size fit totalBytes. Empty, with the reason in
// error, when the folder cannot be used.
std::filesystem::path newRecordingFile(const std::filesystem::path& folder, const RecordingsPolicy& policy,
                                       std::string& error, const std::string& utcStamp = {});

// The time now in UTC: "YYYYMMDD-HHMMSS" (compact) or "YYYY-MM-DD HH:MM:SS UTC".
std::string utcNow(bool compact);

}  // namespace engine
