// ZeTabSet: tabs and pages, geometry and scrolling, selection, painting, input, state, pop-out
// windows, enable switches and tab buttons.
//
// [SECTION] Construction and tabs
// [SECTION] Geometry
// [SECTION] Selection and pages
// [SECTION] Pop-outs, enable switches and tab buttons
// [SECTION] Size, layout and painting
// [SECTION] Input, help and state
#include "controls/panels/ZeTabSet.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeRepeaterButton.h"
#include "controls/ZeStandardControls_Internal.h"
#include "controls/menus/ZeMenu.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePaintDispatch.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace ze::detail;

// Sets text and picture alpha together, on a scale where 255 is opaque. AddTab uses it with 80 for
// the look of a switched-off tab, and EnsureEnableButton uses it with 255 to bring a faded icon
// back to full strength.
ZeContentPtr DimmedCopy(const ZeContentPtr& content, uint8_t alpha)
{
    ZeContentPtr copy = content;
    ZeContent& c = copy.Edit();
    c.textAlpha = alpha;
    c.pictureAlpha = alpha;
    return copy;
}

ZeContentPtr IconContent(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, 24);
    return content;
}

ZeColor FromColorWord(uint32_t word) noexcept
{
    return ZeColor::FromUInt32(word);
}
} // namespace

ZeTabItem::~ZeTabItem()
{
    // The page goes back to its place before the tab is gone.
    popOut.Restore();
}

// [SECTION] Construction and tabs

ZeTabSet::ZeTabSet(ZeControl* parent, const ZeString& id, bool fit)
    : ZeControl(parent, id)
{
    options = fit ? (kEnableSwitches | kFit) : kEnableSwitches;
    // PaintContents branches on this value: 22 draws each tab through the style, while 1 draws a
    // flat strip and fills the selected tab alone.
    controlType = 22;
    layoutRatio.y = 0;
    flags.tabStop = true;
    leftButton = new ZeRepeaterButton(this, ZeString("Left"), IconContent(kZeIconLeftTriangle));
    rightButton = new ZeRepeaterButton(this, ZeString("Right"), IconContent(kZeIconRightTriangle));
    for (ZeRepeaterButton* b : {leftButton, rightButton})
    {
        // The scroll buttons are left out of the tab order, so keyboard focus stops at the set
        // itself, where OnMessage handles the arrow keys.
        b->flags.tabStop = false;
        b->controlType = 1;
    }
    leftButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLeftButton(); });
    rightButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRightButton(); });
    (new ZeSideLayout(this, 0))->AddControl(leftButton);
    (new ZeSideLayout(this, 1))->AddControl(rightButton);
    leftButton->ComputeMinimalSize();
    rightButton->ComputeMinimalSize();
}

ZeTabSet::~ZeTabSet()
{
    // Each tab's destructor puts a popped-out page back. Clearing here makes that happen while the
    // set's own members still exist, before the base destructor runs.
    m_tabs.clear();
}

// Appends a tab and returns a pointer that stays valid while more tabs are added, since the vector
// moves owning pointers and not the tabs themselves. Null content is replaced by empty content, so
// later measuring and painting need no test for it. The page may be null.
ZeTabItem* ZeTabSet::AddTab(const ZeContentPtr& content, ZeControl* page, int32_t size)
{
    (void)size;
    auto tab = std::make_unique<ZeTabItem>();
    tab->content = content.Get() ? content : ZeContentPtr(ZeString(), 24);
    tab->dimmedContent = DimmedCopy(tab->content, 80);
    tab->page = page;
    // The test must come before push_back: the first tab's page starts visible and later ones
    // start hidden, which matches an initial selection of 0.
    if (page)
        page->flags.visible = m_tabs.empty();
    m_tabs.push_back(std::move(tab));
    return m_tabs.back().get();
}

void ZeTabSet::SetTabsFromBinding(ZeValueBinding* binding)
{
    // No binding has no choices: no tab is added and the first tab is selected.
    const int32_t count = binding ? binding->GetCount() : 0;
    // Tabs made from a binding have no pages; they act as a row of choices. They are added after
    // any tabs already present.
    for (int32_t i = 0; i < count; ++i)
        AddTab(binding->GetItemContent(i), nullptr, 0);
    *m_selection = count >= 2 ? static_cast<int32_t>(std::nearbyint(binding->GetNormalized() * (count - 1))) : 0;
    RelayoutOrRepaint(*this);
}

// Turns a position on screen into an index into m_tabs. With an order map of {2, 0, 1}, position 0
// gives tab 2. A position beyond the end of the map stands for itself, so tabs added after the map
// was filled are still reached. A bad position or a bad map entry gives -1.
int32_t ZeTabSet::TabIndex(int32_t position) const noexcept
{
    if (position < 0 || position >= GetTabCount())
        return -1;
    if (!orderMap)
        return position;
    const int32_t index = position < static_cast<int32_t>(orderMap->size()) ? (*orderMap)[position] : position;
    return index >= 0 && index < GetTabCount() ? index : -1;
}

// Takes a position, not an index, and returns null when TabIndex finds nothing. The geometry and
// painting loops dereference the result directly, so entries of the order map must be valid tab
// indices.
ZeTabItem* ZeTabSet::GetTab(int32_t position) const noexcept
{
    const int32_t index = TabIndex(position);
    return index >= 0 ? m_tabs[static_cast<size_t>(index)].get() : nullptr;
}

