// Tests of the page wizard: pages and buttons, Previous and Next across the pages, Finish, the veto
// of a derived window and Cancel.
#include "graphs/special/ZePageWizard.h"

#include "controls/ZeButton.h"
#include "controls/ZePageTimeline.h"
#include "controls/panels/ZePanel.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

struct VetoWizard : ZePageWizard
{
    using ZePageWizard::ZePageWizard;
    // No page has the index -1, so a wizard vetoes nothing until a test names a page here.
    int32_t vetoPage = -1;
    bool CanGoNext(int32_t page) override { return page != vetoPage; }
};

// Pages are added before Build, and the native window is created before the layout runs. The
// wizard only borrows its root and style from the scope, so each test declares the scope first and
// lets it outlive the wizard.
std::unique_ptr<VetoWizard> MakeWizard(StyledScope& scope, int32_t pages, bool withCancel)
{
    auto wizard = std::make_unique<VetoWizard>(&scope.root, ZeString("Wizard"));
    wizard->controlType = 2;
    wizard->style = scope.style.get();
    for (int32_t i = 0; i < pages; ++i)
        wizard->AddPage(ZeContentPtr(ZeString::FromUTF8("Step " + std::to_string(i)), 24));
    wizard->Build(withCancel);
    scope.system.CreateNativeWindow(wizard.get());
    wizard->LayoutWindow();
    return wizard;
}

TEST(ZePageWizard, PagesAreNamedAndTheButtonsFollowThePage)
{
    StyledScope scope;
    auto w = MakeWizard(scope, 5, false);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(w->GetPage(i)->id.ToUTF8(), "Page" + std::to_string(i));
    EXPECT_EQ(w->cancelButton, nullptr);
    EXPECT_NE(w->FindControl(ZeString("TimeLine")), nullptr);
    EXPECT_FALSE(w->previousButton->flags.enabled);
    EXPECT_EQ(w->nextButton->GetContentHandle()->GetText().ToUTF8(), "Next");
    EXPECT_TRUE(w->GetPage(0)->flags.visible);
    EXPECT_FALSE(w->GetPage(1)->flags.visible);

    w->OnPrevious(); // nothing on the first page
    EXPECT_EQ(w->GetCurrentPage(), 0);
    for (int32_t i = 1; i < 5; ++i)
    {
        w->nextButton->Click();
        // The queue is run after each click, so that an event posted by the click is handled
        // before the page is checked.
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(w->GetCurrentPage(), i);
        EXPECT_TRUE(w->previousButton->flags.enabled);
        EXPECT_TRUE(w->GetPage(i)->flags.visible);
        EXPECT_FALSE(w->GetPage(i - 1)->flags.visible);
    }
    EXPECT_EQ(w->nextButton->GetContentHandle()->GetText().ToUTF8(), "Finish");
    // The page timeline shows the captions and marks the current page.
    ASSERT_EQ(w->stepIndicator, w->FindControl(ZeString("TimeLine")));
    // An ASSERT, because the next line indexes the fifth caption.
    ASSERT_EQ(w->stepIndicator->pages->size(), 5u);
    EXPECT_EQ((*w->stepIndicator->pages)[4].GetText().ToUTF8(), "Step 4");
    EXPECT_EQ(w->stepIndicator->currentPage, 4);
    w->OnPrevious();
    EXPECT_EQ(w->GetCurrentPage(), 3);
    EXPECT_EQ(w->stepIndicator->currentPage, 3);
    // From page 3 the first call only returns to page 4, the last one; the second call finishes
    // and sets the result 1.
    w->OnNext();
    w->OnNext();
    EXPECT_EQ(w->modalResult, 1);
}

TEST(ZePageWizard, OnePageShowsFinishAtOnceAndAVetoKeepsThePage)
{
    StyledScope scope;
    auto one = MakeWizard(scope, 1, true);
    EXPECT_EQ(one->nextButton->GetContentHandle()->GetText().ToUTF8(), "Finish");
    EXPECT_FALSE(one->previousButton->flags.enabled);
    ASSERT_NE(one->cancelButton, nullptr);
    EXPECT_EQ(one->cancelButton->modalValue, 2);
    // Page 0 is also the last page here, so the veto must hold back Finish as well: the result
    // stays 0.
    one->vetoPage = 0;
    one->OnNext();
    EXPECT_EQ(one->modalResult, 0);

    auto three = MakeWizard(scope, 3, false);
    three->vetoPage = 1;
    three->OnNext();
    // The first call went from page 0 to 1. This one asks about page 1, is refused, and the page
    // stays.
    three->OnNext();
    EXPECT_EQ(three->GetCurrentPage(), 1);
}
} // namespace
