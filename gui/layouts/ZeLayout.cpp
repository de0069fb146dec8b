// ZeLayout: control list, attach and detach, the size rules, spacing and the per-layout word.
#include "gui/layouts/ZeLayout.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/text/format/ZeFormatter.h"
#include "gui/ZeControl.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/layouts/ZeLayout_Internal.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

int32_t ze::detail::LayoutStyleMetric(const ZeControl* control, int32_t index) noexcept
{
    // The style services answer for the style of the control's window (0 without a style); a style
    // that cannot answer leaves the layout without spacing rather than failing the layout pass.
    ZeGuiStyleServices* services = ZeGuiStyleServices::Get();
    if (!control || !services)
        return 0;
    // The function is noexcept, so an exception that got past this block would end the process.
    try
    {
        return services->GetStyleValue(const_cast<ZeControl*>(control), index);
    }
    catch (...)
    {
        return 0;
    }
}

int32_t ze::detail::LayoutLengthAttribute(ZeXMLElement* element)
{
    // GetAttribute names no attribute: it reads the one that the preceding successful HasAttribute
    // found, so call this directly after that test. Negative lengths pass through, as they have a
    // meaning for both the spacing and the default borders.
    return std::clamp(element->GetAttribute().ToInt(), -kMaxLayoutLength, kMaxLayoutLength);
}

ZeLayout::ZeLayout(ZeControl* control)
{
    ZE_ASSERT(control && "a layout needs the control that holds it");
    // Added at the end, which makes the newest layout the one that GetLastLayout and the
    // layout-file loader add controls to.
    control->layouts.Add(this);
}

void ZeLayout::Unregister(ZeControl* control) noexcept
{
    ZeArray<ZeLayout*>& list = control->layouts;
    for (int32_t i = list.Count() - 1; i >= 0; --i)
    {
        if (list[i] == this)
        {
            list.RemoveAt(i, true, false);
            return;
        }
    }
}

ZeLayout* ZeLayout::ZeLayout_Embedded()
{
    // The tag constructor takes no control, so the layout is entered in no control's list and
    // whoever asked for it has to keep the pointer.
    return new ZeLayout(EmbeddedTag{});
}

ZeLayout* ZeLayout::ZeLayout_Copy(const ZeLayout& layout)
{
    auto* copy = new ZeLayout(EmbeddedTag{});
    // Copies the bare pointers. AttachControl would take each control out of the source layout
    // while its list is being walked, and would change the control's owner.
    for (ZeControl* control : layout.controls)
        copy->controls.Add(control);
    copy->space = layout.space;
    copy->defaultBorderX = layout.defaultBorderX;
    copy->defaultBorderY = layout.defaultBorderY;
    return copy;
}

ZeLayout::~ZeLayout()
{
    // As DetachControl for each, without moving the rest of the list up each time.
    for (ZeControl* control : controls)
    {
        if (control)
        {
            control->flags.layoutManaged = false;
            control->ownerLayout = nullptr;
        }
    }
    controls.Free();
}

void ZeLayout::LoadProperties(ZeXMLElement* element)
{
    if (element->HasAttribute("layoutspace"))
        space = ze::detail::LayoutLengthAttribute(element);
    if (element->HasAttribute("deflayoutborderx"))
        defaultBorderX = ze::detail::LayoutLengthAttribute(element);
    if (element->HasAttribute("deflayoutbordery"))
        defaultBorderY = ze::detail::LayoutLengthAttribute(element);
}

void ZeLayout::LoadControlProperties(ZeControl*, ZeXMLElement*)
{
}

// A control that is already in this layout also leaves first, so adding it again moves it to the
// end instead of listing it twice.
void ZeLayout::AttachControl(ZeControl* control)
{
    // A control belongs to one layout at a time: one it is still in lets it go first, so no list
    // or cell keeps a pointer that the control's destructor would not clear.
    if (control->ownerLayout)
        control->ownerLayout->RemoveControl(control);
    control->flags.layoutManaged = true;
    // A negative default means "not set" and keeps the control's own border, while 0 is a real
    // value that removes it.
    if (defaultBorderX >= 0)
        control->layoutBorder.x = defaultBorderX;
    if (defaultBorderY >= 0)
        control->layoutBorder.y = defaultBorderY;
    control->ownerLayout = this;
    controls.Add(control);
}