// The selection is a position and may live in a variable outside the set, which can hold any
// number. It is therefore clamped on reading: with 3 tabs a stored 9 reads as 2. An empty set
// gives 0, so callers still have to test what GetTab returns.
int32_t ZeTabSet::GetSelection() const noexcept
{
    return m_tabs.empty() ? 0 : std::clamp(*m_selection, 0, GetTabCount() - 1);
}

// [SECTION] Geometry

int32_t ZeTabSet::Metric(int32_t index)
{
    ZeScopedControlDrawer drawer(this);
    return drawer.Get().GetStyleMetric(index);
}

// Room for the buttons inside a tab, beside its content. Outside fit mode a scaled gap of 8 is
// added; in fit mode the tabs share out the spare width instead.
int32_t ZeTabSet::ExtraWidth(ZeTabItem& tab)
{
    if (!tab.container)
        return 0;
    return tab.container->minimalSize.width + ((options & kFit) ? 0 : ScaleWidth(8));
}

ZeRect ZeTabSet::GetTabContentRect(ZeRect r)
{
    return ZeRect{r.x1 + Metric(12), r.y1, r.x2 - Metric(13), r.y2};
}

// Computes the cell of the tab at position h from the strip, the scroll offset and the widths
// stored by GetContentMinimalSize. Metrics 12 and 13 pad the left and right of the content, and
// metric 14 is the overlap between neighbours. Position h must be valid unless the set or the
// strip is empty.
ZeRect ZeTabSet::GetTabRect(int32_t h)
{
    const ZeRect c = layoutRect;
    const int32_t n = GetTabCount();
    // Leaving early here also protects the divisions by n below.
    if (n == 0 || c.IsEmpty())
        return c;
    const int32_t m12 = Metric(12);
    const int32_t m13 = Metric(13);
    // What each tab adds to the start of the next one besides its content width. With paddings of
    // 10 and 10 and an overlap of 4, g is 16.
    const int32_t g = m12 + m13 - Metric(14);
    if ((options & kFit) && (options & kVertical))
    {
        // Multiplying before dividing keeps rounding from piling up: 100 rows for 3 tabs give
        // starts at 0, 33 and 66.
        const int32_t length = c.y2 - c.y1 + 1;
        return ZeRect{c.x1, c.y1 + length * h / n, c.x2, c.y1 + length * (h + 1) / n};
    }
    if ((options & kFit) && (options & kEqualWidths))
    {
        // w is the width left for content after paddings and overlaps. With a strip from 0 to 200,
        // 3 tabs, paddings of 10 and g of 16, w is 148. The tabs then cover 0 to 69, 65 to 134 and
        // 130 to 200, so the last one ends exactly at the strip's edge.
        const int32_t w = c.x2 - (c.x1 + m12 + m13 + g * (n - 1));
        const int32_t a = h * w / n;
        const int32_t b = (h + 1) * w / n;
        return ZeRect{c.x1 + a + h * g, c.y1, c.x1 + m12 + m13 + b + h * g, c.y2};
    }
    if (options & kFit)
    {
        // Tabs keep their natural widths and the spare room is shared evenly. When the strip is
        // too narrow, free is negative and the same sharing shrinks them.
        int32_t free = c.x2 - c.x1;
        for (int32_t p = 0; p < n; ++p)
            free -= g + GetTab(p)->naturalWidth + ExtraWidth(*GetTab(p));
        int32_t before = 0;
        int32_t share = 0;
        for (int32_t p = 0; p <= h; ++p)
        {
            ZeTabItem& tab = *GetTab(p);
            // Dividing what is left by the tabs still to serve hands out the remainder too: 10
            // spare pixels for 3 tabs become 3, 3 and 4.
            share = free / (n - p);
            free -= share;
            if (p < h)
                before += share + tab.naturalWidth + ExtraWidth(tab);
        }
        ZeTabItem& tab = *GetTab(h);
        const int32_t left = c.x1 + before + h * g;
        return ZeRect{left, c.y1, left + m12 + m13 + share + tab.naturalWidth + ExtraWidth(tab), c.y2};
    }
    // Scrolling mode: tabs keep their natural widths and the row is shifted left by the offset.
    // With paddings of 10, an overlap of 4 and contents 50 wide, an unscrolled first tab covers 0
    // to 69 and the second starts at 66.
    int32_t left = c.x1 - m_scrollOffset;
    for (int32_t p = 0; p < h; ++p)
        left += g + GetTab(p)->naturalWidth + ExtraWidth(*GetTab(p));
    ZeTabItem& tab = *GetTab(h);
    return ZeRect{left, c.y1, left + m12 + tab.naturalWidth + ExtraWidth(tab) + m13 - 1, c.y2};
}

// Returns a position, or -1 when no tab is hit. Where two tabs overlap, the one with the lower
// position wins.
int32_t ZeTabSet::TabAtPoint(int32_t x, int32_t y)
{
    for (int32_t p = 0; p < GetTabCount(); ++p)
        if (GetTabRect(p).Contains(x, y))
            return p;
    return -1;
}

