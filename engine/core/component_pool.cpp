#include "engine/core/component_pool.h"

#include <cstdlib>
#include <new>

#ifdef ENGINE_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A slot that is not handed out is poisoned, so that a use of a component after it was freed
// is still reported.
#define ENGINE_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ENGINE_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ENGINE_POOL_POISON(p, n) ((void)(p), (void)(n))
#define ENGINE_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::detail {

namespace {
// The start of every block: which pool its slots belong to. The slots begin on the next
// cache line.
struct BlockHeader {
    ComponentPool* pool;
    BlockHeader* older;  // the pool's blocks are chained, newest first
};
constexpr size_t kHeaderSize = 64;
static_assert(sizeof(BlockHeader) <= kHeaderSize);
static_assert((ComponentPool::kBlockSize & (ComponentPool::kBlockSize - 1)) == 0);

BlockHeader* headerOf(void* slot) {
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(slot) &
                                          ~uintptr_t(ComponentPool::kBlockSize - 1));
}
}  // namespace

ComponentPool::ComponentPool(size_t slotSize) : slotSize_(slotSize < sizeof(FreeSlot) ? sizeof(FreeSlot) : slotSize) {}

void ComponentPool::lock() noexcept {
    while (busy_.test_and_set(std::memory_order_acquire)) {
    }
}

void* ComponentPool::allocate() {
    lock();
#ifdef ENGINE_POOL_ASAN
    const bool reuse = freeCount_ > kQuarantine;
#else
    const bool reuse = free_ != nullptr;
#endif
    if (reuse) {
        FreeSlot* s = free_;
        ENGINE_POOL_UNPOISON(s, slotSize_);
        free_ = s->next;
#ifdef ENGINE_POOL_ASAN
        if (!free_) freeTail_ = nullptr;
#endif
        --freeCount_;
        unlock();
        return s;
    }
    if (size_t(end_ - next_) < slotSize_) {
        void* block = std::aligned_alloc(kBlockSize, kBlockSize);
        if (!block) {
            unlock();
            throw std::bad_alloc();
        }
        auto* header = static_cast<BlockHeader*>(block);
        header->pool = this;
        header->older = static_cast<BlockHeader*>(blocks_);
        blocks_ = header;
        next_ = static_cast<char*>(block) + kHeaderSize;
        end_ = static_cast<char*>(block) + kBlockSize;
        ENGINE_POOL_POISON(next_, size_t(end_ - next_));
    }
    void* slot = next_;
    next_ += slotSize_;
    ++carved_;
    ENGINE_POOL_UNPOISON(slot, slotSize_);
    unlock();
    return slot;
}

void ComponentPool::releaseHere(void* slot) noexcept {
    lock();
    FreeSlot* s = static_cast<FreeSlot*>(slot);
#ifdef ENGINE_POOL_ASAN
    s->next = nullptr;
    if (freeTail_) {
        ENGINE_POOL_UNPOISON(freeTail_, sizeof(FreeSlot));
        freeTail_->next = s;
        ENGINE_POOL_POISON(freeTail_, sizeof(FreeSlot));
    } else {
        free_ = s;
    }
    freeTail_ = s;
#else
    s->next = free_;
    free_ = s;
#endif
    ++freeCount_;
    ENGINE_POOL_POISON(slot, slotSize_);
    unlock();
}

void ComponentPool::release(void* slot) noexcept {
    if (slot) headerOf(slot)->pool->releaseHere(slot);
}

ComponentPool& ComponentPool::forSize(size_t size) {
    // One pool per 16 bytes of size, made when first needed; like the class pools they are
    // never destroyed.
    constexpr size_t kClasses = kMaxSize / kMaxAlign;
    static std::atomic<ComponentPool*> pools[kClasses] = {};
    const size_t cls = size == 0 ? 0 : (size - 1) / kMaxAlign;
    ComponentPool* p = pools[cls].load(std::memory_order_acquire);
    if (p) return *p;
    auto* made = new ComponentPool((cls + 1) * kMaxAlign);
    if (pools[cls].compare_exchange_strong(p, made, std::memory_order_acq_rel)) return *made;
    delete made;
    return *p;
}

}  // namespace engine::detail
