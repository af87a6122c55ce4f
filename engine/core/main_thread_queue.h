// Work handed to the main thread from other threads, run at the start of the next frame.
#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    // Safe from any thread.
    void post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
    }
    // Main thread only: runs everything posted so far, in order.
    void drain() {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(mutex_);
            work.swap(pending_);
        }
        for (auto& fn : work) fn();
    }
    // The same, but a piece of work that throws is handed to onError and the rest still runs.
    template <class OnError>
    void drain(OnError&& onError) {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(mutex_);
            work.swap(pending_);
        }
        for (auto& fn : work) {
            try {
                fn();
            } catch (const std::exception& e) {
                onError(e);
            }
        }
    }
    size_t pendingCount() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
