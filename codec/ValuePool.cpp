#include "codec/ValueAllocator.h"

#include <cstddef>
#include <mutex>
#include <new>

namespace game::codec::pool {

#ifndef LUMBROOK_VALUE_FRESH_STORAGE
namespace {

constexpr std::size_t kClasses = kMaxPooledBytes / kGrain;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct Block {
    Block* next;
};

// Each thread's free blocks by size class, and the rest of the slab it cuts new blocks from.
// Trivial, so reaching it costs no initialisation check.
struct Cache {
    Block* free[kClasses];
    std::byte* pos;
    std::byte* end;
};
thread_local Cache t_cache;

// Blocks of threads that ended, taken up whole by the next thread short of a class. Never
// destroyed: threads may end after static destruction.
struct Returned {
    std::mutex lock;
    Block* free[kClasses] = {};
};
Returned& returned()
{
    static auto* r = new Returned;
    return *r;
}

// Made on a thread's first cut from a slab; hands the thread's free blocks on when it ends.
struct HandBack {
    ~HandBack()
    {
        Returned& r = returned();
        const std::lock_guard hold(r.lock);
        for (std::size_t c = 0; c < kClasses; ++c) {
            Block* list = t_cache.free[c];
            if (!list)
                continue;
            Block* last = list;
            while (last->next)
                last = last->next;
            last->next = r.free[c];
            r.free[c] = list;
            t_cache.free[c] = nullptr;
        }
    }
};
thread_local HandBack t_handBack;

// Cuts a block of class c: from blocks of ended threads when there are, else from the slab.
void* refill(std::size_t c)
{
    static_cast<void>(&t_handBack);
    Cache& cache = t_cache;
    {
        Returned& r = returned();
        const std::lock_guard hold(r.lock);
        if (Block* list = r.free[c]) {
            r.free[c] = nullptr;
            cache.free[c] = list->next;
            return list;
        }
    }
    const std::size_t size = (c + 1) * kGrain;
    if (static_cast<std::size_t>(cache.end - cache.pos) < size) {
        // What is left of the old slab (under one block) stays unused.
        cache.pos = static_cast<std::byte*>(::operator new(kSlabBytes));
        cache.end = cache.pos + kSlabBytes;
    }
    void* p = cache.pos;
    cache.pos += size;
    return p;
}

} // namespace

void* allocate(std::size_t bytes)
{
    if (bytes - 1 < kMaxPooledBytes) {
        const std::size_t c = (bytes - 1) / kGrain;
        Cache& cache = t_cache;
        if (Block* b = cache.free[c]) {
            cache.free[c] = b->next;
            return b;
        }
        return refill(c);
    }
    return ::operator new(bytes);
}

void deallocate(void* p, std::size_t bytes) noexcept
{
    if (bytes - 1 < kMaxPooledBytes) {
        const std::size_t c = (bytes - 1) / kGrain;
        Cache& cache = t_cache;
        auto* b = static_cast<Block*>(p);
        b->next = cache.free[c];
        cache.free[c] = b;
        return;
    }
    ::operator delete(p, bytes);
}

#else

void* allocate(std::size_t bytes) { return ::operator new(bytes); }
void deallocate(void* p, std::size_t bytes) noexcept { ::operator delete(p, bytes); }

#endif

} // namespace game::codec::pool
