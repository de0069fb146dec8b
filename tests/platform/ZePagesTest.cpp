// Tests of the virtual-memory pages layer: hints that change how pages come, never what they hold.
#include "platform/ZePages.h"

#include <cstdint>
#include <gtest/gtest.h>

TEST(ZePagesTest, HintsKeepTheMemorysContents)
{
    // Populating and asking for large pages only change how the pages come, never what they hold:
    // pages written before keep their bytes, pages never written read as zeros.
    const size_t page = ZePages::PageSize();
    const size_t size = 1024 * page;
    void* base = ZePages::Reserve(size);
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(ZePages::Commit(base, size));
    auto* bytes = static_cast<uint8_t*>(base);
    for (size_t i = 0; i < size / 2; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    ZePages::AdviseLargePages(base, size);
    ZePages::Populate(base, size);
    size_t wrong = 0;
    for (size_t i = 0; i < size; ++i)
        wrong += bytes[i] != (i < size / 2 ? static_cast<uint8_t>(i * 7 + 1) : 0);
    EXPECT_EQ(wrong, 0u);
    // A populated page written afterwards holds what was written.
    bytes[size - 1] = 9;
    EXPECT_EQ(bytes[size - 1], 9);
    ZePages::Release(base);
}
