// ZeCollapsiblePanel: the buttons, the state and what a toggle does to the layout and the window.
#include "controls/panels/ZeCollapsiblePanel.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeSplitter.h"
#include "core/ZeVariant.h"
#include "core/containers/ZeScopeHolders.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

namespace
{
constexpr int32_t kOneLineText = 24;

const char kButtonHelp[] =
    "<name><img icon=collapse> Collapse</name> button minimizes or enlarges the panel to release space for other "
    "editors.";

ZeContentPtr IconContent(int32_t orientation)
{
    ZeContentPtr content =
        ZeContentPtr_LiteralIcon("", orientation < 2 ? kZeIconCollapseHorizontal : kZeIconCollapse, 1, 0);
    return content;
}

// Every ancestor of the control below its top-level window is visible.
bool AncestorsVisible(const ZeControl* control) noexcept
{
    // The walk starts at the parent, so the control's own flag is not looked at: a panel folded
    // behind an outside button is itself hidden, and that must not count here.
    for (const ZeControl* c = control->parent; c && c != control->window; c = c->parent)
        if (!c->flags.visible)
            return false;
    return true;
}
} // namespace

ZeCollapsiblePanel::ZeCollapsiblePanel(ZeControl* parent, const ZeString& id, const ZeString& panelTitle, int32_t side,
                                       int32_t orientation, ZeControl* expandParent, ZeLayout* layoutForExpand,
                                       bool titleOnCollapseButton, bool labelOnExpandButton)
    : ZePanel(parent, id, false)
    , title(panelTitle)
    , horizontalBar(orientation < 2)
{
    const ZeContentPtr collapseContent =
        titleOnCollapseButton ? ZeContentPtr(title, kOneLineText) : IconContent(orientation);
    // Only a panel that folds upward can carry its title as the button's content; one that folds
    // sideways gets the icon here and its title as vertical text further down.
    const ZeContentPtr expandContent =
        !horizontalBar && !title.IsEmpty() ? ZeContentPtr(title, kOneLineText) : IconContent(orientation);

    ZeString containerId = id;
    containerId.Append(ZeString("Container"));
    container = new ZePanel(this, containerId, false);
    SetOverlayControl(container);

    collapseButton = new ZeButton(this, ZeString("Collapse"), collapseContent);
    // Both buttons share one handler, so the direction of a toggle comes from the flag in use and
    // not from the button that was clicked.
    collapseButton->clickEvent.AddHandler(this, &ZeCollapsiblePanel::OnToggle);
    collapseButton->SetHelp(ZeString(kButtonHelp));
    collapseButton->layoutRatio = {100, 100};
    auto* layout = new ZeSideLayout(this, side);
    layout->AddControl(collapseButton);

    expandOutside = expandParent != nullptr;
    expandButton = new ZeButton(expandParent ? expandParent : this, ZeString("Expand"), expandContent);
    expandButton->clickEvent.AddHandler(this, &ZeCollapsiblePanel::OnToggle);
    expandButton->SetHelp(ZeString(kButtonHelp));
    if (!title.IsEmpty() && (labelOnExpandButton || horizontalBar))
        expandButton->SetVerticalText(title, true);
    if (layoutForExpand)
    {
        expandLayout = layoutForExpand;
        expandLayout->AddControl(expandButton);
    }
    // Until the first layout applies the state, the panel shows as expanded.
    expandButton->flags.visible = false;
}

void ZeCollapsiblePanel::BindCollapsed(const ZeBoolBinding& binding)
{
    // A pointer to anything but the binding's own value names a caller's bool. The panel then
    // reads and writes its state through that pointer, and applies it at once even if the value is
    // the same.
    if (binding.flag != &binding.value)
    {
        stateTouched = true;
        if (binding.flag != collapsedFlag)
        {
            collapsedFlag = binding.flag;
            ApplyCollapsedState();
        }
        return;
    }
    // The value is written through the flag in use and the binding stays, so while an outside flag
    // is bound it is the caller's bool that changes.
    if (binding.valueMark)
    {
        stateTouched = true;
        const bool changed = *collapsedFlag != binding.value;
        *collapsedFlag = binding.value;
        if (changed)
            ApplyCollapsedState();
        return;
    }
    // The outside value is not copied back. If the own flag is still false while the outside one
    // was true, unbinding expands the panel.
    if (collapsedFlag != &ownCollapsedFlag)
    {
        collapsedFlag = &ownCollapsedFlag;
        ApplyCollapsedState();
    }
}

