// Storage for components: the components of one class lie side by side in memory, in the
// order they were made, so that a step over every component of a class (the frame steps, the
// physics over its bodies and colliders) reads memory in one stream instead of hopping about
// the heap. A component keeps its address for as long as it lives.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POOL_ASAN 1
#endif
#endif

namespace engine::detail {

class ComponentPool {
public:
    // Components no larger than this (and aligned to at most kMaxAlign) come from pools.
    static constexpr size_t kMaxSize = 1024;
    static constexpr size_t kMaxAlign = 16;
    // Slots are carved from blocks of this size, aligned to it: a slot finds its pool from its
    // own address.
    static constexpr size_t kBlockSize = 64 * 1024;
    // Under AddressSanitizer a freed slot is handed out again only once more than this many
    // slots of its pool are free, oldest first, so that a use of a component after it was freed
    // is still caught while the next components are made. Elsewhere the last one freed goes
    // first.
    static constexpr size_t kQuarantine = 1024;

    explicit ComponentPool(size_t slotSize);
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    // Room for one component (uninitialised); throws std::bad_alloc when memory runs out.
    void* allocate();
    // Gives back a slot that any pool handed out (its own pool is found from its address).
    static void release(void* slot) noexcept;
    size_t slotSize() const { return slotSize_; }
    // Slots handed out and not given back (read without the pool's lock).
    size_t slotsInUse() const { return carved_ - freeCount_; }
    // Slots carved from the blocks so far, in use or free: the pool's memory.
    size_t slotsMade() const { return carved_; }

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
    FreeSlot* free_ = nullptr;                  // slots given back (see kQuarantine for the order)
    size_t freeCount_ = 0;
    size_t carved_ = 0;  // slots ever carved from the blocks
#ifdef ENGINE_POOL_ASAN
    FreeSlot* freeTail_ = nullptr;  // the one given back last
#endif
    char* next_ = nullptr;  // the untouched rest of the newest block
    char* end_ = nullptr;
    void* blocks_ = nullptr;  // the newest block (each holds the one before)
};

// The pool of one component class. It is never destroyed, so that a component that outlives
// static destruction can still go back to it.
template <class T>
ComponentPool& poolOf() {
    static ComponentPool* const pool = new ComponentPool(sizeof(T));
    return *pool;
}

}  // namespace engine::detail