// Changes the scroll offset just enough to bring tab a into the strip. In fit mode there is
// nothing to scroll. The position may be out of range, as it is clamped before use.
void ZeTabSet::ScrollToTab(int32_t a)
{
    if (options & kFit)
        return;
    const int32_t before = m_scrollOffset;
    if (GetTabCount() <= 1)
        m_scrollOffset = 0;
    else
    {
        const ZeRect c = layoutRect;
        const ZeRect last = GetTabRect(GetTabCount() - 1);
        // Closes a gap after the last tab, for instance when the strip has grown. If the last tab
        // ends at 260 and the strip at 300, the row moves 40 to the right.
        if (last.x2 < c.x2)
            m_scrollOffset -= c.x2 - last.x2;
        // Read after the gap is closed, because GetTabRect depends on the offset just changed.
        const ZeRect r = GetTabRect(std::clamp(a, 0, GetTabCount() - 1));
        if (r.x1 < c.x1 || r.x2 > c.x2)
        {
            // A tab that fits but is cut on the right is aligned to the right edge. One cut on the
            // left, or too wide for the strip, is aligned to the left edge so that its beginning
            // shows.
            if (r.GetWidth() < c.GetWidth() && r.x1 >= c.x1)
                m_scrollOffset += r.x2 - c.x2;
            else
                m_scrollOffset += r.x1 - c.x1;
        }
        // Closing the gap can push the offset below zero when all tabs together are narrower than
        // the strip; the row then starts at the left edge.
        m_scrollOffset = std::max(m_scrollOffset, 0);
    }
    if (m_scrollOffset != before)
    {
        Invalidate();
        ArrangeTabs();
    }
}

void ZeTabSet::OnLeftButton()
{
    if (m_scrollOffset <= 0)
        return;
    // The tab under the left edge may be partly visible, so the target is the one before it. The
    // lower bound of 0 covers both the first tab and a miss of -1.
    const int32_t p = TabAtPoint(layoutRect.x1, layoutRect.y1);
    ScrollToTab(std::max(0, p - 1));
}

void ZeTabSet::OnRightButton()
{
    const int32_t p = TabAtPoint(layoutRect.x2, layoutRect.y2);
    ScrollToTab(std::max(0, std::min(GetTabCount() - 1, p + 1)));
}

// Brings the child controls in line with the current geometry: scroll buttons, enable switches and
// each tab's button container. It must run again after the offset, the tab order or an enable flag
// pointer changes. It does not scroll, so ScrollToTab can call it without recursion.
void ZeTabSet::ArrangeTabs()
{
    const bool buttons = !(options & kFit) && !m_tabs.empty();
    if (leftButton->flags.visible != buttons)
        leftButton->SetVisible(buttons);
    if (rightButton->flags.visible != buttons)
        rightButton->SetVisible(buttons);
    if (buttons)
    {
        // A miss gives -1 and a first tab gives 0, and both leave the button disabled.
        leftButton->flags.enabled = TabAtPoint(layoutRect.x1 + Metric(13), layoutRect.y1) > 0;
        const int32_t right = TabAtPoint(layoutRect.x2 - Metric(12), layoutRect.y2);
        rightButton->flags.enabled = right >= 0 && right < GetTabCount() - 1;
    }
    for (int32_t p = 0; p < GetTabCount(); ++p)
    {
        ZeTabItem& tab = *GetTab(p);
        // A null flag means the tab cannot be switched off. A button made earlier is hidden and
        // kept, ready for when a flag is set again.
        if (!tab.enableFlag)
        {
            if (tab.enableButton)
                tab.enableButton->flags.visible = false;
        }
        else if (options & kEnableSwitches)
            EnsureEnableButton(tab, p);
        if (tab.container)
        {
            const ZeRect r = GetTabRect(p);
            const int32_t w = tab.container->minimalSize.width;
            // The container is right-aligned against the tab's right padding. With a tab ending at
            // 200, a padding of 10 and a container 20 wide, it starts at 170.
            tab.container->position = ZePoint{r.x2 - Metric(13) - w, r.y1};
            tab.container->size = ZeSize{w + 1, r.y2 - r.y1 + 1};
        }
    }
}

// [SECTION] Selection and pages

void ZeTabSet::ShowPage(ZeControl* page, bool show)
{
    // Skipping a page that is already in the wanted state avoids a needless SetVisible. The twin
    // gets its flag written directly, and just when the page itself changes.
    if (!page || page->flags.visible == show)
        return;
    page->SetVisible(show);
    if (page->twin)
        page->twin->flags.visible = show;
}

void ZeTabSet::Actualise()
{
    Invalidate();
    if (m_actualiseDepth > 0)
        return;
    // Showing, hiding or scrolling may lead back here. A nested call then stops after Invalidate
    // and leaves the work to the outer one.
    ++m_actualiseDepth;
    const int32_t s = GetSelection();
    // The other pages are hidden before the selected one is shown. This order also lets several
    // tabs share one page: it may be hidden for one of them but ends up visible for the selected
    // one.
    for (int32_t i = 0; i < GetTabCount(); ++i)
    {
        ZeTabItem& tab = *GetTab(i);
        // A popped-out page stays in its window.
        if (i != s && tab.page && !tab.popOut.GetControl())
            ShowPage(tab.page, false);
    }
    if (ZeTabItem* selected = GetTab(s); selected && selected->page && !selected->popOut.GetControl())
        ShowPage(selected->page, true);
    ScrollToTab(s);
    ArrangeTabs();
    --m_actualiseDepth;
}

