// ZeSideLayout and ZeLineLayout: controls in a strip, fixed ones at their size and weighted ones
// sharing the length that is left by their layout ratios.
#include "gui/layouts/ZeLayout.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout_Internal.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <climits>

using ze::detail::ClampToInt;
using ze::detail::IsCollapsed;
using ze::detail::IsVisible;
using ze::detail::RatioX;
using ze::detail::RatioY;

namespace
{
// Lays out controls in a strip along one axis, either cut from one edge of a rectangle
// (ZeSideLayout) or filling the whole of it (ZeLineLayout). A summing pass collects fixed lengths
// and weights first; its results then feed the minimal-length calculation when measuring, or the
// distribution pass when placing. The arithmetic sits in free functions that take a StripAxis, and
// the vertical and horizontal members just pick the axis. Summing has to run before distribution,
// because it also writes the length of plastic controls into their size. Place returns the
// rectangle that is left over, which for a line is an empty one.
[[noreturn]] void ThrowInvalidDirection()
{
    throw ZeException(ZeString(), ZeString("Invalid side-layout direction."), 1);
}

// One weighted control's share of the amount left: ratio x amount / weight from what is left, so
// the last weighted control absorbs the rounding.
int32_t WeightedShare(int32_t ratio, int32_t amount, int32_t weight) noexcept
{
    // The product is formed in 64 bits so that a large ratio times a large amount cannot overflow.
    // With amount 100 and three ratios of 1, the caller gets 100 / 3 = 33, then 67 / 2 = 33, then
    // 34 / 1 = 34, which adds up to 100 again. A weight of zero gives 0 instead of a division by
    // zero.
    return weight > 0 ? ClampToInt(int64_t(ratio) * amount / weight) : 0;
}
} // namespace

ZeSideLayout::ZeSideLayout(ZeControl* control, int32_t sideDirection)
    : ZeLayout(control)
    , direction(sideDirection)
{
}

ZeSideLayout* ZeSideLayout::ZeSideLayout_Inline(ZeControl* control, int32_t direction)
{
    // The object is a line layout behind a side-layout pointer, so the direction is read the way
    // ZeLineLayout reads it: 0 runs horizontally, whereas a plain side layout takes 0 as a
    // vertical strip at the left edge.
    return new ZeLineLayout(control, direction);
}

void ZeSideLayout::LoadControlProperties(ZeControl* control, ZeXMLElement* element)
{
    // The cell word is an extra gap after the control, added to the spacing by both SumStrip and
    // Distribute. Without the attribute the word keeps the value it has.
    if (element->HasAttribute("space"))
        SetCellWord(control, ze::detail::LayoutLengthAttribute(element));
}

namespace
{
// One axis of a strip. The vertical form stacks controls top to bottom and reads heights, vertical
// ratios, borders and caps; the horizontal form reads the same along x.
struct StripAxis
{
    bool vertical;

