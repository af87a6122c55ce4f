/*
 * Keeps the values in a map and hands the whole map to a backend when a change is pending.
 * makeStore adds a memory store to the world as one of its parts, and setStore can put another in
 * front of it. That part's frameEnds flushes whichever store is in use.
 */
#include "engine/store/store.h"

#include "engine/core/world.h"
#include "engine/core/world_hash.h"

namespace engine {

namespace {
constexpr int kRetryInterval = 60;  // flushes (about a second) between attempts after a failure

// The world's own store, kept in memory, and the end-of-frame write of whichever store the
// world uses.
struct StorePart : WorldPart {
    Store memory;
    void frameEnds(World& world) override { world.store().flush(); }
    void digest(const World& world, Digest& d) const override {
        const StoreValues& values = world.storeIfMade()->values();
        d.add(uint64_t(values.size()));
        for (const auto& [key, value] : values) d.add(key).add(value);
    }
};
}  // namespace

Store& World::makeStore() {
    memoryStore_ = store_ = &static_cast<StorePart&>(addPart(std::make_unique<StorePart>())).memory;
    return *store_;
}

void World::setStore(Store* s) {
    // The part is made even when s is given, since its frameEnds is what flushes s.
    if (!memoryStore_) makeStore();
    store_ = s ? s : memoryStore_;
}

Store::Store(std::unique_ptr<StoreBackend> backend) : backend_(std::move(backend)) {
    if (backend_) {
        if (auto v = backend_->load()) values_ = std::move(*v);
    }
}

int32_t Store::get(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void Store::set(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        if (it->second == value) return;
        it->second = value;
    }
    dirty_ = true;
}

bool Store::flush(bool force) {
    if (!dirty_ || !backend_) return true;
    // After a failure the next 60 unforced flushes count 60 down to 1 and return false; the 61st
    // tries again. A forced one skips the wait.
    if (failing_ && !force && retryCountdown_-- > 0) return false;
    if (backend_->save(values_)) {
        dirty_ = false;
        failing_ = false;
        return true;
    }
    failing_ = true;
    retryCountdown_ = kRetryInterval;
    return false;
}

}  // namespace engine