void ZeLayout::DetachControl(ZeControl* control) noexcept
{
    for (int32_t i = 0; i < controls.Count(); ++i)
    {
        if (controls[i] == control)
        {
            controls.RemoveAt(i, true, false);
            break;
        }
    }
    // Runs even when the control was not in the list. A null control skips this part, but the loop
    // above has still removed one null entry, so RemoveAll gets to the end of a list that contains
    // nulls.
    if (control)
    {
        control->flags.layoutManaged = false;
        control->ownerLayout = nullptr;
    }
}

void ZeLayout::AddControl(ZeControl* control)
{
    AttachControl(control);
    // The word may still hold the cell that a previous layout assigned, which means nothing in
    // this one.
    control->layoutCell = 0;
}

void ZeLayout::SetColumnSpan(ZeControl*, int32_t, bool)
{
}

ZeRect ZeLayout::Place(ZeControl*, ZeRect rect)
{
    return rect;
}

void ZeLayout::Measure(ZeControl*, ZeLayoutMeasure&, ZeSizeRule)
{
}

void ZeLayout::MeasureMinimal(ZeControl* control, ZeLayoutMeasure& measure)
{
    // Both rules go through Measure, so a layout that implements Measure alone answers both.
    Measure(control, measure, ZeSizeRule::Minimal);
}

void ZeLayout::MeasureFull(ZeControl* control, ZeLayoutMeasure& measure)
{
    Measure(control, measure, ZeSizeRule::Full);
}

void ZeLayout::InsertControl(int32_t index, ZeControl* control)
{
    AddControl(control);
    // Layouts that hold no added controls (occupy-border, corner) leave the list as it was: there
    // is no new last control to move.
    const int32_t last = controls.Count() - 1;
    if (last < 0 || controls[last] != control)
        return;
    // Out-of-range indexes are clamped: a negative one puts the control first, one past the end
    // leaves it last.
    int32_t target = index < last ? index : last;
    if (target < 0)
        target = 0;
    // Shifts from the back so that each entry is read before it is overwritten. Inserting D at 1
    // into A B C starts from A B C D, moves C and then B up, and ends as A D B C.
    for (int32_t i = last; i > target; --i)
        controls[i] = controls[i - 1];
    controls[target] = control;
}

void ZeLayout::MoveInOwner(ZeControl* owner, int32_t delta) noexcept
{
    ZeArray<ZeLayout*>& list = owner->layouts;
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        if (list[i] != this)
            continue;
        // Summed in 64 bits so that a huge delta cannot overflow. A target outside the list
        // cancels the move; it is not clamped to an end.
        const int64_t target = int64_t(i) + delta;
        if (target < 0 || target >= list.Count() || target == i)
            return;
        const int32_t to = static_cast<int32_t>(target);
        const int32_t step = to > i ? 1 : -1;
        // Closes the gap one neighbour at a time. Moving L0 by 2 in L0 L1 L2 L3 gives L1 L2 L0 L3.
        for (int32_t k = i; k != to; k += step)
            list[k] = list[k + step];
        list[to] = this;
        return;
    }
}

void ZeLayout::SetDefaultBorders(int32_t x, int32_t y) noexcept
{
    // Affects only controls attached from now on; those already in the layout keep their borders.
    defaultBorderX = x;
    defaultBorderY = y;
}

void ZeLayout::SetRatioYOfAll(int32_t value) noexcept
{
    for (ZeControl* control : controls)
        control->layoutRatio.y = value;
}

void ZeLayout::NumberControls() noexcept
{
    // Overwrites any ratio stored there with the list position, counted from 0. The numbers go
    // stale once controls are inserted or removed.
    for (int32_t i = 0; i < controls.Count(); ++i)
        controls[i]->layoutRatio.x = i;
}

void ZeLayout::RemoveAll() noexcept
{
    while (!controls.IsEmpty())
        DetachControl(controls[0]);
}

