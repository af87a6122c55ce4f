// Files the game writes into its data folder (logs of the services) kept across visits: the
// browser's file system lives in memory, so each file of the folder is mirrored into the page's
// local storage when it changes and put back when the page starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace engine {

class LocalStorageFolderMirror {
public:
    static constexpr const char* kKeyPrefix = "arrowstand.file/";
    explicit LocalStorageFolderMirror(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Creates the folder and writes back every mirrored file. Returns how many came back.
    int restore();
    // Mirrors the files that changed since the last call (by size and modification time), and
    // forgets those that are gone. A file larger than kLargeFile is mirrored at most every
    // kLargeFileSeconds (rewriting it after every frame would cost the page its frame rate),
    // unless now is set.
    void sync(bool now = false);
    static constexpr uintmax_t kLargeFile = 64 * 1024;
    static constexpr double kLargeFileSeconds = 5.0;
    // A name the mirror takes: a plain file name, nothing that leaves the folder.
    static bool plainName(const std::string& name);

private:
    struct Seen {
        uintmax_t size = 0;
        std::filesystem::file_time_type time;
        double mirroredAt = 0;  // the page's clock, ms
    };
    std::filesystem::path folder_;
    std::map<std::string, Seen> seen_;
    bool reportedFailure_ = false;
};

}  // namespace engine