void ZeTabSet::RelayoutWindow()
{
    if (!window)
        return;
    // The window is measured again around the shown page: a page that needs more room grows it,
    // a smaller one leaves it at the size the user gave it.
    if (window->flags.autoMinimalWidth || window->flags.autoMinimalHeight)
        window->UpdateMinimalSize(true);
    else if (options & kRecomputeMinimalSizes)
        window->ComputeMinimalSize();
    window->RequestRepaint();
}

// Selects by value, or binds the set to an outside variable, in which case value is ignored. From
// then on the set reads and writes that variable, so it must outlive the binding. An empty set
// returns at once and does not take the binding. With notify set, a change is posted after the
// layout is done.
void ZeTabSet::SetSelection(int32_t* outside, int32_t value, bool notify)
{
    if (m_tabs.empty())
        return;
    const int32_t c = std::clamp(outside ? *outside : value, 0, GetTabCount() - 1);
    // Choosing a tab whose page stands in its own window brings up that window and leaves the
    // selection, and any new binding, untouched.
    if (ZeTabItem* tab = GetTab(c); tab && tab->popOut.GetControl())
    {
        PopOutTab(c);
        if ((options & kRecomputeMinimalSizes) && window)
            window->ComputeMinimalSize();
        return;
    }
    int32_t* const before = m_selection;
    const int32_t old = *m_selection;
    if (outside)
        m_selection = outside;
    else
        *m_selection = value;
    // Both pointer and value are compared: binding to another variable refreshes the pages even if
    // it holds the same number.
    if (m_selection == before && *m_selection == old)
        return;
    *m_selection = std::clamp(*m_selection, 0, GetTabCount() - 1);
    bool shown = false;
    if (window)
    {
        // The window counts as not shown while pages are swapped. The flag has to be back before
        // RelayoutWindow, which measures the window and asks for the repaint.
        shown = window->flags.shown;
        window->flags.shown = false;
    }
    Actualise();
    if (window)
        window->flags.shown = shown;
    RelayoutWindow();
    if (notify)
        PostChange(*this);
}

void ZeTabSet::ShowMenu()
{
    auto menu = std::make_unique<ZeMenu>(this, ZeString::Borrow("Menu"));
    // Each item's code is the tab's position, which the handler passes straight to SetSelection.
    for (int32_t p = 0; p < GetTabCount(); ++p)
        menu->AddItem(new ZeMenuItem(GetTab(p)->content, p));
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args)
                                 {
                                     // A negative code matches no tab position and is ignored.
                                     if (args.code < 0)
                                         return;
                                     SetSelection(static_cast<int32_t>(args.code), false);
                                     // Posted here and not by SetSelection, which leaves early for
                                     // an unchanged selection or a popped-out tab. Any choice from
                                     // the menu thus posts one change.
                                     PostChange(*this);
                                 });
    // The raw pointer is taken first, because release empties the unique_ptr when the menu is
    // handed to its owner slot.
    ZeMenu* shown = menu.get();
    ZeMenuOwnerSlot::Hold(this, menu.release());
    shown->ShowAtCursor();
}

// [SECTION] Pop-outs, enable switches and tab buttons

void ZeTabSet::EnsureTabContainer(ZeTabItem& tab)
{
    if (tab.container)
        return;
    // Created on first use, so tabs without buttons carry no container and ExtraWidth gives 0 for
    // them.
    tab.container = new ZeControl(this, ZeString("TabContainer"));
    tab.container->controlType = 0;
    tab.container->flags.tabStop = false;
    tab.containerLayout = new ZeLineLayout(tab.container, 0);
}

// Adds a control to the row of buttons inside a tab. The container's size is not refreshed here;
// that happens in EnsureEnableButton for its own button, and otherwise in the next
// GetContentMinimalSize or UpdateClipRect.
void ZeTabSet::AttachTabButton(ZeTabItem& tab, ZeControl* control, bool withSpacer)
{
    EnsureTabContainer(tab);
    // The spacer separates buttons, so the first one in a tab gets none.
    if (withSpacer && !tab.containerLayout->controls.IsEmpty())
    {
        auto* spacer = new ZeControl(tab.container, ZeString());
        spacer->minimalClientSize = ZeSize{8, 8};
        spacer->layoutRatio = ZePoint{0, 0};
        tab.containerLayout->AddControl(spacer);
    }
    control->controlType = 1;
    if (auto* button = dynamic_cast<ZeButton*>(control))
        button->pressedAlpha = 0;
    control->layoutRatio.x = 0;
    tab.containerLayout->AddControl(control);
    tab.buttons.push_back(control);
}

ZeButton* ZeTabSet::AddTabButton(ZeTabItem& tab, const ZeString& id, const ZeContentPtr& content, bool withSpacer)
{
    // The container is the button's parent and has to exist before the button is built; the same
    // call in AttachTabButton then finds it ready.
    EnsureTabContainer(tab);
    auto* button = new ZeButton(tab.container, id, content);
    AttachTabButton(tab, button, withSpacer);
    return button;
}

