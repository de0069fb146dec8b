// ZeControl: showing and hiding, collapsing, captions, help, overlay control and state reset.
#include "gui/ZeControl.h"

#include "core/ZeException.h"
#include "core/containers/ZeScopeHolders.h"
#include "drawing/ZeContent.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZePaintDispatch.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeWindowSystem.h"

#include <algorithm>

namespace
{
// Applies a collapsed binding to one control; false when the control already had it.
bool ApplyCollapsed(ZeControl* control, const ZeBoolBinding& binding) noexcept
{
    // The binding points at a bool kept elsewhere. The control adopts the pointer, not the value,
    // so that bool must live as long as the control refers to it.
    if (binding.flag != &binding.value)
    {
        control->collapsedBound = true;
        if (control->collapsed == binding.flag)
            return false;
        control->collapsed = binding.flag;
        return true;
    }
    // A plain value is written through the current pointer. If the control is bound to an outside
    // flag, that flag changes, and with it every control sharing it.
    if (binding.valueMark)
    {
        control->collapsedBound = true;
        if (*control->collapsed == binding.value)
            return false;
        *control->collapsed = binding.value;
        return true;
    }
    // Neither flag nor value: the control lets go of any outside flag and returns to its own,
    // which still holds whatever it held before.
    if (control->collapsed == &control->ownCollapsed)
        return false;
    control->collapsed = &control->ownCollapsed;
    return true;
}
} // namespace

// Returns whether the flag changed; a control that is not showable refuses to be shown. The twin's
// flag is kept equal. Focus and repaint are dealt with only in a window whose layout is live.
bool ZeControl::SetVisible(bool show)
{
    if (flags.visible == show || (show && !flags.showable))
        return false;
    // Has to be read before the flag changes, since afterwards the control no longer counts as
    // shown. The same goes for the focus test below.
    const bool wasShown = IsShown();
    // Whether the focus lies in the branch being hidden: it then moves on to the next tab stop.
    const bool hadFocus = !show && parent && !IsWindow() && HasFocus();
    flags.visible = show;
    if (twin && twin != this)
        twin->flags.visible = show;
    if (!show)
    {
        ForgetHiddenInputLinks();
        if (twin && twin != this)
            twin->ForgetHiddenInputLinks();
    }
    // A control that was already out of sight under a hidden parent sends no second notification.
    if (!show && wasShown)
        SendHideNotification();
    if (!window || !window->flags.layoutLive)
        return true;
    if (hadFocus)
    {
        if (ZeControl* next = GetNextTabStop())
            next->SetFocus();
    }
    // A control that has just been hidden cannot mark itself, because InvalidateRect ignores
    // controls that are not shown. The parent repaints the area instead, and if the parent is the
    // window, it lays itself out again.
    if (!parent)
        Invalidate();
    else if (parent->IsShown())
        parent->RequestRepaint();
    return true;
}

bool ZeControl::IsVisibleWithParents(bool includeTop) const noexcept
{
    for (const ZeControl* c = this; c; c = c->parent)
    {
        // Without includeTop the flag of the topmost control is not looked at, so asking a control
        // that has no parent gives true.
        if (!c->parent && !includeTop)
            break;
        if (!c->flags.visible)
            return false;
    }
    return true;
}

void ZeControl::SendHideNotification()
{
    if (window && window->paintDispatch)
        window->paintDispatch->ControlHidden(this);
    // Controls that keep something running while shown (timers, previews) hear that they are gone.
    ZeControlMessage hidden;
    hidden.code = ZeControlMessage::Hide;
    hidden.target = window;
    RouteMessage(hidden);
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        // Children with their own flag off were not showing before, so their branches are left
        // out.
        if (children[i]->flags.visible)
            children[i]->SendHideNotification();
    }
}

void ZeControl::ShowControls(const ZeArray<ZeControl*>& controls, bool show)
{
    for (int32_t i = 0; i < controls.Count(); ++i)
        controls[i]->SetVisible(show);
}

