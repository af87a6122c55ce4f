// The rewarded video's hand-over under ThreadSanitizer: the advertising service finishes its
// videos on threads of its own and hands each reward to the game with World::mainThread().post;
// the game applies it at the start of a frame, on the main thread. Several threads post rewards
// at random moments while the main thread runs frames that create, move and remove objects and
// write the store. Every reward must arrive exactly once, in its thread's order, and only on the
// main thread.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/store/store.h"

namespace {

constexpr int kThreads = 6;
constexpr int kRewardsPerThread = 400;

}  // namespace

int main() {
    engine::World world(1);
    const std::thread::id mainId = std::this_thread::get_id();
    std::vector<int> lastSeen(kThreads, -1);
    int applied = 0, outOfOrder = 0, offThread = 0;
    engine::ObjectRef reward = world.create("Reward");

    std::atomic<bool> go{false};
    std::vector<std::thread> services;
    for (int t = 0; t < kThreads; ++t) {
        services.emplace_back([&, t] {
            std::mt19937 rng(uint32_t(1234 + t));
            std::uniform_int_distribution<int> pause(0, 300);
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kRewardsPerThread; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
                world.mainThread().post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) ++offThread;
                    if (i != lastSeen[t] + 1) ++outOfOrder;
                    lastSeen[t] = i;
                    ++applied;
                    // What a reward does in the game: a signal moves and the store changes.
                    reward.setPosition({0, float(applied), 0});
                    world.store().set("gold", world.store().get("gold") + 1);
                });
            }
        });
    }

    go = true;
    std::vector<engine::ObjectRef> crowd;
    const int total = kThreads * kRewardsPerThread;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (applied < total && std::chrono::steady_clock::now() < deadline) {
        crowd.push_back(world.create("Crowd"));
        if (crowd.size() > 50) {
            world.remove(crowd.front());
            crowd.erase(crowd.begin());
        }
        world.frame(1.f / 60);
    }
    for (auto& s : services) s.join();
    world.frame(1.f / 60);  // whatever was posted after the last frame

    std::printf("rewards posted %d, applied %d, out of order %d, off the main thread %d, gold %d\n", total, applied,
                outOfOrder, offThread, int(world.store().get("gold")));
    bool ok = applied == total && outOfOrder == 0 && offThread == 0 && world.store().get("gold") == total &&
              world.mainThread().pendingCount() == 0;
    std::printf("%s\n", ok ? "reward hand-over: ok" : "reward hand-over: FAILED");
    return ok ? 0 : 1;
}