void ZeLayout::DeleteAll() noexcept
{
    // Takes the front entry each time instead of walking by index, because a control's destructor
    // may shorten this list.
    while (!controls.IsEmpty())
    {
        ZeControl* first = controls[0];
        delete first;
        // A control whose destructor did not leave this list (it was held by another owner layout)
        // is still taken out, so the loop always ends.
        if (!controls.IsEmpty() && controls[0] == first)
            controls.RemoveAt(0, true, false);
    }
}

// Shows the given control and hides the rest; null, or a control that is not in the list, hides
// them all.
void ZeLayout::ShowOnly(ZeControl* control, bool relayout)
{
    if (controls.IsEmpty())
        return;
    ZeControl* host = control ? control->parent : controls[0]->parent;
    ZeControl* win = host ? host->window : nullptr;
    if (!win)
    {
        for (int32_t i = 0; i < controls.Count(); ++i)
            controls[i]->SetVisible(controls[i] == control);
        return;
    }
    // Each show or hide alone would start a repaint of its own; the switch repaints once.
    {
        // Restores the flag when the block ends, also when SetVisible throws. The block must close
        // before the test below, which would otherwise read the lowered flag and always return.
        struct LiveFlagHold
        {
            ZeControl* window;
            bool saved;
            ~LiveFlagHold() { window->flags.layoutLive = saved; }
        } hold{win, win->flags.layoutLive};
        win->flags.layoutLive = false;
        for (int32_t i = 0; i < controls.Count(); ++i)
            controls[i]->SetVisible(controls[i] == control);
    }
    if (!relayout || !win->flags.layoutLive)
        return;
    // A switch directly inside the window lays the whole window out again. Deeper down, a repaint
    // and new clip rectangles for the host are enough, and a hidden host needs neither.
    if (host == win)
    {
        host->LayoutWindow();
    }
    else if (host->flags.visible)
    {
        host->Invalidate();
        host->UpdateClipRectsRecursive();
    }
}

ZeLayout* ZeLayout::GetLastLayout(const ZeControl* control)
{
    // An empty list is an error here, whereas LastOrNewGrid answers it by creating a grid.
    if (control->layouts.IsEmpty())
    {
        throw ZeException(ZeString(),
                          ZeFormatter(ZeString("The control \"{0}\" has no layout to add to.")).AddString(control->id),
                          1);
    }
    return control->layouts[control->layouts.Count() - 1];
}

ZeLayout* ZeLayout::LastOrNewGrid(ZeControl* control, int32_t columns)
{
    // The new grid enters itself in the control's list, so the next call returns that same grid.
    // With a layout present, columns is ignored and the result need not be a grid.
    if (control->layouts.IsEmpty())
        return new ZeLayoutGrid(control, columns);
    return control->layouts[control->layouts.Count() - 1];
}

int32_t ZeLayout::GetSpacing(bool zeroWhenEmpty) const
{
    return GetSpacingFor(true, zeroWhenEmpty);
}

int32_t ZeLayout::GetSpacingFor(bool layoutMetric, bool zeroWhenEmpty) const
{
    // Without a control there is none to ask the style for, so only the layout's own space counts.
    if (controls.IsEmpty())
        return zeroWhenEmpty ? 0 : std::max(0, space);
    const ZeControl* first = controls[0];
    const int32_t metric = ze::detail::LayoutStyleMetric(first, layoutMetric ? ze::detail::kDefLayoutSpace
                                                                             : ze::detail::kDefGridLayoutSpace);
    // The space is an offset to the style's metric and may be negative: metric 4 with space 2
    // gives 6, with space -6 it gives 0.
    return std::max(0, metric + space);
}

ZeSize ZeLayout::GetFullSize(ZeControl* control, ZeSize& requiredInner)
{
    ZeLayoutMeasure measure;
    MeasureFull(control, measure);
    requiredInner = {measure.requiredWidth, measure.requiredHeight};
    // Two sizes leave this method: the consumed one as the result, the required one through
    // requiredInner.
    return {measure.consumedWidth, measure.consumedHeight};
}

