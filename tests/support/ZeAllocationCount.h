// The allocation counter of the tests that prove a block allocates nothing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

/// While a thread has armed the counter, every plain operator new it makes is counted; the other
/// threads of the program allocate as usual. A test binary that counts replaces operator new once,
/// through ZE_TEST_COUNTING_OPERATOR_NEW() in one of its files.
struct ZeAllocationCount
{
    static inline thread_local bool t_armed = false;
    static inline thread_local int32_t t_count = 0;

    ZeAllocationCount() noexcept { t_count = 0, t_armed = true; }
    ~ZeAllocationCount() { t_armed = false; }
    ZeAllocationCount(const ZeAllocationCount&) = delete;
    ZeAllocationCount& operator=(const ZeAllocationCount&) = delete;
    int32_t Count() const noexcept { return t_count; }
};

/// The replacement of the plain operator new and delete that feeds ZeAllocationCount.
#define ZE_TEST_COUNTING_OPERATOR_NEW()                                                                                \
    void* operator new(std::size_t size)                                                                               \
    {                                                                                                                  \
        if (ZeAllocationCount::t_armed)                                                                                \
            ++ZeAllocationCount::t_count;                                                                              \
        if (void* p = std::malloc(size == 0 ? 1 : size))                                                               \
            return p;                                                                                                  \
        throw std::bad_alloc();                                                                                        \
    }                                                                                                                  \
    /* The no-throw form too (the standard library's temporary buffers take it), so that every */                      \
    /* block the replaced deletes free comes from malloc. */                                                           \
    void* operator new(std::size_t size, const std::nothrow_t&) noexcept                                               \
    {                                                                                                                  \
        if (ZeAllocationCount::t_armed)                                                                                \
            ++ZeAllocationCount::t_count;                                                                              \
        return std::malloc(size == 0 ? 1 : size);                                                                      \
    }                                                                                                                  \
    void operator delete(void* p, const std::nothrow_t&) noexcept                                                      \
    {                                                                                                                  \
        std::free(p);                                                                                                  \
    }                                                                                                                  \
    void operator delete(void* p) noexcept                                                                             \
    {                                                                                                                  \
        std::free(p);                                                                                                  \
    }                                                                                                                  \
    void operator delete(void* p, std::size_t) noexcept                                                                \
    {                                                                                                                  \
        std::free(p);                                                                                                  \
    }
