// Storage for components: the components of one class lie side by side in memory, in the
// order they were made, so that a step over every component of a class (the frame steps, the
// physics over its bodies and colliders) reads memory in one stream instead of hopping about
// the heap. A component keeps its address for as long as it lives.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine::detail {

class ComponentPool {
public:
    // Components no larger than this (and aligned to at most kMaxAlign) come from pools.
    static constexpr size_t kMaxSize = 1024;
    static constexpr size_t kMaxAlign = 16;
    // Slots are carved from blocks of this size, aligned to it: a slot finds its pool from its
    // own address.
    static constexpr size_t kBlockSize = 64 * 1024;

    explicit ComponentPool(size_t slotSize);
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    // Room for one component (uninitialised); throws std::bad_alloc when memory runs out.
    void* allocate();
    // Gives back a slot that any pool handed out (its own pool is found from its address).
    static void release(void* slot) noexcept;
    size_t slotSize() const { return slotSize_; }

    // The shared pool for components of size bytes that are made without their class's own
    // pool (a component made with new rather than through the registry).
    static ComponentPool& forSize(size_t size);

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    void lock() noexcept;
    void unlock() noexcept { busy_.clear(std::memory_order_release); }
    void releaseHere(void* slot) noexcept;

    const size_t slotSize_;
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;  // components may be made on any thread
    FreeSlot* free_ = nullptr;                  // slots given back, the last one first
    char* next_ = nullptr;                      // the untouched rest of the newest block
    char* end_ = nullptr;
    void* blocks_ = nullptr;  // the newest block (each holds the one before)
};

// The pool of one component class. It is never destroyed, so that a component that outlives
// static destruction can still go back to it.
template <class T> ComponentPool& poolOf() {
    static ComponentPool* const pool = new ComponentPool(sizeof(T));
    return *pool;
}

}  // namespace engine::detail
