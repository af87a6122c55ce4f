// The run's one instance of an outside service (the advertising SDK, the usage statistics), as
// the game's code obtains it for every use. The slot does not own the instance: whoever installs
// it keeps it alive (a bridge for the default one, a test for a fake), and it drops out when its
// last owner lets it go. Safe to use from any thread. The game keeps one slot a thread (each is
// thread_local): a thread that runs a game has its own run's services, so that several games can
// run at once on threads of their own (the balance report), each with its own world.
#pragma once

#include <memory>
#include <mutex>

namespace services {

template <class Service>
class ServiceSlot {
public:
    // The installed instance, or null when there is none (or it has gone).
    std::shared_ptr<Service> get() const {
        std::lock_guard lock(mutex_);
        return slot_.lock();
    }
    void install(std::shared_ptr<Service> service) {
        std::lock_guard lock(mutex_);
        slot_ = std::move(service);
    }

private:
    mutable std::mutex mutex_;
    std::weak_ptr<Service> slot_;
};

}  // namespace services