    int32_t Ratio(const ZeControl* c) const noexcept { return vertical ? RatioY(c) : RatioX(c); }
    int32_t ByRule(const ZeControl* c, ZeSizeRule rule) const noexcept
    {
        return vertical ? ZeLayout::HeightByRule(c, rule) : ZeLayout::WidthByRule(c, rule);
    }
    int32_t Along(const ZeSize& size) const noexcept { return vertical ? size.height : size.width; }
    // Gives a reference because SumStrip stores the computed length of a plastic control through
    // it.
    int32_t& AlongOf(ZeSize& size) const noexcept { return vertical ? size.height : size.width; }
    int32_t Border(const ZeControl* c) const noexcept { return vertical ? c->effectiveBorder.y : c->effectiveBorder.x; }
    // The border on the sides across the strip. SumStrip takes it off twice: a thickness of 40
    // with a border of 3 leaves 34 for the inside of a plastic control.
    int32_t BorderAcross(const ZeControl* c) const noexcept
    {
        return vertical ? c->effectiveBorder.x : c->effectiveBorder.y;
    }
    // Only the vertical form looks at collapse when it sorts fixed from weighted controls.
    bool IsFixed(const ZeControl* c) const noexcept { return Ratio(c) == 0 || (vertical && IsCollapsed(c)); }
    // A fixed control's length: the vertical form its collapsed height when collapsed, else its
    // height; the horizontal form its width, raised to its collapsed width when collapsed.
    int32_t FixedLength(const ZeControl* c) const noexcept
    {
        int32_t length;
        if (vertical)
            length = IsCollapsed(c) ? c->collapsedSize.height : c->size.height;
        else
            length = IsCollapsed(c) ? std::max(c->size.width, c->collapsedSize.width) : c->size.width;
        // The border counts at both ends. In a vertical strip a collapsed control with height 100,
        // collapsed height 20 and border 2 takes 24; in a horizontal one a collapsed control with
        // width 50, collapsed width 70 and border 2 takes 74.
        return length + 2 * Border(c);
    }
    // A weighted control's share capped at its maximal length (resizable) or its minimal length
    // (not); the cap counts below INT_MAX and is scaled by the style first.
    int32_t Capped(const ZeControl* c, int32_t share) const noexcept
    {
        const bool resizable = vertical ? c->flags.resizableHeight : c->flags.resizableWidth;
        const int32_t cap = resizable ? Along(c->maximalSize) : Along(c->minimalSize);
        // INT32_MAX means no cap. It is tested before the scaling, which would turn it into an
        // ordinary number.
        if (cap >= INT32_MAX)
            return share;
        return std::min(share, vertical ? c->ScaleHeight(cap) : c->ScaleWidth(cap));
    }
    // Start and End refer into the caller's rectangle, so Distribute can both read the strip's
    // ends and set a cell's ends through them. The end coordinate is inclusive.
    int32_t& Start(ZeRect& r) const noexcept { return vertical ? r.y1 : r.x1; }
    int32_t& End(ZeRect& r) const noexcept { return vertical ? r.y2 : r.x2; }
};

// Finds the largest extent among the visible controls and returns how many of them count. A
// control flagged notCounted still raises the extent but not the count, so the extent can be
// positive while the result is 0. Place and Measure go by the count when they decide whether there
// is a strip at all.
int32_t MaxChildExtent(const ZeArray<ZeControl*>& controls, bool widths, ZeSizeRule rule, int32_t& extent) noexcept
{
    int32_t counted = 0;
    extent = 0;
    for (const ZeControl* c : controls)
    {
        if (!IsVisible(c))
            continue;
        extent = std::max(extent, widths ? ZeLayout::WidthByRule(c, rule) : ZeLayout::HeightByRule(c, rule));
        if (!c->flags.notCounted)
            ++counted;
    }
    return counted;
}

// Sorts the visible controls into fixed length, weight and the two plastic sums, and returns how
// many are visible, notCounted ones included. The fixed sum holds one spacing per visible control,
// which is one more than there are gaps; MinStretch and Distribute take that one off again. Three
// fixed controls of 20 with spacing 5 give 75, of which 70 is real length.
int32_t SumStrip(const ZeArray<ZeControl*>& controls, StripAxis axis, int32_t thickness, ZeSizeRule rule,
                 int32_t spacing, ZeSideLayout::StripSums& sums)
{
    sums = {};
    int32_t visible = 0;
    for (ZeControl* c : controls)
    {
        if (!IsVisible(c))
            continue;
        ++visible;
        const int32_t ratio = axis.Ratio(c);
        // Plastic is tested before fixed, so a plastic control's length goes to its own sums and
        // not into the fixed one. The callers decide which of these sums they add.
        if (c->flags.plastic)
        {
            // The length along the strip that belongs to the thickness across it.
            const int32_t outer = c->GetPlasticExtent(axis.vertical ? 0 : 1, thickness - 2 * axis.BorderAcross(c));
            // The length is stored in the control itself. Distribute later reads it from there
            // through FixedLength when the control has no ratio, so a sum that was skipped would
            // leave an old size in use.
            axis.AlongOf(c->size) = outer;
            (ratio != 0 ? sums.plasticWithRatio : sums.plasticWithoutRatio) += outer;
            // A plastic control with a ratio takes part in the sharing as well; for a ratio of 0
            // this adds nothing.
            sums.weight += ratio;
        }
        else if (axis.IsFixed(c))
            sums.fixed += axis.ByRule(c, rule);
        else
            sums.weight += ratio;
        // The gaps belong to the fixed part for plastic and weighted controls too, because no gap
        // is ever shared out by weight.
        sums.fixed += spacing + ZeLayout::GetCellWord(c);
    }
    return visible;
}

// Finds the shortest strip in which the shares reach the length that the rule asks for. A control
// of length L and ratio r needs a shared amount of L x weight / r, and the largest such need wins.
// Lengths 30 and 40 with ratios 1 and 2 give 90 and 60, so 90 is needed; with a fixed sum of 25
// and spacing 5 the result is 25 + 90 - 5 = 110.
int32_t MinStretch(const ZeArray<ZeControl*>& controls, StripAxis axis, int32_t fixed, int32_t weight, ZeSizeRule rule,
                   int32_t spacing) noexcept
{
    int64_t most = 0;
    if (weight != 0)
    {
        for (const ZeControl* c : controls)
        {
            const int32_t ratio = axis.Ratio(c);
            // Leaves out what SumStrip has put elsewhere: plastic controls have their own sums,
            // and a collapsed control in a vertical strip is in the fixed one. Skipping ratios of
            // zero or less also keeps the division below valid.
            if (!IsVisible(c) || c->flags.plastic || ratio <= 0 || (axis.vertical && IsCollapsed(c)))
                continue;
            most = std::max(most, int64_t(axis.ByRule(c, rule)) * weight / ratio);
        }
    }
    // Takes off the spacing counted after the last control. For a strip without visible controls
    // this would be negative, hence the lower bound of 0.
    return ClampToInt(std::max<int64_t>(0, int64_t(fixed) + most - spacing));
}

// The length an aspect-keeping control of a horizontal strip takes: as wide as its minimal aspect
// allows in the strip's height, leaving the minimal widths of the controls after it.
int32_t AspectLength(const ZeArray<ZeControl*>& controls, int32_t index, int32_t amount, ZeRect strip) noexcept
{
    const ZeControl* c = controls[index];
    int64_t after = 0;
    // The loop tolerates null entries, and it reserves the minimal width of a later control
    // whether or not that control is visible.
    for (int32_t j = index + 1; j < controls.Count(); ++j)
        after += controls[j] ? controls[j]->minimalSize.width : 0;
    const int64_t room = int64_t(amount) - after;
    // Both candidates stay multiplied by the minimal height, so the smaller one is chosen before
    // the single division. With a minimal size of 40 x 20, an inner height of 50 and room for 200,
    // that is min(4000, 2000) / 20 = 100, the 2:1 aspect. The caller makes sure that the minimal
    // height is above zero.
    const int64_t byHeight = int64_t(strip.GetHeight() - 2 * c->effectiveBorder.y) * c->minimalSize.width;
    return ClampToInt(std::max<int64_t>(0, std::min(room * c->minimalSize.height, byHeight) / c->minimalSize.height));
}

// Walks the controls from one end of the strip to the other and places each visible one in a cell
// of the strip's full thickness. The fixed sum must still hold one spacing per visible control, as
// SumStrip leaves it. Amount and weight shrink together along the way, so each share is worked out
// from what is still undivided.
void Distribute(const ZeArray<ZeControl*>& controls, StripAxis axis, bool reversed, ZeRect strip, int32_t fixed,
                int32_t weight, int32_t spacing)
{
    // With one visible control, it takes the whole strip.
    int32_t visible = 0;
    ZeControl* only = nullptr;
    bool aspectMode = false;
    for (ZeControl* c : controls)
    {
        if (!IsVisible(c))
            continue;
        ++visible;
        // Holds the last visible control found; it is used when there is exactly one, and then it
        // is that one.
        only = c;
        aspectMode |= c->flags.layoutSaveRatioX || c->flags.layoutSaveRatioY;
    }
    // A single control gets the strip as it is: ratio, caps, fixed length and cell word have no
    // effect here.
    if (visible == 1)
        only->PlaceOverlayControl(strip);
    if (visible < 2)
        return;

    const int32_t length = axis.vertical ? strip.GetHeight() : strip.GetWidth();
    // The fixed sum has one spacing too many, so it is added back: length 200, fixed 75 and
    // spacing 5 leave 200 - 70 = 130 to share. If a visible control keeps its aspect, the walk
    // starts with the whole length less one spacing instead. The lower bound of 0 keeps shares
    // from going negative in a strip that is too short.
    int32_t amount = std::max(0, length - (aspectMode ? spacing : fixed - spacing));
    const int32_t count = controls.Count();
    int32_t position = reversed ? axis.End(strip) : axis.Start(strip);
    const int32_t stripStart = axis.Start(strip);
    for (int32_t k = 0; k < count; ++k)
    {
        // The index is the place in the list for both directions. A decoration at index 0 of a
        // reversed horizontal strip therefore comes last and takes the pixels from the strip's
        // start up to position: with start 0 and position 29 that is 30.
        const int32_t index = reversed ? count - 1 - k : k;
        ZeControl* c = controls[index];
        if (!IsVisible(c))
            continue;
        const int32_t ratio = axis.Ratio(c);
        int32_t extent;
        // The tests for a positive minimal size protect the division in AspectLength; a control
        // without one is treated like an ordinary control below.
        if (!axis.vertical && (c->flags.layoutSaveRatioX || c->flags.layoutSaveRatioY) && c->minimalSize.width > 0 &&
            c->minimalSize.height > 0)
        {
            extent = AspectLength(controls, index, amount, strip);
            // The length and the ratio both leave the pool, so the weighted controls that follow
            // share just the remainder.
            amount -= extent;
            weight -= ratio;
        }
        else if (!axis.vertical && index == 0 && c->flags.decoration)
            extent = position - stripStart + 1;
        else if (axis.IsFixed(c))
            extent = axis.FixedLength(c);
        else
        {
            // With amount 100, two ratios of 1 and a cap of 30 on the first control, the first
            // share is 50 but its extent is 30. The second control still gets 50, and 20 pixels
            // stay empty.
            const int32_t share = WeightedShare(ratio, amount, weight);
            extent = axis.Capped(c, share);
            // What a capped control leaves stays unused: the others keep their own shares.
            amount -= share;
            weight -= ratio;
        }
        ZeRect cell = strip;
        if (reversed)
        {
            // The position is the last free pixel when going backwards. From 99, an extent of 30
            // fills 70 to 99, and with spacing 5 and no cell word the next control ends at 64.
            axis.End(cell) = position;
            axis.Start(cell) = position - extent + 1;
            position = axis.Start(cell) - 1 - ZeLayout::GetCellWord(c) - spacing;
        }
        else
        {
            // Going forwards, the position is the first free pixel. From 0, an extent of 30 fills
            // 0 to 29, and with spacing 5 and no cell word the next control starts at 35.
            axis.Start(cell) = position;
            axis.End(cell) = position + extent - 1;
            position = axis.End(cell) + 1 + ZeLayout::GetCellWord(c) + spacing;
        }
        c->PlaceOverlayControl(cell);
    }
}

constexpr StripAxis kVertical{true};
constexpr StripAxis kHorizontal{false};
} // namespace