void ZeControl::EnableControls(const ZeArray<ZeControl*>& controls, bool enable)
{
    for (int32_t i = 0; i < controls.Count(); ++i)
    {
        // Repaints the control, carries the twin and moves a focus that lay in a disabled branch
        // on to the next tab stop.
        controls[i]->SetEnabled(enable);
    }
}

void ZeControl::SetColorizeControls(const ZeArray<ZeControl*>& controls, ZeColor color) noexcept
{
    // Sets the colour and no more; no repaint is requested here.
    for (int32_t i = 0; i < controls.Count(); ++i)
        controls[i]->colorize = color;
}

// Applies the binding here and around the ring, then has the window laid out to fit. When the
// control already has the state, nothing else happens, the ring included. OnCollapsedChanged is
// called for this control and not for the ring's other members.
void ZeControl::SetCollapsed(const ZeBoolBinding& binding)
{
    if (!ApplyCollapsed(this, binding))
        return;
    OnCollapsedChanged(binding);
    // The ring ends at a null link or back at the start; a ring that loops without coming back is
    // walked once.
    for (ZeControl* c = collapseRingNext; c && c != this; c = c->collapseRingNext)
    {
        ApplyCollapsed(c, binding);
        // Example: started at A with links A to B to C to B, the walk handles B and C, then sees
        // that C leads back to B, its first stop, and ends.
        if (c->collapseRingNext == collapseRingNext)
            break;
    }
    if (!window || !window->flags.layoutLive)
        return;
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!parent)
    {
        // A window has no parent to adapt, so it recalculates its own minimal size and carries the
        // result over to its native window.
        flags.minimalSizeValid = false;
        RequestRepaint();
        if (flags.hasNativeWindow && system)
            SyncNativeWindowSize();
        return;
    }
    ZeControl* const win = window;
    const ZeSize before = win->GetShownSize();
    int32_t w = before.width;
    int32_t h = before.height;
    // The reduced size should not be stored as the size the user chose.
    if (flags.collapseShrinksWindow && IsCollapsed())
        win->flags.saveWindowSize = false;
    if (IsCollapsed())
    {
        // Takes back just the growth an earlier expansion caused. If expanding a control from 50
        // to 150 wide grew the window from 400 to 500, collapsing it gives 500 - 100 = 400. A
        // window that had room enough did not grow, and keeps its size. The maximum with 0 stops a
        // collapsed size larger than the full one from widening the window.
        if (flags.grewWindowWidth)
            w -= std::max(0, size.width - collapsedSize.width);
        if (flags.grewWindowHeight)
            h -= std::max(0, size.height - collapsedSize.height);
        if (flags.grewWindowWidth || flags.grewWindowHeight)
            win->size = ZeSize{w, h};
    }
    // Must precede the repaint request, which lays the window out and would otherwise work with
    // the old minimal size.
    win->flags.minimalSizeValid = false;
    win->RequestRepaint();
    if (!IsCollapsed())
    {
        // After an expansion w and h still hold the size from before the layout, so the comparison
        // records, for each axis, whether the window had to grow. The next collapse reads these
        // flags.
        const ZeSize now = win->GetShownSize();
        flags.grewWindowWidth = now.width > w;
        flags.grewWindowHeight = now.height > h;
    }
}

// Replaces the overlay control and returns the former one, which is neither deleted nor removed
// from the children. Null just clears the place. Setting the same control again leaves it marked
// as managed by the layout.
ZeControl* ZeControl::SetOverlayControl(ZeControl* control) noexcept
{
    ZeControl* const previous = overlayControl;
    if (previous && previous != control)
        previous->flags.layoutManaged = false;
    if (control)
        control->flags.layoutManaged = true;
    overlayControl = control;
    return previous;
}

