#pragma once
// The allocator of Value's nodes: containers, texts and member arrays of up to kMaxPooledBytes
// come from per-thread free lists by size class, larger ones from operator new. A decoded reply
// is a few dozen such blocks made and freed together, where the general heap's bookkeeping
// would cost as much as the decoding. Freed blocks stay with the pool for the next value; a
// thread's free blocks pass to the others when it ends. AddressSanitizer builds use operator new
// for every block, so the sanitizer sees each one.
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LUMBROOK_VALUE_FRESH_STORAGE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMBROOK_VALUE_FRESH_STORAGE 1
#endif
#endif

namespace game::codec {

namespace pool {
inline constexpr std::size_t kGrain = 16;
inline constexpr std::size_t kMaxPooledBytes = 512;

void* allocate(std::size_t bytes);
void deallocate(void* p, std::size_t bytes) noexcept;
} // namespace pool

template <class T>
class ValueAllocator {
public:
    using value_type = T;

    ValueAllocator() noexcept = default;
    template <class U>
    ValueAllocator(const ValueAllocator<U>&) noexcept // NOLINT(google-explicit-constructor)
    {
    }

    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= pool::kGrain, "blocks are aligned to the grain");
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(pool::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { pool::deallocate(p, n * sizeof(T)); }

    template <class U>
    friend bool operator==(const ValueAllocator&, const ValueAllocator<U>&) noexcept
    {
        return true;
    }
};

} // namespace game::codec