ZeSize ZeLayout::GetMinimalSize(ZeControl* control, ZeSize& requiredInner)
{
    ZeLayoutMeasure measure;
    MeasureMinimal(control, measure);
    requiredInner = {measure.requiredWidth, measure.requiredHeight};
    return {measure.consumedWidth, measure.consumedHeight};
}

int32_t ZeLayout::GetCellWord(const ZeControl* control) noexcept
{
    return control->layoutCell;
}

void ZeLayout::SetCellWord(ZeControl* control, int32_t value) noexcept
{
    control->layoutCell = value;
}

int16_t ZeLayout::GetCellLow(const ZeControl* control) noexcept
{
    return static_cast<int16_t>(GetCellLowUnsigned(control));
}

int16_t ZeLayout::GetCellHigh(const ZeControl* control) noexcept
{
    return static_cast<int16_t>(GetCellHighUnsigned(control));
}

uint16_t ZeLayout::GetCellLowUnsigned(const ZeControl* control) noexcept
{
    return static_cast<uint16_t>(static_cast<uint32_t>(control->layoutCell) & 0xFFFFu);
}

uint16_t ZeLayout::GetCellHighUnsigned(const ZeControl* control) noexcept
{
    // Shifted as unsigned so that a negative word does not drag its sign along. The word
    // 0x00030002 holds 3 in the high half and 2 in the low one.
    return static_cast<uint16_t>(static_cast<uint32_t>(control->layoutCell) >> 16);
}

void ZeLayout::SetCellLow(ZeControl* control, int16_t value) noexcept
{
    const uint32_t word = static_cast<uint32_t>(control->layoutCell);
    // The value passes through uint16_t because a negative one would otherwise widen to ones in
    // the high half too. Setting -1 in 0x00030002 gives 0x0003FFFF.
    control->layoutCell = static_cast<int32_t>((word & 0xFFFF0000u) | static_cast<uint16_t>(value));
}

void ZeLayout::SetCellHigh(ZeControl* control, int16_t value) noexcept
{
    const uint32_t word = static_cast<uint32_t>(control->layoutCell);
    control->layoutCell = static_cast<int32_t>((word & 0xFFFFu) | (uint32_t(static_cast<uint16_t>(value)) << 16));
}

// With minimal width 50, current width 80 and border 4, the Full rule gives 88. The Minimal rule
// gives 88 for ratio 0 but 58 for any other ratio, as such a control may shrink to its minimum. A
// plastic control ignores its current width and gives 58 under both rules. The border counts on
// both sides.
int32_t ZeLayout::WidthByRule(const ZeControl* c, ZeSizeRule rule) noexcept
{
    const bool isCollapsed = ze::detail::IsCollapsed(c);
    int32_t w;
    if (rule == ZeSizeRule::Full)
    {
        w = c->minimalSize.width;
        if (!c->flags.plastic)
            w = std::max(w, isCollapsed ? std::max(c->size.width, c->collapsedSize.width) : c->size.width);
    }
    else if (isCollapsed)
        w = c->collapsedSize.width;
    else
    {
        w = c->minimalSize.width;
        if (ze::detail::RatioX(c) == 0 && !c->flags.plastic)
            w = std::max(w, c->size.width);
    }
    return w + 2 * c->effectiveBorder.x;
}

// Differs from the width for a collapsed control under the Full rule: its minimal and expanded
// heights drop out, while its width still counts both. With minimal height 100, current 200 and
// collapsed 20, it takes 20 plus borders, or the borders alone when plastic.
int32_t ZeLayout::HeightByRule(const ZeControl* c, ZeSizeRule rule) noexcept
{
    const bool isCollapsed = ze::detail::IsCollapsed(c);
    int32_t h;
    if (rule == ZeSizeRule::Full)
    {
        h = isCollapsed ? 0 : c->minimalSize.height;
        if (!c->flags.plastic)
            h = std::max(h, isCollapsed ? c->collapsedSize.height : c->size.height);
    }
    else if (isCollapsed)
        h = c->collapsedSize.height;
    else
    {
        h = c->minimalSize.height;
        if (ze::detail::RatioY(c) == 0 && !c->flags.plastic)
            h = std::max(h, c->size.height);
    }
    return h + 2 * c->effectiveBorder.y;
}
