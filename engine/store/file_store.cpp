#include "engine/store/file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "ARROWSTAND-STORE 1 ";

uint32_t crc32(std::string_view data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : data) {
        crc ^= ch;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::optional<std::string> readWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

}  // namespace

std::string encodeStoreFile(const StoreValues& values) {
    nlohmann::json body = nlohmann::json::object();
    for (const auto& [k, v] : values) body[k] = v;
    std::string text = body.dump(1);
    char head[64];
    std::snprintf(head, sizeof head, "%08x %zu\n", crc32(text), text.size());
    return std::string(kMagic) + head + text + "\n";
}

std::optional<StoreValues> decodeStoreFile(std::string_view bytes) {
    if (bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    bytes.remove_prefix(kMagic.size());
    size_t nl = bytes.find('\n');
    if (nl == std::string_view::npos || nl > 40) return std::nullopt;
    std::string head(bytes.substr(0, nl));
    unsigned crc = 0;
    unsigned long long len = 0;
    char extra = 0;
    if (std::sscanf(head.c_str(), "%8x %llu%c", &crc, &len, &extra) != 2) return std::nullopt;
    std::string_view text = bytes.substr(nl + 1);
    // The length is compared without adding to it: a huge claimed length must not wrap round.
    if (text.empty() || len != text.size() - 1 || text.back() != '\n') return std::nullopt;
    text.remove_suffix(1);
    if (crc32(text) != crc) return std::nullopt;
    nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    StoreValues values;
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (!it.value().is_number_integer()) return std::nullopt;
        auto v = it.value().get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        values.emplace(it.key(), int32_t(v));
    }
    return values;
}

FileStoreBackend::FileStoreBackend(fs::path dir)
    : dir_(std::move(dir)), path_(dir_ / "store.dat"), backup_(dir_ / "store.dat.bak") {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    std::string why;
    if (!fs::is_directory(dir_, ec))
        why = ec ? ec.message() : std::string("not a directory");
    else if (::access(dir_.c_str(), R_OK | X_OK) != 0)
        why = std::strerror(errno);
    if (!why.empty()) {
        // Nothing is read from it and nothing written into it: a player's file in a directory
        // we cannot read must not be replaced by an empty store.
        logError("data directory " + dir_.string() + " cannot be used (" + why +
                 "); progress is kept in memory only for this run");
        usable_ = false;
    }
}

std::optional<StoreValues> FileStoreBackend::load() {
    if (!usable_) return std::nullopt;
    std::error_code ec;
    std::optional<StoreValues> good;
    bool mainExists = fs::exists(path_, ec);
    if (mainExists) {
        auto bytes = readWhole(path_);
        if (bytes) good = decodeStoreFile(*bytes);
        if (!good) {
            // Keep the damaged file for inspection; never write over it.
            // A name no earlier damaged file has, so that none of them is replaced.
            std::string stem = "store.dat.damaged-" + std::to_string(std::time(nullptr));
            fs::path kept = dir_ / stem;
            for (int n = 2; fs::exists(kept, ec); ++n) kept = dir_ / (stem + "-" + std::to_string(n));
            fs::rename(path_, kept, ec);
            std::string where = ec ? path_.string() : kept.string();
            auto bak = readWhole(backup_);
            if (bak) good = decodeStoreFile(*bak);
            logError("store file " + path_.string() + " is damaged; kept as " + where +
                     (good ? ", starting from the last good copy" : ", starting from an empty store"));
        }
    } else if (fs::exists(backup_, ec)) {
        // A crash between renames can leave only the copy; it is a complete state.
        if (auto bak = readWhole(backup_)) good = decodeStoreFile(*bak);
    }
    // The state we start from becomes the last good copy.
    if (good) writeAtomically(backup_, encodeStoreFile(*good));
    return good;
}

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool FileStoreBackend::writeAtomically(const fs::path& target, const std::string& bytes) {
    fs::path tmp = target;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    if (!writeAll(fd, bytes)) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
#ifndef __EMSCRIPTEN__
    // Make the rename itself durable.
    int dfd = ::open(dir_.c_str(), O_RDONLY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
#endif
    return true;
}

bool FileStoreBackend::save(const StoreValues& values) {
    if (!usable_) return true;  // memory only; the failure was reported once at start
    bool ok = writeAtomically(path_, encodeStoreFile(values));
    if (!ok && !reportedFailure_) {
        logError("cannot write the store file " + path_.string() + " (" + std::strerror(errno) +
                 "); the old file is kept and the game tries again");
        reportedFailure_ = true;
    }
    if (ok && reportedFailure_) {
        logInfo("store file " + path_.string() + " written again");
        reportedFailure_ = false;
    }
    return ok;
}

fs::path defaultDataDir() {
    if (const char* d = std::getenv("ARROWSTAND_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "arrowstand";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "arrowstand";
    return fs::path(".") / "arrowstand-data";
}

}  // namespace engine
