#include "gui/ZeMenuItem.h"

#include "drawing/ZeContent.h"

#include <gtest/gtest.h>

TEST(ZeMenuItem, RowTextWithAndWithoutIcon)
{
    ZeString row;
    ZeMenuItem::BuildRowText(row, ZeString("Save <all>"), -1, false);
    EXPECT_EQ(row, ZeString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                            "fillalpha=50 padding=3><center></center></td><td valign=center><left>Save "
                            "&lt;all&gt;</td></tr>"));
    ZeMenuItem::BuildRowText(row, ZeString("Up"), 2, true);
    EXPECT_EQ(row, ZeString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                            "fillalpha=50 padding=3><center><img icon=up align=center valign=center></center></td>"
                            "<td valign=center><left><b>Up</td></tr>"));
}

TEST(ZeMenuItem, NewItemsReportTheDefaultStateAndShareTheirContent)
{
    ZeMenuItem item(ZeString("Open"), 35, 42, false);
    EXPECT_EQ(item.GetStateBits(), 0x24);
    EXPECT_EQ(item.GetValue(), 42);
    ZeContentPtr a = item.GetContent();
    ZeContentPtr b = item.GetContent();
    EXPECT_EQ(a.Get(), b.Get());
    ASSERT_NE(a.Get(), nullptr);
    item.kind = 2;
    item.third = 1;
    EXPECT_EQ(item.GetStateBits(), 2 | 4 | 8 | 32);
}
