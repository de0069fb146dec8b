// ZePageWizard: a modal window that leads through a fixed sequence of pages.
#pragma once

#include "core/containers/ZeArray.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <vector>

class ZeButton;
class ZeOverlayLayout;
class ZePageTimeline;
class ZePanel;
class ZeSideLayout;

/// The base of a wizard window: pages "Page0", "Page1", ... in the panel "Pages", one shown at a time,
/// "Previous" (off on the first page), "Next" ("Finish" on the last page, which ends the window with
/// result 1), an optional "Cancel" (result 2) and the page timeline "TimeLine" that shows the page
/// captions and the current step. A derived window adds the captions, calls Build, fills the page
/// panels and may veto a page change through CanGoNext and CanGoPrevious. GUI thread.
class ZePageWizard : public ZeControl
{
public:
    ZePageWizard(ZeControl* parent, const ZeString& id);
    ~ZePageWizard() override;

    /// Appends a page caption (the wizard's own copy, alignment 0). All pages come before Build.
    void AddPage(const ZeContentPtr& caption);
    /// Creates the pages, buttons and page timeline.
    void Build(bool withCancel);

    /// The derived window's veto; false keeps the page.
    virtual bool CanGoNext(int32_t page)
    {
        (void)page;
        return true;
    }
    virtual bool CanGoPrevious(int32_t page)
    {
        (void)page;
        return true;
    }

    /// Shows the current page and sets the buttons and the timeline from it.
    void Actualise() override;
    void UpdateClipRect() override;

    void OnNext();
    void OnPrevious();

    int32_t GetCurrentPage() const noexcept { return m_current; }
    int32_t GetPageCount() const noexcept { return m_pages.Count(); }
    ZePanel* GetPage(int32_t index) const noexcept { return m_pages[index]; }

    ZeButton* nextButton = nullptr;
    ZeButton* previousButton = nullptr;
    ZeButton* cancelButton = nullptr;
    ZePageTimeline* stepIndicator = nullptr;

private:
    /// The page captions the timeline shows (it points at this array).
    std::vector<ZeContentPtr> m_captions;
    ZePanel* m_pagesPanel = nullptr;
    ZeOverlayLayout* m_pageLayout = nullptr;
    ZeArray<ZePanel*> m_pages;
    ZeSideLayout* m_buttonRow = nullptr;
    int32_t m_current = 0;
};
