// Tests of the scope holders: values restored and actions run when a scope is left.
#include "core/containers/ZeScopeHolders.h"

#include "core/text/ZeString.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(ZeScopeHoldersTest, ValueRestorerWritesTheSavedValueBackAlsoWhenUnwound)
{
    ZeString text = "old";
    try
    {
        ZeValueRestorer<ZeString> restore(text, "new");
        EXPECT_EQ(text.ToUTF8(), "new");
        // Throwing leaves the block by unwinding, so the restorer's destructor has written "old"
        // back before the handler is entered.
        throw std::runtime_error("leave");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(text.ToUTF8(), "old");

    int depth = 1;
    {
        ZeValueRestorer<int> keep(depth, 2);
        // A dismissed restorer leaves the variable alone, so depth keeps the 2 set on construction
        // instead of returning to 1.
        keep.Dismiss();
    }
    EXPECT_EQ(depth, 2);
}

TEST(ZeScopeHoldersTest, ScopeExitRunsOnceUnlessDismissed)
{
    int calls = 0;
    try
    {
        ZeScopeExit notify([&calls]() noexcept { ++calls; });
        throw std::runtime_error("leave");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(calls, 1);
    {
        ZeScopeExit notify([&calls]() noexcept { ++calls; });
        // The count stays at the 1 left by the unwound block above.
        notify.Dismiss();
    }
    EXPECT_EQ(calls, 1);
}
