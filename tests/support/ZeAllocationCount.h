// The allocation counter of the tests that prove a block allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>

/// While a thread has armed the counter, every plain operator new it makes is counted (and, in
/// builds without a sanitizer on glibc, every malloc, calloc, realloc, aligned_alloc and memalign,
/// so that the C libraries called on the way are caught too); the other threads of the program
/// allocate as usual. A test binary that counts replaces operator new once, through
/// ZE_TEST_COUNTING_OPERATOR_NEW() in one of its files.
struct ZeAllocationCount
{
    static inline thread_local bool t_armed = false;
    static inline thread_local int32_t t_count = 0;

    ZeAllocationCount() noexcept { t_count = 0, t_armed = true; }
    ~ZeAllocationCount() { t_armed = false; }
    ZeAllocationCount(const ZeAllocationCount&) = delete;
    ZeAllocationCount& operator=(const ZeAllocationCount&) = delete;
    int32_t Count() const noexcept { return t_count; }
    /// Counts one allocation of the calling thread when it is armed (for allocators of a test's own).
    static void Note() noexcept
    {
        if (t_armed)
            ++t_count;
    }
};

/// What two passes of the same blocks allocate: the first pass (where a state may still grow to
/// the longest block) and the one after it.
struct ZeBlockPassCounts
{
    int32_t first = 0;
    int32_t later = 0;
};

/// Runs the blocks twice, each pass under its own count.
template <class Blocks> ZeBlockPassCounts ZeCountBlockPasses(Blocks&& blocks)
{
    ZeBlockPassCounts counts;
    for (int32_t* total : {&counts.first, &counts.later})
    {
        const ZeAllocationCount count;
        blocks();
        *total = count.Count();
    }
    return counts;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZE_DETAIL_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZE_DETAIL_SANITIZED_ALLOCATOR 1
#endif
#endif

#if defined(__GLIBC__) && !defined(ZE_DETAIL_SANITIZED_ALLOCATOR)
/// Whether the malloc family is counted as well.
#define ZE_COUNTS_MALLOC 1
// glibc's own entries of its allocator: the counting forms below forward to them, so every block
// still comes from the one heap and free needs no replacement.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* p, std::size_t size);
extern "C" void* __libc_memalign(std::size_t alignment, std::size_t size);
#define ZE_DETAIL_COUNTING_MALLOC()                                                                                    \
    extern "C" void* malloc(std::size_t size) noexcept                                                                 \
    {                                                                                                                  \
        ZeAllocationCount::Note();                                                                                     \
        return __libc_malloc(size);                                                                                    \
    }                                                                                                                  \
    extern "C" void* calloc(std::size_t count, std::size_t size) noexcept                                              \
    {                                                                                                                  \
        ZeAllocationCount::Note();                                                                                     \
        return __libc_calloc(count, size);                                                                             \
    }                                                                                                                  \
    extern "C" void* realloc(void* p, std::size_t size) noexcept                                                       \
    {                                                                                                                  \
        ZeAllocationCount::Note();                                                                                     \
        return __libc_realloc(p, size);                                                                                \
    }                                                                                                                  \
    extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept                                   \
    {                                                                                                                  \
        ZeAllocationCount::Note();                                                                                     \
        return __libc_memalign(alignment, size);                                                                       \
    }                                                                                                                  \
    extern "C" void* memalign(std::size_t alignment, std::size_t size) noexcept                                        \
    {                                                                                                                  \
        ZeAllocationCount::Note();                                                                                     \
        return __libc_memalign(alignment, size);                                                                       \
    }
#define ZE_DETAIL_RAW_MALLOC(size) __libc_malloc(size)
#else
#define ZE_DETAIL_COUNTING_MALLOC()
#define ZE_DETAIL_RAW_MALLOC(size) std::malloc(size)
#endif

/// The replacement of the plain operator new and delete that feeds ZeAllocationCount (each
/// allocation counted once, also where the malloc family is counted).
#define ZE_TEST_COUNTING_OPERATOR_NEW()                                                                                \
    ZE_DETAIL_COUNTING_MALLOC()                                                                                        \
    void* operator new(std::size_t size)                                                                               \
    {                                                                                                                  \
        ZeAllocationCount::Note();                                                                                     \
        if (void* p = ZE_DETAIL_RAW_MALLOC(size == 0 ? 1 : size))                                                      \
            return p;                                                                                                  \
        throw std::bad_alloc();                                                                                        \
    }                                                                                                                  \
    /* The no-throw form too (the standard library's temporary buffers take it), so that every */                      \
    /* block the replaced deletes free comes from malloc. The deletes are not inlined: inlined, */                     \
    /* GCC meets free() on what operator new returned and reports a mismatched pair. */                                \
    void* operator new(std::size_t size, const std::nothrow_t&) noexcept                                               \
    {                                                                                                                  \
        if (ZeAllocationCount::t_armed)                                                                                \
            ++ZeAllocationCount::t_count;                                                                              \
        return std::malloc(size == 0 ? 1 : size);                                                                      \
    }                                                                                                                  \
    [[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept                                    \
    {                                                                                                                  \
        std::free(p);                                                                                                  \
    }                                                                                                                  \
    [[gnu::noinline]] void operator delete(void* p) noexcept                                                           \
    {                                                                                                                  \
        std::free(p);                                                                                                  \
    }                                                                                                                  \
    [[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept                                              \
    {                                                                                                                  \
        std::free(p);                                                                                                  \
    }
