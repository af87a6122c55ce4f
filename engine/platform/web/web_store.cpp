#include "engine/platform/web/web_store.h"

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// A null result: no item, or local storage cannot be used (private mode, blocked storage).
// clang-format off
EM_JS(char*, arrowstand_storage_get, (const char* key), {
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        if (v === null) return 0;
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// 1 when written, 0 when the browser refused it (quota, blocked storage).
// clang-format off
EM_JS(int, arrowstand_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on
#endif

namespace engine {

std::string encodeWebStore(const StoreValues& values) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values) j[k] = v;
    return j.dump();
}

std::optional<StoreValues> decodeWebStore(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    StoreValues out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it->is_number_integer()) return std::nullopt;
        auto v = it->get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
        out.emplace(it.key(), int32_t(v));
    }
    return out;
}

LocalStorageStoreBackend::LocalStorageStoreBackend(std::string key) : key_(std::move(key)) {}

#if defined(__EMSCRIPTEN__)
std::optional<StoreValues> LocalStorageStoreBackend::load() {
    char* raw = arrowstand_storage_get(key_.c_str());
    if (!raw) return std::nullopt;
    std::string text(raw);
    std::free(raw);
    auto values = decodeWebStore(text);
    if (!values) {
        // The damaged text stays where it is under a second key, so that nothing is lost for good.
        logError("the stored game in the browser is damaged; starting from an empty store");
        arrowstand_storage_set((key_ + ".damaged").c_str(), text.c_str());
    }
    return values;
}

bool LocalStorageStoreBackend::save(const StoreValues& values) {
    bool ok = arrowstand_storage_set(key_.c_str(), encodeWebStore(values).c_str()) != 0;
    if (!ok && !reportedFailure_) logError("the browser refused to keep the game's store");
    reportedFailure_ = !ok;
    return ok;
}
#else
std::optional<StoreValues> LocalStorageStoreBackend::load() {
    return std::nullopt;
}
bool LocalStorageStoreBackend::save(const StoreValues&) {
    return false;
}
#endif

}  // namespace engine
