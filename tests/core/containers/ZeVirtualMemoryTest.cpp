// Tests of the virtual-memory buffers and the page rounding.
#include "core/containers/ZeVirtualMemory.h"

#include "core/ZeException.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(ZeVirtualMemoryTest, SizesRoundToWholePages)
{
    // Rounding one byte up yields the page size, so the tests need not fix a number for it.
    const int64_t page = RoundUpToPageSize(1);
    ASSERT_GE(page, 4096);
    EXPECT_EQ(RoundUpToPageSize(0), 0);
    EXPECT_EQ(RoundUpToPageSize(page), page);
    EXPECT_EQ(RoundUpToPageSize(page + 1), 2 * page);
}

TEST(ZeVirtualMemoryTest, NothingToReserveOrRelease)
{
    EXPECT_EQ(ZeVirtualMemory::Reserve(0), nullptr);
    EXPECT_EQ(ZeVirtualMemory::Reserve(-5), nullptr);
    // Releasing null must do nothing, since Reserve returns null for sizes of zero or less.
    ZeVirtualMemory::Release(nullptr);
}

TEST(ZeVirtualMemoryTest, DataSurvivesGrowingAndShrinkingInPlace)
{
    const int64_t page = RoundUpToPageSize(1);
    char* base = static_cast<char*>(ZeVirtualMemory::Reserve(64 * page));
    ASSERT_NE(base, nullptr);

    // Resize takes the old and the new size in bytes. The base address does not change, so
    // pointers into the buffer survive growth within the reserved 64 pages.
    ZeVirtualMemory::Resize(base, 0, 10);
    // Eight bytes are the seven letters and the terminating zero, which fits the 10 bytes
    // committed.
    std::memcpy(base, "samples", 8);
    ZeVirtualMemory::Resize(base, 10, page - 1); // still the same page
    ZeVirtualMemory::Resize(base, page - 1, 64 * page);
    EXPECT_EQ(base[63 * page], 0) << "new pages read as zeros";
    // A nonzero byte is left here so that the zero read after the shrink and regrowth proves the
    // page was really given back.
    base[63 * page] = 7;
    ZeVirtualMemory::Resize(base, 64 * page, page);
    EXPECT_STREQ(base, "samples");

    // Pages given back and committed again start from zero.
    ZeVirtualMemory::Resize(base, page, 64 * page);
    EXPECT_EQ(base[63 * page], 0);
    ZeVirtualMemory::Resize(base, 64 * page, 0);
    ZeVirtualMemory::Release(base);
}

TEST(ZeVirtualMemoryTest, ACommitOutsideAnyReservationFailsWithTheSystemsText)
{
    // The page at address 4096 is never mapped in a Linux process.
    void* bogus = reinterpret_cast<void*>(static_cast<uintptr_t>(RoundUpToPageSize(1)));
    try
    {
        ZeVirtualMemory::Resize(bogus, 0, 1);
        // Without this line a Resize that did not throw would pass unnoticed.
        FAIL() << "expected a ZeException";
    }
    catch (const ZeException& e)
    {
        const std::string message = e.GetMessage().ToUTF8();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The size check below then requires some system text after it.
        EXPECT_EQ(message.rfind("Error reallocating virtual memory: ", 0), 0u) << message;
        EXPECT_GT(message.size(), std::strlen("Error reallocating virtual memory: "));
        EXPECT_EQ(e.GetCode(), 0);
    }
}