// Makes the enable button once, then on each call shows it and keeps it bound to the tab's current
// flag.
void ZeTabSet::EnsureEnableButton(ZeTabItem& tab, int32_t position)
{
    if (!tab.enableButton)
    {
        ZeContentPtr off = IconContent(kZeIconEnable);
        off.Edit().textAlpha = 60;
        off.Edit().pictureAlpha = 60;
        EnsureTabContainer(tab);
        tab.enableButton = new ZeButton(tab.container, ZeString("Enable"), off);
        AttachTabButton(tab, tab.enableButton, true);
        tab.enableButton->switchable = true;
        // The button fades to 60 when off and is opaque when on.
        tab.enableButton->SetSwitchedContent(DimmedCopy(off, 255));
        ZeTabItem* item = &tab;
        // The handler holds the tab and looks up its position at the click, because dragging may
        // have moved the tab since the button was made. The tab's address does not change, as tabs
        // are allocated one by one.
        tab.enableButton->clickEvent.AddHandler(this,
                                                [this, item](ZeControlEventArgs&)
                                                {
                                                    for (int32_t p = 0; p < GetTabCount(); ++p)
                                                        if (GetTab(p) == item)
                                                            OnTabEnableClicked(p);
                                                });
        // ArrangeTabs places the container right after this and needs its width with the new
        // button included.
        tab.container->ComputeMinimalSize();
    }
    (void)position;
    tab.enableButton->flags.visible = true;
    // This compares the pointers, not the values: rebinding is needed when the tab has been given
    // another flag variable.
    if (tab.enableButton->switched.flag != tab.enableFlag)
    {
        tab.enableButton->BindSwitched(tab.enableFlag);
        tab.enableButton->Invalidate();
    }
}

// Announces a switched tab, first through the set's event and then through the tab's own. It does
// not change the flag itself. The code sent is the index into m_tabs and not the position: with an
// order map of {2, 0, 1}, a click at position 0 sends 2.
void ZeTabSet::OnTabEnableClicked(int32_t position)
{
    const int32_t index = TabIndex(position);
    if (index < 0)
        return;
    ZeControlEventArgs args;
    args.control = this;
    args.code = index;
    TabEnableEvent.Post(args);
    m_tabs[static_cast<size_t>(index)]->EnableEvent.Post(args);
    Invalidate();
    if (window && window->flags.visible)
        window->LayoutWindow();
}

// Moves a tab's page into its own window, or shows that window if it already exists. Returns false
// when pop-outs are off, or when there is no such tab or no page, so the result of TabAtPoint can
// be passed in even when it is -1.
bool ZeTabSet::PopOutTab(int32_t position)
{
    ZeTabItem* tab = GetTab(position);
    if (!(options & kPopOut) || !tab || !tab->page)
        return false;
    if (tab->popOut.GetControl())
    {
        tab->popOut.ShowDetached();
        return true;
    }
    ZeControl* page = tab->page;
    // Removing the old handler first leaves a single one, however often the page is popped out.
    page->NotifyEvent.RemoveHandlersOf(this);
    page->NotifyEvent.AddHandler(this, [this, page](ZeControlEventArgs&) { OnPageWindowClosed(page); });
    // The page's parent may go before the tab set (a sibling deleted first): the page is put back
    // while the parent still stands, so that it goes with it.
    if (ZeControl* home = page->parent)
    {
        // One handler per parent is enough even if several of its pages stand out, since
        // OnPageParentDestroyed goes through all tabs.
        home->DestroyEvent.RemoveHandlersOf(this);
        home->DestroyEvent.AddHandler(this, [this, home](ZeControlEventArgs&) { OnPageParentDestroyed(home); });
    }
    const ZeString caption = tab->content.GetText();
    tab->popOut.Detach(page, this, caption);
    return true;
}

void ZeTabSet::OnPageWindowClosed(ZeControl* page)
{
    if (!(options & kPopOut))
        return;
    // The page's notification acts only on a tab that is popped out at this moment; otherwise
    // nothing happens. Actualise then hides the returned page unless its tab is selected.
    for (auto& tab : m_tabs)
        if (tab->page == page && tab->popOut.GetControl())
        {
            tab->popOut.Restore();
            Actualise();
            RelayoutWindow();
        }
}

// Does nothing for a tab that is not popped out, which lets CloseAllTabWindows call it for every
// position.
void ZeTabSet::CloseTabWindow(int32_t position)
{
    ZeTabItem* tab = GetTab(position);
    if (!(options & kPopOut) || !tab || !tab->page || !tab->popOut.GetControl())
        return;
    ZeControl* page = tab->page;
    tab->popOut.Restore();
    // Once the page is back, its notifications no longer concern the set until PopOutTab
    // subscribes again.
    page->NotifyEvent.RemoveHandlersOf(this);
    Actualise();
}

void ZeTabSet::OnPageParentDestroyed(ZeControl* home)
{
    // The home goes with its pages, which a parent's DeleteChildren may have deleted already: the
    // pages that stood out are put back into it without showing or hiding any page.
    for (int32_t p = 0; p < GetTabCount(); ++p)
        if (ZeTabItem* tab = GetTab(p);
            tab && tab->page && tab->popOut.GetControl() && tab->popOut.GetHomeParent() == home)
        {
            ZeControl* page = tab->page;
            tab->popOut.Restore();
            page->NotifyEvent.RemoveHandlersOf(this);
        }
}