int32_t ZeSideLayout::MaxChildWidth(ZeSizeRule rule, int32_t& width) const noexcept
{
    return MaxChildExtent(controls, true, rule, width);
}

int32_t ZeSideLayout::MaxChildHeight(ZeSizeRule rule, int32_t& height) const noexcept
{
    return MaxChildExtent(controls, false, rule, height);
}

// Not const, because summing writes the computed size into plastic controls. The thickness is a
// width here and the sums are heights; SumHorizontal has it the other way round.
int32_t ZeSideLayout::SumVertical(int32_t thickness, ZeSizeRule rule, int32_t spacing, StripSums& sums)
{
    return SumStrip(controls, kVertical, thickness, rule, spacing, sums);
}

int32_t ZeSideLayout::SumHorizontal(int32_t thickness, ZeSizeRule rule, int32_t spacing, StripSums& sums)
{
    return SumStrip(controls, kHorizontal, thickness, rule, spacing, sums);
}

int32_t ZeSideLayout::MinStretchHeight(int32_t fixed, int32_t weight, ZeSizeRule rule, int32_t spacing) const noexcept
{
    return MinStretch(controls, kVertical, fixed, weight, rule, spacing);
}

int32_t ZeSideLayout::MinStretchWidth(int32_t fixed, int32_t weight, ZeSizeRule rule, int32_t spacing) const noexcept
{
    return MinStretch(controls, kHorizontal, fixed, weight, rule, spacing);
}

