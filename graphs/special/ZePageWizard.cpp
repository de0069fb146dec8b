// ZePageWizard: building the pages and buttons, moving between pages and the step indicator.
#include "graphs/special/ZePageWizard.h"

#include "controls/ZeButton.h"
#include "controls/ZePageTimeline.h"
#include "controls/panels/ZePanel.h"
#include "gui/layouts/ZeLayout.h"

namespace
{

// The Next button is not made through this helper because its text depends on the page and is set
// in Actualise.
ZeButton* MakeButton(ZeControl* parent, const char* id, const char* text)
{
    auto* button = new ZeButton(parent, ZeString::FromUTF8(id), ZeContentPtr(ZeString::FromUTF8(text), 24));
    button->SetFont(5);
    return button;
}
} // namespace

ZePageWizard::ZePageWizard(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
}

ZePageWizard::~ZePageWizard() = default;

void ZePageWizard::AddPage(const ZeContentPtr& caption)
{
    ZeContentPtr own = caption;
    own.Edit().textFlags = 0;
    m_captions.push_back(own);
}

// Creates one panel per caption, so captions must be complete by now: five captions give Page0 to
// Page4. The closing Actualise shows the first page and labels the buttons.
void ZePageWizard::Build(bool withCancel)
{
    m_pagesPanel = new ZePanel(this, ZeString("Pages"), false);
    SetOverlayControl(m_pagesPanel);
    m_pageLayout = new ZeOverlayLayout(m_pagesPanel);

    m_buttonRow = ZeSideLayout::ZeSideLayout_Bottom(this);
    previousButton = MakeButton(this, "Previous", "Previous");
    nextButton = new ZeButton(this, ZeString("Next"), ZeContentPtr());
    nextButton->SetFont(5);
    m_buttonRow->AddControl(previousButton);
    m_buttonRow->AddControl(nextButton);
    previousButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnPrevious(); });
    nextButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnNext(); });
    if (withCancel)
    {
        cancelButton = MakeButton(this, "Cancel", "Cancel");
        cancelButton->modalValue = 2;
        m_buttonRow->AddControl(cancelButton);
    }

    for (size_t i = 0; i < m_captions.size(); ++i)
    {
        ZeString id("Page");
        id.Append(ZeString::FromInteger(static_cast<int32_t>(i)));
        auto* page = new ZePanel(m_pagesPanel, id, false);
        m_pageLayout->AddControl(page);
        m_pages.Add(page);
    }

    // The timeline receives the address of m_captions, so that vector must outlive its use by the
    // timeline.
    stepIndicator = new ZePageTimeline(this, ZeString("TimeLine"), &m_captions);
    ZeSideLayout::ZeSideLayout_Bottom(this)->AddControl(stepIndicator);
    Actualise();
}

void ZePageWizard::Actualise()
{
    Invalidate();
    // UpdateClipRect can lead here before Build. nextButton is assigned after previousButton and
    // m_pageLayout, so this test covers them too; stepIndicator is created later and has its own
    // test.
    if (!nextButton)
        return;
    previousButton->SetEnabled(m_current > 0);
    // With five pages, index 3 still reads Next and index 4 reads Finish.
    const bool last = m_current >= m_pages.Count() - 1;
    nextButton->SetContent(ZeContentPtr(ZeString::FromUTF8(last ? "Finish" : "Next"), 24));
    if (stepIndicator)
        stepIndicator->currentPage = m_current;
    if (m_current >= 0 && m_current < m_pages.Count())
        m_pageLayout->ShowOnly(m_pages[m_current], true);
}

void ZePageWizard::UpdateClipRect()
{
    Actualise();
    ZeControl::UpdateClipRect();
}

void ZePageWizard::OnNext()
{
    // The veto is asked before the last-page test, so a derived window can also refuse to finish.
    if (!CanGoNext(m_current))
        return;
    if (m_current >= m_pages.Count() - 1)
    {
        EndModal(1);
        return;
    }
    ++m_current;
    Actualise();
}

void ZePageWizard::OnPrevious()
{
    // CanGoPrevious is asked even on the first page, where the index then stays at 0.
    if (!CanGoPrevious(m_current))
        return;
    if (m_current > 0)
    {
        --m_current;
        Actualise();
    }
}