void ZeTabSet::CloseAllTabWindows()
{
    for (int32_t p = 0; p < GetTabCount(); ++p)
        CloseTabWindow(p);
}

void ZeTabSet::OnParentDestroying()
{
    // Pages are brought home before the base class reacts to the parent going away.
    CloseAllTabWindows();
    ZeControl::OnParentDestroying();
}

// [SECTION] Size, layout and painting

ZeSize ZeTabSet::GetContentMinimalSize(ZeSize size)
{
    if (m_tabs.empty())
        return size;
    // This comes first because it creates missing enable buttons, whose containers are measured in
    // the loop below.
    ArrangeTabs();
    ZeScopedControlDrawer measuring(this);
    ZeDrawer& drawer = measuring.Get();
    const int32_t m12 = drawer.GetStyleMetric(12);
    const int32_t m13 = drawer.GetStyleMetric(13);
    const int32_t m14 = drawer.GetStyleMetric(14);
    const bool vertical = (options & kVertical) != 0;
    int32_t maxW = 0;
    int32_t maxH = 0;
    int32_t sumW = 0;
    int32_t sumH = 0;
    for (int32_t p = 0; p < GetTabCount(); ++p)
    {
        ZeTabItem& tab = *GetTab(p);
        int32_t w = 0;
        int32_t h = 0;
        tab.content.Edit().ComputeSize(tab.content, drawer, w, h);
        // The size along the strip, without the tab's buttons: GetTabRect adds those through
        // ExtraWidth, so including them here would count them twice.
        tab.naturalWidth = vertical ? h : w;
        if (tab.container)
        {
            tab.container->ComputeMinimalSize();
            w += ScaleWidth(8) + tab.container->minimalSize.width;
            h = std::max(h, tab.container->minimalSize.height);
        }
        maxW = std::max(maxW, w);
        maxH = std::max(maxH, h);
        sumW += w;
        sumH += h;
    }
    const int32_t n = GetTabCount();
    ZeSize need;
    if (vertical)
    {
        need.height = (options & kFit) ? ((options & kEqualWidths) ? maxH * n : sumH) : maxH;
        need.width = maxW + m12 + m13;
    }
    else
    {
        // With contents 50 and 70 wide, paddings of 10 and an overlap of 4, equal widths need 2 *
        // 90 - 4 = 176 and fitted tabs need 40 + 120 - 4 = 156. Scrolling mode asks just for the
        // widest tab, 90, as the others can be scrolled to.
        need.width = (options & kFit) ? ((options & kEqualWidths) ? n * (maxW + m12 + m13) - (n - 1) * m14
                                                                  : n * (m12 + m13) + sumW - (n - 1) * m14)
                                      : maxW + m12 + m13;
        need.height = maxH;
    }
    return ZeSize{std::max(size.width, need.width), std::max(size.height, need.height)};
}

void ZeTabSet::UpdateClipRect()
{
    for (auto& tab : m_tabs)
    {
        // Enable buttons are made visible before the containers are measured. ArrangeTabs below
        // hides those of tabs without a flag again.
        if (tab->enableButton)
            tab->enableButton->flags.visible = true;
        if (tab->container)
            tab->container->ComputeMinimalSize();
    }
    ZeControl::UpdateClipRect();
    Actualise();
    // Actualise returns early when it is already running, so the tabs are arranged here in either
    // case.
    ArrangeTabs();
}

void ZeTabSet::PaintTab(ZeDrawer& drawer, int32_t position, ZeRect rect, uint8_t state)
{
    ZeTabItem& tab = *GetTab(position);
    // A tab without a flag counts as enabled; the dimmed content is for a flag that exists and is
    // false.
    ZeContentPtr& content = tab.enableFlag && !*tab.enableFlag ? tab.dimmedContent : tab.content;
    const uint8_t saved = drawer.GetPaintState();
    drawer.SetPaintState(state);
    content.Edit().Paint(content, drawer, rect, -1, 255);
    // Restoring the state keeps one tab's hover bit from reaching the next tab painted.
    drawer.SetPaintState(saved);
}

