#include "drawing/ZeStandardIconNames.h"

#include "core/text/ZeString.h"
#include "drawing/ZeSTMLDocument.h"

#include <gtest/gtest.h>

// Code names an icon by its constant, files by its name, and styles and the icon generator by its
// index: the three must keep meaning the same icon. A constant that moved (an icon inserted into
// the list, two rows swapped) would draw another icon on every button that names it.
TEST(ZeStandardIconNames, ConstantsKeepTheIndexAndTheNameOfTheirIcon)
{
    struct Case
    {
        const char* name;
        int32_t constant;
        int32_t index;
    } cases[] = {
        {"left", kZeIconLeft, 0},
        {"righttriangle", kZeIconRightTriangle, 8},
        {"delete", kZeIconDelete, 13},
        {"rotate-left", kZeIconRotateLeft, 18},
        {"help", kZeIconHelp, 30},
        {"collapseh", kZeIconCollapseHorizontal, 32},
        {"ok", kZeIconOk, 45},
        {"cancel", kZeIconCancel, 46},
        {"enable", kZeIconEnable, 47},
        {"clipboardcopy", kZeIconClipboardCopy, 63},
        {"checkboxon", kZeIconCheckBoxOn, 93},
        {"heartfull", kZeIconHeartFull, 109},
        {"randomize", kZeIconRandomize, 112},
        {"search", kZeIconSearch, 121},
        {"stepsequencer", kZeIconStepSequencer, kZeStandardIconCount - 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.constant, c.index);
        EXPECT_STREQ(ZeStandardIconNames[c.constant], c.name);
        EXPECT_EQ(ZeSTMLDocument::StdIconIndex(ZeString::FromLatin1(c.name)), c.constant);
    }
    EXPECT_EQ(kZeStandardIconCount, 138);
}
