/*
 * Copies the plain files of one folder to and from the page's local storage, one item per file,
 * keyed by the prefix and the file's name. The JavaScript functions move bytes between storage and
 * the module's heap, and the class decides which files to move. restore() is meant to run first
 * and fills seen_ with the size and time of what it wrote. Each sync() then compares the folder
 * with seen_, stores what differs and removes the items whose files are gone.
 */
#include "engine/platform/web/web_files.h"

#include <emscripten.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "engine/core/log.h"

// Bytes are kept one per character, so any file survives the round trip.
// clang-format off
EM_JS(int, arrowstand_file_put, (const char* key, const uint8_t* data, int size), {
    try {
        var bytes = HEAPU8.subarray(data, data + size);
        var parts = [];
        // apply passes each byte as an argument of its own, and engines limit how many a call may
        // take, so the text is built in pieces of 8192.
        for (var i = 0; i < bytes.length; i += 8192)
            parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 8192)));
        window.localStorage.setItem(UTF8ToString(key), parts.join(""));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(void, arrowstand_file_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});
// clang-format on

// The mirrored names, one a line (a heap string the caller frees).
// clang-format off
EM_JS(char*, arrowstand_file_names, (const char* prefix), {
    var p = UTF8ToString(prefix), out = [];
    try {
        for (var i = 0; i < window.localStorage.length; ++i) {
            var k = window.localStorage.key(i);
            if (k && k.indexOf(p) === 0) out.push(k.substring(p.length));
        }
    } catch (e) {
    }
    var s = out.join("\n");
    var n = lengthBytesUTF8(s) + 1;
    var mem = _malloc(n);
    stringToUTF8(s, mem, n);
    return mem;
});
// clang-format on

// Copies a mirrored file's bytes to the heap: returns the buffer (the caller frees it), its
// size in *size; null when there is none.
// clang-format off
EM_JS(uint8_t*, arrowstand_file_get, (const char* key, int* size), {
    var v = null;
    try {
        // An empty file is stored as "", not null, so it passes the check below, and the extra
        // byte allocated there gives even that file a real buffer.
        v = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
    }
    if (v === null) return 0;
    var mem = _malloc(v.length + 1);
    for (var i = 0; i < v.length; ++i) HEAPU8[mem + i] = v.charCodeAt(i) & 255;
    HEAP32[size >> 2] = v.length;
    return mem;
});
// clang-format on

namespace engine {

namespace fs = std::filesystem;

// Used in both directions: without a separator, folder_ / name stays inside the folder, and
// without a NUL the key is not cut short as a C string.
bool LocalStorageFolderMirror::plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

int LocalStorageFolderMirror::restore() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    char* names = arrowstand_file_names(kKeyPrefix);
    std::istringstream list(names ? names : "");
    std::free(names);
    int restored = 0;
    std::string name;
    while (std::getline(list, name)) {
        if (!plainName(name)) continue;  // not one of ours: left alone
        int size = 0;
        uint8_t* data = arrowstand_file_get((kKeyPrefix + name).c_str(), &size);
        if (!data) continue;
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), size);
        std::free(data);
        if (!out) {
            logError("cannot put back " + name + " in the game's data folder");
            continue;
        }
        out.close();
        // Noting the state just written keeps the next sync() from storing the same bytes again.
        // mirroredAt stays 0.
        seen_[name] = {fs::file_size(folder_ / name, ec), fs::last_write_time(folder_ / name, ec)};
        ++restored;
    }
    return restored;
}

void LocalStorageFolderMirror::sync(bool force) {
    std::error_code ec;
    const double clock = emscripten_get_now();
    std::set<std::string> present;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        if (!plainName(name)) continue;
        // Noted before the checks that skip a file, so that an unchanged or waiting file is not
        // taken for a deleted one.
        present.insert(name);
        Seen now{it->file_size(ec), it->last_write_time(ec), clock};
        auto old = seen_.find(name);
        if (old != seen_.end() && old->second.size == now.size && old->second.time == now.time) continue;
        // A file of 70000 bytes stored at 10000 ms and changed since waits until 15000 ms; one of
        // exactly 65536 bytes is not held back.
        if (!force && old != seen_.end() && now.size > kLargeFile &&
            clock - old->second.mirroredAt < kLargeFileSeconds * 1000.0)
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool ok = arrowstand_file_put((kKeyPrefix + name).c_str(), bytes.data(), int(bytes.size())) != 0;
        if (ok) {
            // Only a successful write is noted, so a refused file still differs and is tried again
            // at the next call.
            seen_[name] = now;
        } else if (!reportedFailure_) {
            logError("the browser refused to keep " + name);
        }
        reportedFailure_ = !ok;
    }
    // A file the game deleted (an old recording) leaves the page's storage too.
    if (ec) return;
    // A listing that failed has returned above: with present incomplete, files that still exist
    // would lose their stored copies.
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        arrowstand_file_remove((kKeyPrefix + it->first).c_str());
        it = seen_.erase(it);
    }
}

}  // namespace engine