void ZeSideLayout::DistributeVertically(ZeRect strip, int32_t fixed, int32_t weight, int32_t spacing)
{
    Distribute(controls, kVertical, reversed, strip, fixed, weight, spacing);
}

void ZeSideLayout::DistributeHorizontally(ZeRect strip, int32_t fixed, int32_t weight, int32_t spacing)
{
    Distribute(controls, kHorizontal, reversed, strip, fixed, weight, spacing);
}

// Derives the minimal size across the strip from the length along it, when the strip holds a lone
// plastic control. Place and MeasureMinimal call it before they ask for the thickness. The list
// itself must have one entry, so even a hidden second control turns this off.
void ZeSideLayout::AdaptSinglePlastic(int32_t length)
{
    if (controls.Count() != 1)
        return;
    ZeControl* only = controls[0];
    if (!IsVisible(only) || !only->flags.plastic)
        return;
    if (direction < 2)
        only->minimalSize.width = only->GetPlasticExtent(1, length);
    else
        only->minimalSize.height = only->GetPlasticExtent(0, length);
}

// Cuts a strip as thick as the largest visible control off one edge, places the controls in it and
// returns the rest. The direction names the edge: 0 left, 1 right, 2 top, 3 bottom.
ZeRect ZeSideLayout::Place(ZeControl*, ZeRect rect)
{
    // An empty list returns before the direction is checked, so a wrong direction throws once
    // there are controls.
    if (controls.IsEmpty())
        return rect;
    if (direction < 0 || direction > 3)
        ThrowInvalidDirection();
    const bool vertical = direction < 2;
    AdaptSinglePlastic(vertical ? rect.GetHeight() : rect.GetWidth());
    int32_t thickness = 0;
    const int32_t counted =
        vertical ? MaxChildWidth(ZeSizeRule::Full, thickness) : MaxChildHeight(ZeSizeRule::Full, thickness);
    // Without a counted control the rectangle goes back whole and nothing is placed.
    if (counted == 0)
        return rect;
    const int32_t spacing = GetSpacing(true);
    StripSums sums;
    if (vertical)
        SumVertical(thickness, ZeSizeRule::Full, spacing, sums);
    else
        SumHorizontal(thickness, ZeSizeRule::Full, spacing, sums);
    if (thickness <= 0)
        return rect;
    // The strip is a copy taken before the edges move; the switch then narrows the copy to the
    // strip and rect to the remainder.
    ZeRect strip = rect;
    switch (direction)
    {
    case 0:
        // The coordinates are inclusive. For x from 0 to 199, thickness 50 and spacing 5, the
        // strip is 0 to 49 and the remainder starts at 55.
        strip.x2 = rect.x1 + thickness - 1;
        rect.x1 += thickness + spacing;
        break;
    case 1:
        // At the right edge the same numbers give a strip from 150 to 199 and a remainder that
        // ends at 144.
        strip.x1 = rect.x2 - thickness + 1;
        rect.x2 -= thickness + spacing;
        break;
    case 2:
        strip.y2 = rect.y1 + thickness - 1;
        rect.y1 += thickness + spacing;
        break;
    // Direction 3 is the one value that gets here, since the range was checked above.
    default:
        strip.y1 = rect.y2 - thickness + 1;
        rect.y2 -= thickness + spacing;
        break;
    }
    if (vertical)
        DistributeVertically(strip, sums.fixed, sums.weight, spacing);
    else
        DistributeHorizontally(strip, sums.fixed, sums.weight, spacing);
    return rect;
}

