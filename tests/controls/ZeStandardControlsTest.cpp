// Tests of what the standard controls library installs for the control tree: the style's caption
// test behind window moves and the style's resize factor behind stored window sizes.
#include "ZeControlsTestSupport.h"
#include "gui/ZeWindows.h"
#include "platform/ZeWindowMessages.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

TEST(ZeStandardControls, InstallTheStyleCaptionTestAndResizeFactor)
{
    StyledScope scope;
    ASSERT_NE(ZeWindows::s_styleCaptionHit, nullptr);
    ASSERT_NE(ZeWindows::s_styleResizeFactor, nullptr);
    EXPECT_DOUBLE_EQ(ZeWindows::s_styleResizeFactor(scope.style.get()), scope.style->GetResizeFactor());
    // Not a style: the neutral answers.
    ZeControl loose{&scope.root, ZeString("L")};
    EXPECT_DOUBLE_EQ(ZeWindows::s_styleResizeFactor(nullptr), 1.0);
    EXPECT_FALSE(ZeWindows::s_styleCaptionHit(nullptr, &loose, ZePoint{1, 1}));
}

TEST(ZeStandardControls, ABackgroundPressMovesTheWindowOnlyInTheStylesCaption)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    window->SetCaption(ZeString("Caption"), 2);
    window->minimalClientSize = {200, 120};
    window->flags.resizableWidth = false;
    window->flags.resizableHeight = false;
    scope.system.CreateNativeWindow(window.get());
    window->ShowWindow();
    scope.system.ProcessMessages();
    const int32_t captionHeight = scope.style->GetCaptionHeight(window->controlType, 2, false);
    ASSERT_GT(captionHeight, 4);
    ASSERT_LT(captionHeight + 10, window->GetShownSize().height);

    struct Case
    {
        const char* name;
        int32_t y;
        bool moves;
    };
    const Case cases[] = {
        {"in the caption", captionHeight / 2, true},
        {"below the caption", captionHeight + 10, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZePoint at{window->GetShownSize().width / 2, c.y};
        EXPECT_EQ(ZeWindows::s_styleCaptionHit(scope.style.get(), window.get(), at), c.moves);
        scope.system.PostMouse(window.get(), WM_LBUTTONDOWN, at, kModifierLeftButton);
        scope.system.ProcessMessages();
        EXPECT_EQ(window->flags.moving, c.moves);
        scope.system.PostMouse(window.get(), WM_LBUTTONUP, at);
        scope.system.ProcessMessages();
        EXPECT_FALSE(window->flags.moving);
    }
}
} // namespace