// A control is placed either by an owning layout or as its parent's overlay control, and this
// undoes whichever applies. An emptied layout is deleted only on request; one that still has
// controls stays.
void ZeControl::DetachFromLayout(bool removeEmptyLayout)
{
    if (ZeLayout* layout = ownerLayout)
    {
        layout->RemoveControl(this);
        if (!removeEmptyLayout || !layout->controls.IsEmpty())
            return;
        int32_t at = -1;
        for (int32_t i = 0; parent && i < parent->layouts.Count() && at < 0; ++i)
            at = parent->layouts[i] == layout ? i : -1;
        // The layout must be in the parent's list. The exception comes after the control has left
        // the layout but before the layout is deleted.
        if (at < 0)
            throw ZeException(ZeString(), ZeString("Index out of range."));
        // Taken out of the list before the delete, so the parent never holds a pointer to a
        // deleted layout.
        parent->layouts.RemoveAt(at, true, false);
        delete layout;
    }
    else if (parent && parent->overlayControl == this)
    {
        parent->overlayControl = nullptr;
        flags.layoutManaged = false;
    }
}

void ZeControl::SetCaption(const ZeString& text, int32_t type)
{
    // Content set earlier would win over the text in GetCaptionContent, so it is dropped even when
    // the text stays the same.
    captionContent.reset();
    if (type == captionType && text.CompareNoCase(0, caption, 0, 2147483647) == 0)
        return;
    caption = text;
    // This call also publishes the text to the native window and requests the repaint, so the
    // caption has to be stored first.
    SetCaptionType(type);
}

void ZeControl::SetCaptionType(int32_t type)
{
    captionType = type;
    if (IsWindow() && flags.hasNativeWindow)
    {
        if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
            system->SetCaption(this);
    }
    RequestRepaint();
}

ZeContentPtr ZeControl::SetCaptionContent(const ZeContentPtr& content)
{
    auto holder = std::make_unique<ZeContentPtr>(content);
    // The mark goes on the holder's own copy when the content is shared, so no other holder of
    // the content sees it change.
    const ZeContent* shared = holder->Get();
    if (!shared || (shared->flags & ZeContent::kCaption) == 0)
        holder->Edit().flags |= ZeContent::kCaption;
    captionContent = std::move(holder);
    // Return the stored holder instead of the argument: after the edit it may refer to a different
    // copy, and that one carries the mark.
    return *captionContent;
}

ZeContentPtr ZeControl::GetCaptionContent() const
{
    if (captionContent)
        return *captionContent;
    // Built from the plain text on each call and not kept, so it follows later changes of the
    // caption.
    ZeContentPtr made(caption, 24);
    made.Edit().flags |= ZeContent::kCaption;
    return made;
}

// Puts the children from start onwards into one shared line. Those already in a layout and the
// overlay control are left where they are, and a negative start counts as 0.
void ZeControl::AddLineLayoutForChildren(int32_t start, int32_t direction)
{
    ZeLineLayout* layout = new ZeLineLayout(this, direction);
    for (int32_t i = std::max(0, start); i < children.Count(); ++i)
    {
        ZeControl* child = children[i];
        if (!child->ownerLayout && child != overlayControl)
            layout->AddControl(child);
    }
}

void ZeControl::AddTopLayoutsForChildren(int32_t start)
{
    for (int32_t i = std::max(0, start); i < children.Count(); ++i)
    {
        ZeControl* child = children[i];
        // Unlike the line layout, each child gets a side layout of its own.
        if (!child->ownerLayout && child != overlayControl)
            ZeSideLayout::ZeSideLayout_Top(this)->AddControl(child);
    }
}

// Fills cells from left to right and wraps at the last column. With two columns, three children in
// a new grid go to (0, 0), (1, 0) and (0, 1), and the current cell becomes (1, 1). A grid passed
// in keeps its own column count, so columns is then ignored, and filling starts at the first
// column of its last row.
ZeLayoutGrid* ZeControl::AddChildrenToGridRow(int32_t start, int32_t columns, ZeLayoutGrid* grid)
{
    if (!grid)
        grid = new ZeLayoutGrid(this, columns);
    int32_t row = std::max(0, grid->GetRowCount() - 1);
    int32_t column = 0;
    for (int32_t i = std::max(0, start); i < children.Count(); ++i)
    {
        grid->SetCell(column, row, children[i]);
        if (++column >= grid->GetColumns())
        {
            column = 0;
            ++row;
        }
    }
    // Later additions go on after the children placed here.
    grid->SetCurrentCell(column, row);
    return grid;
}