// Takes the strip and its spacing out of the size still required across it, and raises the
// required size along it to what the strip needs. Without a counted control, or with a thickness
// below 1, the measure stays untouched.
void ZeSideLayout::Measure(ZeControl*, ZeLayoutMeasure& m, ZeSizeRule rule)
{
    if (controls.IsEmpty())
        return;
    if (direction < 0 || direction > 3)
        ThrowInvalidDirection();
    const int32_t spacing = GetSpacing(true);
    StripSums sums;
    int32_t thickness = 0;
    if (direction < 2)
    {
        if (MaxChildWidth(rule, thickness) == 0 || thickness < 1)
            return;
        SumVertical(thickness, rule, spacing, sums);
        const int32_t length = MinStretchHeight(sums.fixed + sums.plasticWithoutRatio, sums.weight, rule, spacing);
        m.consumedWidth += spacing + thickness;
        m.requiredWidth -= spacing + thickness;
        // The surplus is the part of the spacing that goes beyond the requirement, so it must be
        // read before the negative value is raised to 0. With 53 required, thickness 50 and
        // spacing 5, the requirement falls to -2 and the surplus is 2; with 20 required it falls
        // to -35 and the surplus stops at 5.
        const int32_t surplus = std::clamp(-m.requiredWidth, 0, spacing);
        (direction == 0 ? m.surplusLeft : m.surplusRight) = surplus;
        m.surplusTop = m.surplusBottom = 0;
        m.requiredWidth = std::max(0, m.requiredWidth);
        m.requiredHeight = std::max(m.requiredHeight, length);
    }
    else
    {
        if (MaxChildHeight(rule, thickness) == 0 || thickness < 1)
            return;
        SumHorizontal(thickness, rule, spacing, sums);
        const int32_t length = MinStretchWidth(sums.fixed + sums.plasticWithoutRatio, sums.weight, rule, spacing);
        m.consumedHeight += spacing + thickness;
        m.requiredHeight -= spacing + thickness;
        // The same along y: 40 required, thickness 38 and spacing 5 give -3, so the surplus is 3
        // at the strip's own edge.
        const int32_t surplus = std::clamp(-m.requiredHeight, 0, spacing);
        (direction == 2 ? m.surplusTop : m.surplusBottom) = surplus;
        m.surplusLeft = m.surplusRight = 0;
        m.requiredHeight = std::max(0, m.requiredHeight);
        m.requiredWidth = std::max(m.requiredWidth, length);
    }
}

