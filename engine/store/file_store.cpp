#include "engine/store/file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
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

// No store the game writes comes near this; a longer file is not one of ours.
constexpr size_t kMaxStoreFile = 1 << 20;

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
    const FileRead main = readRegularFile(path_, kMaxStoreFile);
    if (main.result == FileRead::Unreadable) {
        // Not a damaged file: one that may hold the player's progress and that we cannot read
        // (its permissions, a failing disk, something that is not a file). It stays as it is;
        // the game plays from the last good copy, or from nothing, without writing.
        std::optional<StoreValues> copy = readCopy(nullptr);
        memoryOnly_ = true;
        logError("store file " + path_.string() + " cannot be read (" + main.error + "); it is left as it is and " +
                 (copy ? "the game plays from its last good copy" : "the game starts from an empty store") +
                 ", kept in memory only for this run");
        return copy;
    }
    if (main.result == FileRead::Read) {
        if (auto values = decodeStoreFile(main.bytes)) {
            lastWritten_ = true;
            return values;
        }
    }
    std::string copyNote;
    std::optional<StoreValues> copy = readCopy(&copyNote);
    if (main.result == FileRead::Missing) {
        // A kill between the two renames of a save leaves the copy alone: a complete state, one
        // write behind. A damaged or unreadable copy has said so.
        if (!copyNote.empty()) logError("store file " + path_.string() + " is missing and " + copyNote);
        return copy;
    }
    // Damaged (or far longer than any store): kept for inspection, never written over.
    std::string where = setAside(path_);
    std::string next = copy               ? ", starting from the last good copy"
                       : copyNote.empty() ? ", starting from an empty store"
                                          : "; " + copyNote;
    logError("store file " + path_.string() + " is damaged" +
             (main.result == FileRead::TooLarge ? " (" + main.error + ")" : std::string()) + "; kept as " + where +
             next);
    return copy;
}

std::optional<StoreValues> FileStoreBackend::readCopy(std::string* note) {
    const FileRead copy = readRegularFile(backup_, kMaxStoreFile);
    if (copy.result == FileRead::Missing) return std::nullopt;
    if (copy.result == FileRead::Read) {
        if (auto values = decodeStoreFile(copy.bytes)) return values;
    }
    if (!note) return std::nullopt;
    if (copy.result == FileRead::Unreadable) {
        // The next save would put the main file in its place: nothing is written this run.
        memoryOnly_ = true;
        *note = "its last good copy " + backup_.string() + " cannot be read (" + copy.error +
                "); both are left as they are and the game starts from an empty store, kept in memory only for "
                "this run";
    } else {
        *note = "its last good copy " + backup_.string() + " is damaged; kept as " + setAside(backup_) +
                ", starting from an empty store";
    }
    return std::nullopt;
}

std::string FileStoreBackend::setAside(const fs::path& file) {
    // A name no earlier damaged file has, so that none of them is replaced.
    std::error_code ec;
    std::string stem = file.filename().string() + ".damaged-" + std::to_string(std::time(nullptr));
    fs::path kept = dir_ / stem;
    for (int n = 2; fs::symlink_status(kept, ec).type() != fs::file_type::not_found; ++n)
        kept = dir_ / (stem + "-" + std::to_string(n));
    fs::rename(file, kept, ec);
    return ec ? file.string() + " (it could not be moved: " + ec.message() + ")" : kept.string();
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

bool FileStoreBackend::clearTemporary(const fs::path& tmp, std::string& why) {
    // What an earlier run left there is cleared: a file or a link is removed (never written
    // through), an empty directory too; anything else is in the way.
    std::error_code ec;
    fs::file_status st = fs::symlink_status(tmp, ec);
    if (st.type() == fs::file_type::not_found) return true;
    if (st.type() == fs::file_type::directory) {
        if (::rmdir(tmp.c_str()) == 0) return true;
        why = tmp.string() + " is a directory that is not empty and is in the way";
        return false;
    }
    if (::unlink(tmp.c_str()) == 0) return true;
    why = "cannot remove " + tmp.string() + " (" + std::strerror(errno) + ")";
    return false;
}

bool FileStoreBackend::writeAtomically(const std::string& bytes, std::string& why) {
    fs::path tmp = path_;
    tmp += ".tmp";
    if (!clearTemporary(tmp, why)) return false;
    auto failed = [&](const char* what) {
        why = std::string(what) + " " + tmp.string() + ": " + std::strerror(errno);
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return failed("cannot create");
    if (!writeAll(fd, bytes)) {
        failed("cannot write");
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        failed("cannot write");
        ::unlink(tmp.c_str());
        return false;
    }
    // The file being replaced becomes the last good copy, so that damage to the new one loses
    // at most this write. A kill between the two renames leaves the copy and the new state in
    // the temporary file, both complete; the next start reads the copy.
    if (lastWritten_ && std::rename(path_.c_str(), backup_.c_str()) != 0 && errno != ENOENT) {
        why = "cannot keep the last good copy " + backup_.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        why = "cannot rename " + tmp.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    lastWritten_ = true;
#ifndef __EMSCRIPTEN__
    // Make the renames themselves durable.
    int dfd = ::open(dir_.c_str(), O_RDONLY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
#endif
    return true;
}

bool FileStoreBackend::save(const StoreValues& values) {
    if (!usable_ || memoryOnly_) return true;  // memory only; said once at the start
    std::string why;
    bool ok = writeAtomically(encodeStoreFile(values), why);
    if (!ok) {
        failure_ = "cannot write the store file " + path_.string() + " (" + why + ")";
        if (!reportedFailure_) logError(failure_ + "; the old file is kept and the game tries again");
        reportedFailure_ = true;
    }
    if (ok && reportedFailure_) {
        logInfo("store file " + path_.string() + " written again");
        reportedFailure_ = false;
        failure_.clear();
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