// A non-empty text stops the use of the parent's help and adds the help button. An empty one
// clears the text but leaves both settings alone; UpdateHelpButton can then remove the button.
void ZeControl::SetHelp(const ZeString& text)
{
    help = text;
    if (text.Length() > 0)
    {
        flags.useParentHelp = false;
        captionButtonSet = static_cast<uint8_t>(captionButtonSet | 8);
    }
}

void ZeControl::AppendHelp(const ZeString& text)
{
    help.Append(text);
    // Tests the added piece, not the combined text, so appending nothing changes no setting.
    if (text.Length() > 0)
    {
        flags.useParentHelp = false;
        captionButtonSet = static_cast<uint8_t>(captionButtonSet | 8);
    }
}

// The argument tells who is asking. For its own sake (true) a control also counts built-in help
// and always looks at its caption buttons and children. When a parent asks (false), built-in help
// is left out, and buttons and children count only with helpFromChildren. The recursion passes
// false, so each level below needs that flag to be searched further.
bool ZeControl::HasHelp(bool ownQuery) const
{
    if (help.Length() > 0)
        return true;
    if (ownQuery)
    {
        if (HasBuiltInHelp())
            return true;
    }
    else if (!flags.helpFromChildren)
    {
        return false;
    }
    for (const ZeCaptionButton* button : captionButtons)
    {
        if (button->shown && button->countsHelp && button->help.Length() > 0)
            return true;
    }
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        const ZeControl* child = children[i];
        if (child->flags.visible && child->flags.helpCountsForParent && child->HasHelp(false))
            return true;
    }
    return false;
}

bool ZeControl::UpdateHelpButton()
{
    const bool has = HasHelp(true);
    // Changes bit 8 and keeps the others: without help, 11 becomes 3. No repaint is requested
    // here.
    captionButtonSet = static_cast<uint8_t>(has ? captionButtonSet | 8 : captionButtonSet & ~8);
    return has;
}

void ZeControl::ShowHelpWindow(bool asked, ZeControl* control)
{
    // The help dialog opens over the window of the control whose help it shows.
    ShowControlHelp(asked, control ? control : this);
}

ZeFont* ZeControl::GetFont()
{
    return ze::detail::StyleServicesFont(this, -1);
}

ZeColor ZeControl::GetColor(int32_t index)
{
    // The current paint state goes along with the index, so the style can answer differently for a
    // disabled or hovered control.
    return ze::detail::StyleServicesColor(this, GetPaintState(), index);
}

// Expands and enables the whole branch and resets a few behaviour flags. The outermost call
// switches layoutLive off, so the calls for the children take the direct path below and do not
// start layouts of their own.
void ZeControl::ResetState()
{
    const auto resetOwnAndChildren = [this]
    {
        SetCollapsed(ZeBoolBinding::Value(false));
        if (!flags.enabled)
        {
            flags.enabled = true;
            // Has no effect while layoutLive is off; the repaint at the end covers that case.
            Invalidate();
            if (twin && twin != this && !twin->flags.enabled)
            {
                twin->flags.enabled = true;
                twin->Invalidate();
            }
        }
        flags.childrenEnabled = true;
        flags.closeOnDeactivate = false;
        flags.autoSaveState = false;
        for (int32_t i = 0; i < children.Count(); ++i)
            children[i]->ResetState();
    };
    // Expanding the collapsed controls of a big window one by one would lay the whole window out
    // once per control; the outermost call holds the layout back and lays the window out once.
    ZeControl* const win = window;
    if (!win || !win->flags.layoutLive)
    {
        resetOwnAndChildren();
        return;
    }
    win->flags.layoutLive = false;
    {
        // Restores the flag however the block is left, also by an exception; otherwise the window
        // would ignore later repaint requests.
        auto restore = ZeScopeExit([win]() noexcept { win->flags.layoutLive = true; });
        resetOwnAndChildren();
    }
    // Follows the block on purpose: RequestRepaint returns at once until layoutLive is on again.
    win->flags.minimalSizeValid = false;
    win->RequestRepaint();
}