void ZeTabSet::PaintContents(ZeDrawer& drawer)
{
    if (m_tabs.empty())
        return;
    const ZeColor c = drawer.GetStyleColor(1);
    const ZeRect strip = layoutRect;
    if (controlType == 1)
    {
        ZeColor fill = c;
        // Reduces the fill to about 30/256 of the colour's alpha. The added 30 makes 255 come out
        // as exactly 30: 7680 / 256.
        fill.a = static_cast<uint8_t>((c.a * 30 + 30) / 256);
        drawer.FillRectangle(strip, fill, BlendMode::AlphaBlend);
    }
    const int32_t s = GetSelection();
    ZeVellumar* style = StyleOf(this);
    const ZeRect clip = drawer.GetClipRect();
    // The first pass paints the unselected tabs and the second the selected one, which thus lies
    // on top where neighbours overlap.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t p = 0; p < GetTabCount(); ++p)
        {
            if ((p == s) != (pass == 1))
                continue;
            ZeRect cell = GetTabRect(p);
            // The background runs across the whole control, while the content further down is
            // placed in the tab's own rectangle.
            if (options & kVertical)
            {
                cell.x1 = 0;
                cell.x2 = size.width - 1;
            }
            else
            {
                cell.y1 = 0;
                cell.y2 = size.height - 1;
            }
            // Horizontally the cell is also held inside the strip, so scrolled tabs do not spill
            // over its ends. The other direction is limited by the clip alone, to keep the extent
            // set above.
            cell = ZeRect{std::max({cell.x1, strip.x1, clip.x1}), std::max(cell.y1, clip.y1),
                          std::min({cell.x2, strip.x2, clip.x2}), std::min(cell.y2, clip.y2)};
            if (cell.IsEmpty())
                continue;
            ZeTabItem& tab = *GetTab(p);
            // A colour counts as set when its top byte is not zero: 0x00FF8040 is ignored and
            // 0x80FF8040 is used.
            const uint32_t own = p == s ? tab.selectedColor : tab.color;
            if (controlType == 22 && style)
            {
                // Built anew for each tab, so one tab's own colour does not carry over to the
                // next.
                ZeStyleTarget target = StyleTargetOf(*style, *this, drawer.GetPaintState());
                if (own > 0xFFFFFFu)
                    target.colorize = FromColorWord(own);
                style->PaintTabItem(target, drawer, cell, p == s, false);
            }
            else if (controlType == 1 && p == s)
                drawer.FillRectangle(cell, own > 0xFFFFFFu ? FromColorWord(own) : c, BlendMode::AlphaBlend);
            const uint8_t state = static_cast<uint8_t>(drawer.GetPaintState() | (p == hovered ? 0x04 : 0));
            PaintTab(drawer, p, GetTabContentRect(GetTabRect(p)), state);
        }
}

// [SECTION] Input, help and state

int32_t ZeTabSet::PreviewMessage(ZeControl* hitChild, ZeControlMessage& message)
{
    // The page's shortcuts work while the focus is on the tabs, not only inside the page.
    if (message.code == ZeControlMessage::KeyDown || message.code == ZeControlMessage::KeyUp)
        if (ZeTabItem* tab = GetTab(GetSelection()); tab && tab->page)
        {
            ZeControl* page = tab->page;
            // Mouse button bits are dropped, so a shortcut still matches while a button is held.
            // Key down runs the page's handlers; key up merely asks whether one would match, so
            // the release of a shortcut key is consumed as well.
            const uint8_t held = static_cast<uint8_t>(
                message.modifiers & ~(kModifierLeftButton | kModifierMiddleButton | kModifierRightButton));
            if (message.code == ZeControlMessage::KeyDown
                    ? page->KeyEvent.PostKey(page, message.key, held, ZePoint{message.x, message.y}, false)
                    : page->KeyEvent.AnyFilterMatches(message.key, held, false))
                return 1;
        }
    return ZeControl::PreviewMessage(hitChild, message);
}

int32_t ZeTabSet::OnMessage(ZeControlMessage& message)
{
    // Message coordinates are relative to the window, while the strip and the tab rectangles are
    // relative to this control.
    const ZePoint point{message.x - windowPosition.x, message.y - windowPosition.y};
    const bool inClient = layoutRect.Contains(point.x, point.y);
    const int32_t p = inClient ? TabAtPoint(point.x, point.y) : -1;
    switch (message.code)
    {
    // On a tab with an enable flag a double click flips the flag before the events are posted, so
    // handlers see the new value. On any other tab it acts as a plain press.
    case ZeControlMessage::LeftDoubleClick:
        if (p >= 0 && GetTab(p)->enableFlag)
        {
            bool* flag = GetTab(p)->enableFlag;
            *flag = !*flag;
            OnTabEnableClicked(p);
            return 1;
        }
        [[fallthrough]];
    case ZeControlMessage::LeftDown:
        if (p >= 0)
        {
            // Ctrl and click toggles the tab's window and returns before the selection or a drag
            // can start.
            if ((message.modifiers & kModifierControl) && GetTab(p)->page)
            {
                if (!GetTab(p)->popOut.GetControl())
                    PopOutTab(p);
                else if (options & kPopOut)
                    CloseTabWindow(p);
                return 1;
            }
            SetSelection(p, true);
            // Remembers where a drag may begin. The move handling below reorders the tabs once the
            // pointer reaches another one.
            dragged = p;
        }
        [[fallthrough]];
    case ZeControlMessage::MouseMove:
    {
        const int32_t h = TabAtPoint(point.x, point.y);
        if (h != hovered)
        {
            hovered = h;
            Invalidate();
        }
        // Reordering needs an order map that covers both positions; without one, dragging has no
        // effect.
        if (dragged >= 0 && h >= 0 && h != dragged && orderMap && dragged < static_cast<int32_t>(orderMap->size()) &&
            h < static_cast<int32_t>(orderMap->size()))
        {
            // The entry is taken out and put in at the target position. Dragging position 0 to 2
            // turns {0, 1, 2, 3} into {1, 2, 0, 3}. After the erase, h is at most the map's size,
            // so the insertion point is valid.
            const int32_t entry = (*orderMap)[static_cast<size_t>(dragged)];
            orderMap->erase(orderMap->begin() + dragged);
            orderMap->insert(orderMap->begin() + h, entry);
            Invalidate();
            ZeControlEventArgs args;
            args.control = this;
            // The point carries positions and not coordinates: x is the old place and y the new
            // one. The event runs before dragged is updated.
            args.point = ZePoint{dragged, h};
            ReorderEvent.ExecuteImmediately(args);
            dragged = h;
            // The dragged tab stays selected at its new place.
            SetSelection(h, true);
        }
        return 1;
    }
    case ZeControlMessage::RightDown: return 1;
    case ZeControlMessage::RightUp:
        // In fit mode the whole row is in view, so the right button pops out the tab under it. In
        // scrolling mode it opens a menu that also lists tabs out of view.
        if (options & kFit)
            return PopOutTab(TabAtPoint(point.x, point.y)) ? 1 : ZeControl::OnMessage(message);
        ShowMenu();
        return 1;
    case ZeControlMessage::LeftUp:
    // Losing the focus ends a drag too, so a release that goes elsewhere does not leave one
    // active.
    case ZeControlMessage::FocusLost: dragged = -1; return ZeControl::OnMessage(message);
    case ZeControlMessage::KeyDown:
        if (message.key == VK_LEFT)
        {
            // At either end the selection stays, but the key is still consumed and does not reach
            // the base class.
            if (GetSelection() >= 1)
                SetSelection(GetSelection() - 1, true);
            return 1;
        }
        if (message.key == VK_RIGHT)
        {
            if (GetSelection() < GetTabCount() - 1)
                SetSelection(GetSelection() + 1, true);
            return 1;
        }
        return ZeControl::OnMessage(message);
    case ZeControlMessage::KeyUp:
        if (message.key == VK_LEFT || message.key == VK_RIGHT)
            return 1;
        return ZeControl::OnMessage(message);
    default: return ZeControl::OnMessage(message);
    }
}