void ZeSideLayout::MeasureMinimal(ZeControl* control, ZeLayoutMeasure& measure)
{
    // Checks the direction without throwing, and leaves the exception to Measure. No rectangle
    // exists yet at this point, so the control's scaled minimal client size serves as the strip's
    // length.
    if (control && !controls.IsEmpty() && direction >= 0 && direction <= 3)
    {
        AdaptSinglePlastic(direction < 2 ? control->ScaleHeight(control->minimalClientSize.height)
                                         : control->ScaleWidth(control->minimalClientSize.width));
    }
    Measure(control, measure, ZeSizeRule::Minimal);
}

// Answers for the strip's own axis alone: 2 for height in a vertical strip, 1 for width in a
// horizontal one. A control counts if it is visible, has a ratio along that axis and can itself be
// resized there; the first such control settles the answer.
uint8_t ZeSideLayout::GetResizeFlags()
{
    const bool vertical = direction < 2;
    for (ZeControl* c : controls)
    {
        if (!IsVisible(c))
            continue;
        if (vertical && RatioY(c) > 0 && (c->GetResizeFlags() & 2))
            return 2;
        if (!vertical && RatioX(c) > 0 && (c->GetResizeFlags() & 1))
            return 1;
    }
    return 0;
}

ZeLineLayout::ZeLineLayout(ZeControl* control, int32_t lineDirection)
    : ZeSideLayout(control)
{
    // Set after the base constructor has run, so the value given here replaces the one the base
    // starts with.
    direction = lineDirection;
}

ZeLineLayout::ZeLineLayout(EmbeddedTag tag, int32_t lineDirection) noexcept
    : ZeSideLayout(tag)
{
    direction = lineDirection;
}

ZeLineLayout* ZeLineLayout::ZeLineLayout_Embedded(int32_t lineDirection)
{
    return new ZeLineLayout(EmbeddedTag{}, lineDirection);
}

