// Tests of the scratch-buffer pool.
#include "core/containers/ZeBufferPool.h"

#include <cstdint>
#include <gtest/gtest.h>

TEST(ZeBufferPoolTest, RequestsMapToTheirSizeClass)
{
    struct Case
    {
        const char* name;
        int32_t request;
        int32_t sizeClass;
        int32_t capacity;
    };
    const Case cases[] = {
        {"1 byte", 1, 0, 256},
        {"2 bytes", 2, 0, 256},
        {"3 bytes", 3, 0, 256},
        {"256 bytes", 256, 0, 256},
        {"257 bytes", 257, 1, 1024},
        {"1024 bytes", 1024, 1, 1024},
        {"1025 bytes", 1025, 2, 4096},
        {"4096 bytes", 4096, 2, 4096},
        {"4097 bytes", 4097, 3, 16384},
        {"16385 bytes", 16385, 4, 65536},
        {"65536 bytes", 65536, 4, 65536},
        {"65537 bytes", 65537, -1, 65537},
    };
    ZeBufferPool pool;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeBufferPool::SizeClassFor(c.request), c.sizeClass);
        ZePooledBuffer* buffer = pool.Allocate(c.request);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetSizeClass(), c.sizeClass);
        EXPECT_EQ(buffer->GetCapacity(), c.capacity);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->GetData()) % 32, 0u);
        pool.Release(buffer);
        pool.FreeAll();
    }
}

TEST(ZeBufferPoolTest, ClassBuffersAreReusedMostRecentFirst)
{
    ZeBufferPool pool;
    ZePooledBuffer* first = pool.Allocate(3000);
    ZePooledBuffer* second = pool.Allocate(4000);
    EXPECT_NE(first, second);
    pool.Release(first);
    pool.Release(second);
    EXPECT_EQ(pool.GetListedCount(2), 2);

    EXPECT_EQ(pool.Allocate(2000), second);
    EXPECT_EQ(pool.Allocate(1025), first);
    EXPECT_EQ(pool.GetListedCount(2), 0);
    pool.Release(first);
    pool.Release(second);
    pool.Release(nullptr);
    EXPECT_EQ(pool.GetListedCount(2), 2);

    pool.FreeAll();
    for (int32_t sizeClass = -1; sizeClass < ZeBufferPool::kClassCount; ++sizeClass)
        EXPECT_EQ(pool.GetListedCount(sizeClass), 0);
}

TEST(ZeBufferPoolTest, LargeListTakesTheFirstFitElseGrowsItsLargestBuffer)
{
    ZeBufferPool pool;
    ZePooledBuffer* small = pool.Allocate(100000);
    ZePooledBuffer* big = pool.Allocate(200000);
    // Released in reverse so that the list reads 100000, 200000 from its head.
    pool.Release(big);
    pool.Release(small);
    ASSERT_EQ(pool.GetListed(-1, 0), small);
    ASSERT_EQ(pool.GetListed(-1, 1), big);

    EXPECT_EQ(pool.Allocate(150000), big);
    EXPECT_EQ(big->GetCapacity(), 200000);
    EXPECT_EQ(pool.GetListed(-1, 0), small);
    pool.Release(big);

    ZePooledBuffer* grown = pool.Allocate(300000);
    EXPECT_EQ(grown, big);
    EXPECT_EQ(grown->GetCapacity(), 300000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown->GetData()) % 32, 0u);
    EXPECT_EQ(pool.GetListedCount(-1), 1);
    EXPECT_EQ(pool.GetListed(-1, 0), small);
    pool.Release(grown);
}

TEST(ZeBufferPoolTest, LargeRequestWithAnEmptyListGetsExactlyItsSize)
{
    ZeBufferPool pool;
    ZePooledBuffer* buffer = pool.Allocate(65537);
    EXPECT_EQ(buffer->GetCapacity(), 65537);
    pool.Release(buffer);
    // A smaller large request takes the listed buffer as it is.
    EXPECT_EQ(pool.Allocate(65538 - 1), buffer);
    pool.Release(buffer);
}

TEST(ZeBufferPoolTest, SetCapacityKeepsTheContentsUpToTheSmallerSize)
{
    ZeBufferPool pool;
    ZePooledBuffer* buffer = pool.Allocate(100000);
    auto* bytes = static_cast<uint8_t*>(buffer->GetData());
    for (int32_t i = 0; i < 100000; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);

    struct Step
    {
        const char* name;
        int32_t capacity;
        int32_t kept; ///< leading bytes that must still hold the pattern
    };
    const Step steps[] = {
        {"grow", 150000, 100000}, {"shrink", 1000, 1000},        {"odd size", 33, 33},
        {"free", 0, 0},           {"grow from nothing", 500, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        buffer->SetCapacity(step.capacity);
        EXPECT_EQ(buffer->GetCapacity(), step.capacity);
        if (step.capacity == 0)
        {
            EXPECT_EQ(buffer->GetData(), nullptr);
            continue;
        }
        ASSERT_NE(buffer->GetData(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->GetData()) % 32, 0u);
        bytes = static_cast<uint8_t*>(buffer->GetData());
        for (int32_t i = 0; i < step.kept; ++i)
            ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 7)) << "byte " << i;
    }
    pool.Release(buffer);
}

TEST(ZeBufferPoolTest, ResizedClassBufferReturnsToTheLargeList)
{
    ZeBufferPool pool;
    // A class buffer shrunk below its class size must not be handed out again as a class buffer.
    ZePooledBuffer* shrunk = pool.Allocate(4096);
    shrunk->SetCapacity(16);
    EXPECT_EQ(shrunk->GetSizeClass(), ZeBufferPool::kLargeClass);
    pool.Release(shrunk);
    EXPECT_EQ(pool.GetListedCount(2), 0);
    EXPECT_EQ(pool.GetListed(-1, 0), shrunk);
    ZePooledBuffer* fresh = pool.Allocate(4096);
    EXPECT_NE(fresh, shrunk);
    EXPECT_EQ(fresh->GetCapacity(), 4096);

    // Reallocated to its own class size, a buffer stays in its class.
    fresh->SetCapacity(4096);
    EXPECT_EQ(fresh->GetSizeClass(), 2);
    pool.Release(fresh);
    EXPECT_EQ(pool.Allocate(4000), fresh);
    pool.Release(fresh);
}
