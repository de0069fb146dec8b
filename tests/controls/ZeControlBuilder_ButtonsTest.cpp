// Tests of ZeControlBuilder's standard button rows of dialogs.
#include "controls/ZeControlBuilder.h"

#include "controls/ZeButton.h"
#include "core/ZeException.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

std::string TextOf(ZeButton* button)
{
    const ZeContent* content = button->GetContentHandle()->Get();
    return content ? content->text.ToUTF8() : std::string();
}

struct StandardButtons : ::testing::Test
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Dialog");
};

TEST_F(StandardButtons, OkCancelRowTakesTheBottomFirst)
{
    auto* body = new ZeSideLayout(window.get(), 2);
    struct Case
    {
        const char* name;
        int32_t defaultIndex;
        bool okDefault;
        bool cancelDefault;
    } const cases[] = {{"Ok default", 0, true, false}, {"Cancel default", 1, false, true}, {"none", 5, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeButton* ok = nullptr;
        ZeButton* cancel =
            ZeControlBuilder::AddOkCancelButtons(window.get(), c.defaultIndex, &ok, ZeContentPtr(), ZeContentPtr());
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(TextOf(ok), "Ok");
        EXPECT_EQ(TextOf(cancel), "Cancel");
        EXPECT_EQ(ok->modalValue, 1);
        EXPECT_EQ(cancel->modalValue, 2);
        EXPECT_EQ(ok->isDefault, c.okDefault);
        EXPECT_EQ(cancel->isDefault, c.cancelDefault);
        EXPECT_EQ(ok->minimalClientSize.height, 24);
        // The new row is first in the list, both buttons in it, and the body layout stays after it.
        EXPECT_EQ(ok->ownerLayout, window->layouts[0]);
        EXPECT_EQ(cancel->ownerLayout, window->layouts[0]);
        EXPECT_EQ(window->layouts[window->layouts.Count() - 1], body);
    }
}

TEST_F(StandardButtons, GivenContentsReplaceTheStandardOnes)
{
    new ZeSideLayout(window.get(), 2);
    ZeButton* ok = nullptr;
    ZeButton* cancel =
        ZeControlBuilder::AddOkCancelButtons(window.get(), 0, &ok, ZeContentPtr(ZeString::Borrow("Apply"), 24),
                                             ZeContentPtr(ZeString::Borrow("Discard"), 24));
    EXPECT_EQ(TextOf(ok), "Apply");
    EXPECT_EQ(TextOf(cancel), "Discard");
    ZeButton* close = ZeControlBuilder::AddCloseButton(window.get(), ZeContentPtr());
    EXPECT_EQ(TextOf(close), "Close");
    EXPECT_TRUE(close->isDefault);
    EXPECT_EQ(close->modalValue, 1);
    EXPECT_EQ(close->ownerLayout, window->layouts[0]);
    ZeButton* single = ZeControlBuilder::AddOkButton(window.get(), ZeContentPtr(ZeString::Borrow("Done"), 24));
    EXPECT_EQ(TextOf(single), "Done");
    EXPECT_EQ(single->modalValue, 1);
}

TEST_F(StandardButtons, ModalButtonWithoutLayoutIsRefusedWithoutAStrayChild)
{
    const int32_t before = window->children.Count();
    EXPECT_THROW(ZeControlBuilder::AddModalButton(window.get(), ZeContentPtr(ZeString::Borrow("Go"), 24), 1, false),
                 ZeException);
    EXPECT_EQ(window->children.Count(), before);
}
} // namespace