// Turns a horizontal line vertical and the reverse once no visible control is left open, provided
// flipWhenCollapsed is set. One visible control that is not collapsed keeps the set direction. A
// list without visible controls flips too.
int32_t ZeLineLayout::GetEffectiveDirection() const noexcept
{
    if (!flipWhenCollapsed)
        return direction;
    for (const ZeControl* c : controls)
    {
        if (IsVisible(c) && !IsCollapsed(c))
            return direction;
    }
    return direction == 0 ? 1 : direction == 1 ? 0 : direction;
}

ZeRect ZeLineLayout::Place(ZeControl*, ZeRect rect)
{
    const int32_t spacing = GetSpacing(true);
    StripSums sums;
    // Direction 0 runs horizontally and the other values run vertically; unlike in the side
    // layout, no value throws.
    if (GetEffectiveDirection() == 0)
    {
        // Plastic controls without a ratio are placed at their own length, so that length must
        // come off before sharing. Those with a ratio take their length from the weight instead.
        if (SumHorizontal(rect.GetHeight(), ZeSizeRule::Full, spacing, sums) > 0)
            DistributeHorizontally(rect, sums.fixed + sums.plasticWithoutRatio, sums.weight, spacing);
    }
    else if (SumVertical(rect.GetWidth(), ZeSizeRule::Full, spacing, sums) > 0)
        DistributeVertically(rect, sums.fixed + sums.plasticWithoutRatio, sums.weight, spacing);
    // With inclusive ends this is an empty rectangle. It is returned even if no control was
    // visible, so a line leaves no room for a layout after it.
    return ZeRect{0, 0, -1, -1};
}

void ZeLineLayout::Measure(ZeControl*, ZeLayoutMeasure& m, ZeSizeRule rule)
{
    if (controls.IsEmpty())
        return;
    const int32_t spacing = GetSpacing(true);
    StripSums sums;
    int32_t thickness = 0;
    if (GetEffectiveDirection() == 0)
    {
        if (MaxChildHeight(rule, thickness) == 0)
        {
            m.ClearSurpluses();
            return;
        }
        SumHorizontal(thickness, rule, spacing, sums);
        // Both plastic sums are added here, whereas Place adds one: MinStretch skips plastic
        // controls, so the length of those with a ratio would otherwise be missing from the
        // minimum.
        const int32_t length =
            MinStretchWidth(sums.fixed + sums.plasticWithRatio + sums.plasticWithoutRatio, sums.weight, rule, spacing);
        // Only the line's thickness is counted across: Place hands the whole rectangle to the
        // line and nothing is ever placed after it, so a spacing counted here would be room
        // that no control uses and that the owner's controls would grow into.
        m.consumedHeight += thickness;
        // The bound keeps a line thicker than the requirement from making it negative: 30 required
        // and thickness 40 give 0.
        m.requiredHeight = std::max(0, m.requiredHeight - thickness);
        m.requiredWidth = std::max(m.requiredWidth, length);
    }
    else
    {
        if (MaxChildWidth(rule, thickness) == 0)
        {
            m.ClearSurpluses();
            return;
        }
        SumVertical(thickness, rule, spacing, sums);
        const int32_t length =
            MinStretchHeight(sums.fixed + sums.plasticWithRatio + sums.plasticWithoutRatio, sums.weight, rule, spacing);
        // Thickness only, as for a horizontal line above.
        m.consumedWidth += thickness;
        m.requiredWidth = std::max(0, m.requiredWidth - thickness);
        m.requiredHeight = std::max(m.requiredHeight, length);
    }
    m.ClearSurpluses();
}

void ZeLineLayout::MeasureMinimal(ZeControl* control, ZeLayoutMeasure& measure)
{
    Measure(control, measure, ZeSizeRule::Minimal);
}

// Reports both axes whatever the line's direction, as a set of bits: 1 for width, 2 for height.
// One control that stretches in width and another that stretches in height together give 3. A bit
// already set is not asked for again.
uint8_t ZeLineLayout::GetResizeFlags()
{
    uint8_t bits = 0;
    for (ZeControl* c : controls)
    {
        if (!IsVisible(c))
            continue;
        if (!(bits & 1) && RatioX(c) > 0 && (c->GetResizeFlags() & 1))
            bits |= 1;
        if (!(bits & 2) && RatioY(c) > 0 && (c->GetResizeFlags() & 2))
            bits |= 2;
    }
    return bits;
}
