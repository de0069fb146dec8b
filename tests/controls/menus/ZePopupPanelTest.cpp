// Tests of the pop-up panel: caption, rows with their labels, buttons that finish the panel with
// their value, spacers and controls, and what is refused before the first row.
#include "controls/menus/ZePopupPanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "core/ZeEvent.h"
#include "gui/ZePaintDispatch.h"
#include "gui/windowing/ZeWindows.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using controlstest::StyledScope;

TEST(ZePopupPanel, RowsOfLabelledButtonsFinishThePanelWithTheirValue)
{
    StyledScope scope;
    controlstest::ShownOwner shown(scope);
    ZeWindows& windows = shown.windows;
    ZeControl* owner = shown.owner.get();

    struct Case
    {
        const char* name;
        const char* caption;
        int32_t captionType;
    };
    for (const Case& c : {Case{"with a caption", "Pick a size", 2}, Case{"without", "", 0}})
    {
        SCOPED_TRACE(c.name);
        ZePopupPanel panel(owner, ZeString::FromUTF8(c.caption));
        EXPECT_EQ(panel.captionType, c.captionType);
        EXPECT_EQ(panel.controlType, 23);
        // The "Close" button row.
        int32_t buttons = 0;
        for (ZeControl* child : panel.children)
            buttons += dynamic_cast<ZeButton*>(child) != nullptr ? 1 : 0;
        EXPECT_EQ(buttons, 1);
    }

    auto panel = std::make_unique<ZePopupPanel>(owner, ZeString("Size"));
    // Nothing goes into a row before the first one exists.
    EXPECT_EQ(panel->AddButton(ZeContentPtr(ZeString("Lost"), 24), 1), nullptr);
    EXPECT_EQ(panel->AddControl(ZeString("lost")), nullptr);
    EXPECT_EQ(panel->AddSpacer(), nullptr);

    ZeControl* row = panel->AddRow(ZeContentPtr(ZeString("Width"), 24));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, ZeString("Width"));
    EXPECT_FALSE(row->flags.tabStop);
    EXPECT_EQ(row->controlType, 0);
    EXPECT_EQ(row->layoutRatio.x, 0);
    auto* label = dynamic_cast<ZeStatic*>(row->FindControl(ZeString("Label")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->fontIndex, 4);
    EXPECT_EQ(label->controlType, 1);
    EXPECT_EQ(label->layoutRatio, (ZePoint{100, 0}));

    ZeContentPtr smallText(ZeString("Small"), 24);
    ZeButton* small = panel->AddButton(smallText, 5);
    ZeButton* large = panel->AddButton(ZeContentPtr(ZeString("Large"), 24), 9);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->id, ZeString("Small"));
    EXPECT_EQ(small->parent, row);
    EXPECT_EQ(small->controlType, 1);
    EXPECT_EQ(small->layoutRatio.y, 0);
    // The margins go on the button's copy of the content, not on the caller's.
    EXPECT_EQ(smallText.Get()->borderX, 0);
    // The button measures and paints with those margins in place of the style's content border.
    {
        ZeScopedControlDrawer measuring(small);
        const ZeContentPtr shownSmall = *small->GetContentHandle();
        EXPECT_EQ(shownSmall.Get()->GetBorderX(measuring.Get()), 8);
        EXPECT_EQ(shownSmall.Get()->GetBorderY(measuring.Get()), 2);
    }
    ZeControl* gap = panel->AddSpacer();
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->minimalClientSize.width, 8);
    ZeControl* slot = panel->AddControl(ZeString("extra"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->parent, row);
    EXPECT_TRUE(slot->flags.useParentHelp);
    ZeControl* second = panel->AddRow(ZeContentPtr(ZeString("Height"), 24));
    EXPECT_EQ(panel->currentRow, second);

    std::vector<int64_t> chosen;
    auto* record = &chosen;
    panel->ItemChosenEvent.AddHandler(owner, [record](ZeControlEventArgs& a) { record->push_back(a.code); });
    panel->ShowAtCursor();
    large->Click();
    windows.OnTimer(); // the click runs and finishes the panel
    EXPECT_EQ(panel->modalResult, 9);
    EXPECT_FALSE(panel->flags.visible);
    windows.OnTimer(); // the result event runs
    EXPECT_EQ(chosen, std::vector<int64_t>{9});
    (void)small;
    panel.reset();
}

} // namespace