void ZeCollapsiblePanel::PlaceInSplitter(ZeSplitter* cellSplitter, int64_t cell)
{
    // A cell of 0x0000000200000001 gives column 1 and row 2. The unsigned cast makes the shift
    // below bring in zeros.
    const auto column = static_cast<int32_t>(static_cast<uint64_t>(cell) & 0xFFFFFFFFu);
    const auto row = static_cast<int32_t>(static_cast<uint64_t>(cell) >> 32);
    cellSplitter->SetCell(column, row, this);
    splitter = cellSplitter;
    splitterCell = cell;
}

void ZeCollapsiblePanel::SetButtonsFlag(bool flag) noexcept
{
    collapseButton->flags.helpCountsForParent = flag;
    expandButton->flags.helpCountsForParent = flag;
}

void ZeCollapsiblePanel::ApplyCollapsedState()
{
    // Visibility changes below must not each start a layout of the window: the window's layout
    // is held for the time of the change and the caller lays it out once.
    if (m_applying)
        return;
    m_applying = true;
    ZeControl* const win = window;
    // The found value is put back at the end rather than true, so a caller that already holds the
    // layout, as OnToggle does, still holds it afterwards.
    const bool live = win && win->flags.layoutLive;
    if (win)
        win->flags.layoutLive = false;
    auto restore = ZeScopeExit(
        [this, win, live]() noexcept
        {
            if (win)
                win->flags.layoutLive = live;
            m_applying = false;
        });

    const bool c = *collapsedFlag;
    collapseButton->SetVisible(!c);
    // An outside button is a child of another control and does not vanish with this panel's
    // ancestors, so their visibility is tested here. An inner button needs only the state.
    expandButton->SetVisible(c && (!expandOutside || AncestorsVisible(this)));
    container->SetVisible(!c);
    // With an inner Expand button the panel has to stay visible, because it holds that button.
    SetVisible(!(expandOutside && c));
    if (linkedControl)
        linkedControl->layoutRatio = c ? linkedCollapsedRatios : linkedExpandedRatios;

    const bool changed = c != appliedCollapsed;
    if (c)
    {
        // The size drops to 1 by 1 only on the transition. UpdateBorders comes through here at
        // each measurement, and a repeat would wipe out the size given to the folded panel since.
        if (changed)
        {
            minimalSize = {1, 1};
            SetSize(ZeSize{1, 1});
        }
        if ((options & 2) != 0)
        {
            expandButton->layoutRatio = horizontalBar ? ZePoint{100, 0} : ZePoint{0, 100};
            expandButton->layoutPlacement = horizontalBar ? 8 : 1;
            ZeContentPtr content = *expandButton->GetContentHandle();
            ZeContent& own = content.Edit();
            if (horizontalBar)
                own.SetBorderY(8);
            else
                own.SetBorderX(8);
            expandButton->SetContentNoRepaint(content);
        }
        // A button that lives in another control is placed there, never by this panel.
        SetOverlayControl(expandLayout || expandOutside ? nullptr : expandButton);
    }
    else
    {
        SetOverlayControl(container);
    }
    // Stored only now because the comparison above needs the previous state; Actualise later
    // compares against it.
    appliedCollapsed = c;

    if (splitter)
    {
        const auto column = static_cast<int32_t>(static_cast<uint64_t>(splitterCell) & 0xFFFFFFFFu);
        const auto row = static_cast<int32_t>(static_cast<uint64_t>(splitterCell) >> 32);
        if (splitter->SetCellStretch(column, row, !c))
            splitter->FitCellToControl(this);
    }
    else if (ratiosSaved)
    {
        // Skipped until UpdateBorders has saved both ratios; before that the saved pair holds
        // nothing useful and would overwrite the ratio the caller set. In a splitter the cell's
        // stretch takes this role instead.
        layoutRatio = c ? collapsedRatios : expandedRatios;
    }
    if (changed && win)
        win->flags.minimalSizeValid = false;
}

