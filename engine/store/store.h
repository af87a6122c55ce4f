// The persistent store: text key to 32-bit integer, 0 when absent. Writes are visible at once;
// the backend receives the whole state at most once per frame (flush) and at exit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using StoreValues = std::map<std::string, int32_t, std::less<>>;

class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // The stored state, or nothing when there is none yet. A backend that finds a damaged
    // state reports it itself and returns the best good state it has (or nothing).
    virtual std::optional<StoreValues> load() = 0;
    // Writes the whole state durably; false when it could not (the caller tries again).
    virtual bool save(const StoreValues& values) = 0;
    // The usable folder the state is kept in, where the game's other files (the statistics
    // log) belong beside it; empty for a store without one (memory, a page's storage).
    virtual std::filesystem::path folder() const { return {}; }
    // Why the last save failed, in a few words (empty after a save that worked).
    virtual std::string failure() const { return {}; }
};

class Store {
public:
    Store() = default;
    explicit Store(std::unique_ptr<StoreBackend> backend);

    int32_t get(std::string_view key) const;
    void set(std::string_view key, int32_t value);
    bool contains(std::string_view key) const { return values_.find(key) != values_.end(); }
    const StoreValues& values() const { return values_; }

    // Writes a pending change to the backend. Called at the end of every frame and at exit.
    // A failed write keeps the change pending; it is tried again at the next flush, at most
    // once per retryInterval flushes.
    void flush() { flush(false); }
    // With force a pending change is written now even while a failed write waits for its
    // retry (at exit). Returns whether nothing is left pending.
    bool flush(bool force);
    bool dirty() const { return dirty_; }
    StoreBackend* backend() const { return backend_.get(); }

private:
    StoreValues values_;
    std::unique_ptr<StoreBackend> backend_;
    bool dirty_ = false;
    bool failing_ = false;
    int retryCountdown_ = 0;
};

// Keeps values in memory only (tests, or when no data directory can be used).
class MemoryStoreBackend : public StoreBackend {
public:
    std::optional<StoreValues> load() override { return saved_; }
    bool save(const StoreValues& v) override {
        if (failSaves) return false;
        saved_ = v;
        ++saveCount;
        return true;
    }
    std::optional<StoreValues> saved_;
    bool failSaves = false;
    int saveCount = 0;
};

}  // namespace engine
