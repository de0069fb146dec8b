// ZePageWizard: a modal window that leads through a fixed sequence of pages.
#pragma once

#include "core/ZeArray.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeButton;
class ZeOverlayLayout;
class ZePanel;
class ZeSideLayout;

/// The base of a wizard window: pages "Page0", "Page1", ... in the panel "Pages", one shown at a time,
/// "Previous" (off on the first page), "Next" ("Finish" on the last page, which ends the window with
/// result 1), an optional "Cancel" (result 2) and a step indicator "TimeLine" that shows the page
/// captions and the current step. A derived window adds the captions, calls Build, fills the page
/// panels and may veto a page change through CanGoNext and CanGoPrevious. GUI thread.
class ZePageWizard : public ZeControl
{
public:
    /// Makes the step indicator over the captions in the parent (the page timeline when installed).
    using StepIndicatorFactory = ZeControl* (*)(ZeControl* parent, const ZeArray<ZeContentPtr>& captions);
    /// Shows the current step on an indicator the factory made.
    using StepSetter = void (*)(ZeControl* indicator, int32_t step);

    ZePageWizard(ZeControl* parent, const ZeString& id);
    ~ZePageWizard() override;

    /// Appends a page caption (the wizard's own copy, alignment 0). All pages come before Build.
    void AddPage(const ZeContentPtr& caption);
    /// Creates the pages, buttons and step indicator.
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

    /// Shows the current page and sets the buttons and the indicator from it.
    void Actualise() override;
    void UpdateClipRect() override;

    void OnNext();
    void OnPrevious();

    int32_t GetCurrentPage() const noexcept { return m_current; }
    int32_t GetPageCount() const noexcept { return m_pages.Count(); }
    ZePanel* GetPage(int32_t index) const noexcept { return m_pages[index]; }

    /// Installs the step indicator (null: a caption that names the current page); answers the old ones.
    static void SetStepIndicator(StepIndicatorFactory factory, StepSetter setter) noexcept;

    ZeButton* nextButton = nullptr;
    ZeButton* previousButton = nullptr;
    ZeButton* cancelButton = nullptr;
    ZeControl* stepIndicator = nullptr;

private:
    ZeArray<ZeContentPtr> m_captions;
    ZePanel* m_pagesPanel = nullptr;
    ZeOverlayLayout* m_pageLayout = nullptr;
    ZeArray<ZePanel*> m_pages;
    ZeSideLayout* m_buttonRow = nullptr;
    int32_t m_current = 0;
};