void ZeCollapsiblePanel::OnToggle(ZeControlEventArgs& args)
{
    (void)args;
    *collapsedFlag = !*collapsedFlag;
    stateTouched = true;
    ZeControl* const win = window;
    if (!win)
    {
        ApplyCollapsedState();
    }
    else
    {
        // Window size and minimal size are taken before the state is applied, as both are the base
        // for the differences computed below.
        const ZeSize full0 = win->size;
        const bool live = win->flags.layoutLive;
        win->flags.layoutLive = false;
        const ZeSize m0 = win->minimalSize;
        {
            // The window's layout stays held while the state is applied and the window shrinks.
            auto restore = ZeScopeExit([win, live]() noexcept { win->flags.layoutLive = live; });
            ApplyCollapsedState();
            win->flags.layoutLive = false;
            if ((options & 1) != 0 && *collapsedFlag)
            {
                ZeSize next;
                // Negative growth means no expansion has been measured yet, so the drop in minimal
                // size is used. A window 800 wide whose minimal width falls from 500 to 300
                // becomes 600 wide; a minimal size that rises takes nothing off.
                if (windowGrowth.width < 0 && windowGrowth.height < 0)
                {
                    win->ComputeMinimalSize();
                    const ZeSize m1 = win->minimalSize;
                    const int32_t dw = std::max(0, m0.width - m1.width);
                    const int32_t dh = std::max(0, m0.height - m1.height);
                    next = {std::max(0, full0.width - dw), std::max(0, full0.height - dh)};
                }
                else
                {
                    // Takes off what the last expansion added: if that widened the window from 600
                    // to 750, folding removes 150. A growth of zero leaves the size alone.
                    next = {std::max(0, full0.width - windowGrowth.width),
                            std::max(0, full0.height - windowGrowth.height)};
                }
                win->SetSize(next);
            }
        }
        win->flags.minimalSizeValid = false;
        // The scope above has put the flag back, so the layout runs only if it was live before the
        // toggle; otherwise it is left to whoever holds it.
        if (win->flags.layoutLive)
            win->LayoutWindow();
        // Measured after the layout, since it is the layout that may enlarge the window for the
        // expanded content.
        if (!*collapsedFlag)
            windowGrowth = {std::max(0, win->size.width - full0.width), std::max(0, win->size.height - full0.height)};
    }
    ZeControlEventArgs change;
    change.control = this;
    ChangeEvent.Post(change);
}

void ZeCollapsiblePanel::UpdateBorders()
{
    ZePanel::UpdateBorders();
    // Saved once only, because applying the state overwrites layoutRatio; a second save while
    // folded would take the collapsed ratio for the expanded one. With a sideways fold, {100, 100}
    // gives a collapsed ratio of {0, 100}.
    if (!ratiosSaved)
    {
        expandedRatios = layoutRatio;
        collapsedRatios = horizontalBar ? ZePoint{0, layoutRatio.y} : ZePoint{layoutRatio.x, 0};
        ratiosSaved = true;
    }
    ApplyCollapsedState();
}

uint8_t ZeCollapsiblePanel::GetResizeFlags()
{
    const uint8_t bits = ZePanel::GetResizeFlags();
    // A panel folded behind an outside button leaves no bar in its place, so the container's flags
    // are added only when the Expand button is inside.
    if (!*collapsedFlag || expandOutside || container == nullptr)
        return bits;
    return static_cast<uint8_t>(bits | container->GetResizeFlags());
}

void ZeCollapsiblePanel::Actualise()
{
    // Catches changes that bypass the other methods, such as the caller writing its bound bool
    // directly or LoadState setting the flag.
    if (*collapsedFlag != appliedCollapsed)
        ApplyCollapsedState();
}

void ZeCollapsiblePanel::ResetState()
{
    ZePanel::ResetState();
    stateTouched = true;
    // The reset goes through the flag in use, so a bound caller's bool becomes false too.
    if (*collapsedFlag)
    {
        *collapsedFlag = false;
        ApplyCollapsedState();
    }
}

bool ZeCollapsiblePanel::SaveState(ZeXMLElement& element)
{
    ZePanel::SaveState(element);
    element.SetAttribute("CollapsedState", ZeVariant(ZeString::Borrow(*collapsedFlag ? "1" : "0")));
    return true;
}

void ZeCollapsiblePanel::LoadState(ZeXMLElement& element)
{
    ZePanel::LoadState(element);
    // A state without the attribute collapses the panel.
    bool value = true;
    // GetAttribute takes no name and reads the attribute just looked up, so the two calls belong
    // together. Any non-zero number collapses the panel.
    if (element.HasAttribute("CollapsedState"))
        value = element.GetAttribute().ToInt() != 0;
    // Only the flag is set here; visibility and ratios follow at the next Actualise or
    // UpdateBorders.
    stateTouched = true;
    *collapsedFlag = value;
}
