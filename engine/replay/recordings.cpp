/*
 * Names recordings by UTC time, lists those in a folder and makes room for a new one.
 * newRecordingFile ensures the folder exists, deletes the oldest files that recordingsIn finds
 * until count and size fit the policy or none is left, then returns a free path without creating
 * the file. Age is judged by name alone, which works because the stamp runs from year to second in
 * fixed width.
 */
#include "engine/replay/recordings.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

std::string utcNow(bool compact) {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // gmtime returns a buffer that later calls may overwrite, so the result is copied.
    if (const std::tm* g = std::gmtime(&t)) tm = *g;
    char buf[32];
    std::strftime(buf, sizeof buf, compact ? "%Y%m%d-%H%M%S" : "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

std::vector<fs::path> recordingsIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    const std::string prefix = kRecordingPrefix, ext = kRecordingExtension;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Strictly longer, so something stands between prefix and extension; this also keeps the
        // compare below inside the name.
        if (name.size() > prefix.size() + ext.size() && name.rfind(prefix, 0) == 0 &&
            name.compare(name.size() - ext.size(), ext.size(), ext) == 0 && it->is_regular_file(ec))
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

fs::path newRecordingFile(const fs::path& folder, const RecordingsPolicy& policy, std::string& error,
                          const std::string& utcStamp) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        error = "no folder " + folder.string() + " for the session's recording";
        return {};
    }
    std::vector<fs::path> old = recordingsIn(folder);
    std::vector<uint64_t> sizes;
    uint64_t total = 0;
    for (const fs::path& p : old) {
        const uintmax_t n = fs::file_size(p, ec);
        sizes.push_back(ec ? 0 : uint64_t(n));
        total += sizes.back();
    }
    size_t first = 0;
    // The new file takes one place: keep 5 leaves 4 old ones, and keep 0 acts like keep 1. By
    // default the old ones may total 24 MB, as 8 of the 32 are set aside.
    const size_t keepOld = policy.keep > 0 ? policy.keep - 1 : 0;
    while (first < old.size() && (old.size() - first > keepOld || total + policy.fileBytes > policy.totalBytes)) {
        fs::remove(old[first], ec);
        total -= sizes[first];
        ++first;
    }
    const std::string stamp = utcStamp.empty() ? utcNow(true) : utcStamp;
    fs::path file = folder / (kRecordingPrefix + stamp + kRecordingExtension);
    // Two sessions in one second get a number after the time ("_02" sorts after the plain name).
    for (int n = 2; fs::exists(file, ec) && n < 100; ++n) {
        const std::string count = (n < 10 ? "_0" : "_") + std::to_string(n);
        file = folder / (kRecordingPrefix + stamp + count + kRecordingExtension);
    }
    return file;
}

}  // namespace engine
