// Work handed to the main thread, run at the start of the next frame: pieces of work posted by
// the game itself, and notifications from outside the loop (another thread, the page), which
// come by name so that a session's recording can say in which frame each took effect and its
// replay can deliver it there again.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    // Safe from any thread. What comes from outside the game's loop should be a notification
    // instead: work posted from another thread cannot be replayed.
    void post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        pending_.push_back({std::string(), std::move(fn)});
    }
    // A notification from outside the loop: the handler set for its name runs at the start of
    // the next frame, in order with the posted work. Safe from any thread. While a session is
    // replayed, live notifications are dropped: the recorded ones come back through replay().
    void notify(std::string name) {
        if (replaying_.load()) return;
        std::lock_guard lock(mutex_);
        pending_.push_back({std::move(name), nullptr});
    }
    // Main thread only: what a notification of that name does (an empty function removes it).
    // A notification that finds no handler when it runs does nothing.
    void setHandler(const std::string& name, std::function<void()> fn) {
        if (fn)
            handlers_[name] = std::move(fn);
        else
            handlers_.erase(name);
    }

    // Main thread only: runs everything handed over so far, in order.
    void drain() {
        drain([](const std::exception&) { throw; });
    }
    // The same, but a piece of work that throws is handed to onError and the rest still runs.
    template <class OnError>
    void drain(OnError&& onError) {
        std::vector<Work> work;
        {
            std::lock_guard lock(mutex_);
            work.swap(pending_);
        }
        for (size_t place = 0; place < work.size(); ++place) {
            Work& w = work[place];
            try {
                if (w.name.empty()) {
                    w.fn();
                    continue;
                }
                if (observer_) observer_(w.name, uint32_t(place));
                if (auto h = handlers_.find(w.name); h != handlers_.end()) {
                    auto fn = h->second;  // a handler may set handlers
                    fn();
                }
            } catch (const std::exception& e) {
                onError(e);
            }
        }
    }
    size_t pendingCount() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

    // ---- a session's recording and replay (engine/replay) ----
    // Told on the main thread of each notification as it runs: its name and its place among
    // the pieces of work of that drain, from 0.
    using Observer = std::function<void(const std::string& name, uint32_t place)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    void setReplaying(bool on) { replaying_.store(on); }
    bool replaying() const { return replaying_.load(); }
    // Main thread, between frames: a recorded notification, queued at its place among the work
    // waiting for the next drain (the game's own posts come back by themselves in a replay).
    void replay(std::string name, uint32_t place) {
        std::lock_guard lock(mutex_);
        const size_t at = place < pending_.size() ? place : pending_.size();
        pending_.insert(pending_.begin() + std::ptrdiff_t(at), Work{std::move(name), nullptr});
    }

private:
    struct Work {
        std::string name;  // empty: posted work
        std::function<void()> fn;
    };
    mutable std::mutex mutex_;
    std::vector<Work> pending_;
    std::unordered_map<std::string, std::function<void()>> handlers_;
    Observer observer_;
    std::atomic<bool> replaying_{false};
};

}  // namespace engine