int32_t ZeTabSet::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    const int32_t p = TabAtPoint(point.x, point.y);
    // In a set with an order map the selected tab reports a different code from the other tabs.
    // Points off the tabs are left to the base class.
    if (p >= 0)
        return p == GetSelection() && orderMap ? 9 : 4;
    return ZeControl::GetHitTestCode(point, cursor);
}

void ZeTabSet::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Tab-set")));
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Tab-set is typically used wherever there is too much to edit, but not "
                                            "enough space to display it all. It can be also used to switch between "
                                            "possible alternatives.")));
    AddHelpItem(element, "<control>Left mouse button</control> selects a tab.");
    AddHelpItem(element, "<control>Ctrl + Left mouse button or Right mouse button</control> displays the whole tab in "
                         "a pop-up window (this is not used for all sets of tabs). This comes handy when you want to "
                         "have multiple tabs visible at the same time.");
    AddHelpItem(element, "<control>Left and Right arrows</control> select the neighbouring tab.");
    AddHelpItem(element, "Click on one of the buttons on the border to scroll the control and show tabs that are "
                         "currently invisible.");
}

bool ZeTabSet::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    // What is stored is the position in the current order, not the index into m_tabs; the order
    // map itself is not written here.
    element.SetAttribute(ZeHashedString(ZeString("selected")), ZeVariant(GetSelection()));
    return true;
}

void ZeTabSet::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    const ZeHashedString selected(ZeString("selected"));
    // GetAttribute takes no name and relies on the HasAttribute call just before it. Without a
    // stored value the current selection is kept.
    const int32_t stored = element.HasAttribute(selected) ? element.GetAttribute().ToInt() : *m_selection;
    // The saved state may come from a set with more tabs: a stored 5 with 3 tabs selects 2. No
    // change is posted on loading.
    if (!m_tabs.empty())
        SetSelection(std::clamp(stored, 0, GetTabCount() - 1), false);
}

void ZeTabSet::LoadProperties(ZeXMLElement& element)
{
    ZeControl::LoadProperties(element);
    // A missing attribute leaves the mode given to the constructor.
    if (const ZeVariant* fit = FindAttribute(element, "fitallbuttons"))
        options = fit->ToBool() ? static_cast<uint8_t>(options | kFit) : static_cast<uint8_t>(options & ~kFit);
    if (ZeXMLElement* items = element.FindSubItem(ZeString("items")))
    {
        // Tabs from the items are appended to those already present and have no pages.
        ZeXMLSubItemIterator item;
        item.Start(*items, ZeString("item"));
        while (item.Next())
        {
            ZeContentPtr content(ZeString(), 24);
            content.Load(*item.GetCurrent());
            AddTab(content, nullptr, 0);
        }
    }
}

void (*ZeTabSet::s_documentPage)(ZeControl*, void*) = nullptr;

// Selects the tabs in turn and hands each page to the callback while it is on display. Without a
// callback nothing is touched. The selection is not put back afterwards.
void ZeTabSet::DocumentationHook(void* argument)
{
    if (!s_documentPage)
        return;
    for (int32_t i = 0; i < GetTabCount(); ++i)
    {
        ZeControl* page = m_tabs[static_cast<size_t>(i)]->page;
        if (!page)
            continue;
        SetSelection(i, false);
        // SetSelection returns early for the tab already selected, so the pages are brought up to
        // date explicitly before the callback sees them.
        Actualise();
        s_documentPage(page, argument);
    }
}
