// ZeSideLayout and ZeLineLayout: controls in a strip, fixed ones at their size and weighted ones
// sharing the length that is left by their layout ratios.
#include "core/ZeException.h"
#include "core/ZeHashedString.h"
#include "core/ZeVariant.h"
#include "gui/ZeControl.h"
#include "gui/ZeLayout.h"
#include "gui/ZeLayout_Internal.h"
#include "io/ZeXMLElement.h"

#include <algorithm>
#include <climits>

using ze::detail::IsCollapsed;
using ze::detail::IsVisible;
using ze::detail::RatioX;
using ze::detail::RatioY;

namespace
{
int32_t ClampToInt(int64_t value) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

[[noreturn]] void ThrowInvalidDirection()
{
    throw ZeException(ZeString(), ZeString("Invalid side-layout direction."), 1);
}

// One weighted control's share of the amount left: ratio x amount / weight from what is left, so
// the last weighted control absorbs the rounding.
int32_t WeightedShare(int32_t ratio, int32_t amount, int32_t weight) noexcept
{
    return weight > 0 ? ClampToInt(int64_t(ratio) * amount / weight) : 0;
}
} // namespace

ZeSideLayout::ZeSideLayout(ZeControl* control, int32_t sideDirection)
    : ZeLayout(control)
    , direction(sideDirection)
{
}

void ZeSideLayout::LoadControlProperties(ZeControl* control, ZeXMLElement* element)
{
    if (element->HasAttribute("space"))
        SetCellWord(control, element->GetAttribute().ToInt());
}

int32_t ZeSideLayout::MaxChildWidth(ZeSizeRule rule, int32_t& width) const noexcept
{
    int32_t counted = 0;
    width = 0;
    for (const ZeControl* c : controls)
    {
        if (!IsVisible(c))
            continue;
        width = std::max(width, WidthByRule(c, rule));
        if (!c->flags.notCounted)
            ++counted;
    }
    return counted;
}

int32_t ZeSideLayout::MaxChildHeight(ZeSizeRule rule, int32_t& height) const noexcept
{
    int32_t counted = 0;
    height = 0;
    for (const ZeControl* c : controls)
    {
        if (!IsVisible(c))
            continue;
        height = std::max(height, HeightByRule(c, rule));
        if (!c->flags.notCounted)
            ++counted;
    }
    return counted;
}

int32_t ZeSideLayout::SumVertical(int32_t thickness, ZeSizeRule rule, int32_t spacing, StripSums& sums)
{
    sums = {};
    int32_t visible = 0;
    for (ZeControl* c : controls)
    {
        if (!IsVisible(c))
            continue;
        ++visible;
        const int32_t ratio = RatioY(c);
        if (c->flags.plastic)
        {
            const int32_t outer = c->GetPlasticExtent(0, thickness - 2 * c->effectiveBorder.x);
            c->size.height = outer;
            (ratio != 0 ? sums.plasticWithRatio : sums.plasticWithoutRatio) += outer;
            sums.weight += ratio;
        }
        else if (ratio == 0 || IsCollapsed(c))
            sums.fixed += HeightByRule(c, rule);
        else
            sums.weight += ratio;
        sums.fixed += spacing + GetCellWord(c);
    }
    return visible;
}

int32_t ZeSideLayout::SumHorizontal(int32_t thickness, ZeSizeRule rule, int32_t spacing, StripSums& sums)
{
    sums = {};
    int32_t visible = 0;
    for (ZeControl* c : controls)
    {
        if (!IsVisible(c))
            continue;
        ++visible;
        const int32_t ratio = RatioX(c);
        if (c->flags.plastic)
        {
            const int32_t outer = c->GetPlasticExtent(1, thickness - 2 * c->effectiveBorder.y);
            c->size.width = outer;
            (ratio != 0 ? sums.plasticWithRatio : sums.plasticWithoutRatio) += outer;
            sums.weight += ratio;
        }
        else if (ratio == 0)
            sums.fixed += WidthByRule(c, rule);
        else
            sums.weight += ratio;
        sums.fixed += spacing + GetCellWord(c);
    }
    return visible;
}

int32_t ZeSideLayout::MinStretchHeight(int32_t fixed, int32_t weight, ZeSizeRule rule, int32_t spacing) const noexcept
{
    int64_t most = 0;
    if (weight != 0)
    {
        for (const ZeControl* c : controls)
        {
            const int32_t ratio = RatioY(c);
            if (!IsVisible(c) || c->flags.plastic || ratio <= 0 || IsCollapsed(c))
                continue;
            most = std::max(most, int64_t(HeightByRule(c, rule)) * weight / ratio);
        }
    }
    return ClampToInt(std::max<int64_t>(0, int64_t(fixed) + most - spacing));
}

int32_t ZeSideLayout::MinStretchWidth(int32_t fixed, int32_t weight, ZeSizeRule rule, int32_t spacing) const noexcept
{
    int64_t most = 0;
    if (weight != 0)
    {
        for (const ZeControl* c : controls)
        {
            const int32_t ratio = RatioX(c);
            if (!IsVisible(c) || c->flags.plastic || ratio <= 0)
                continue;
            most = std::max(most, int64_t(WidthByRule(c, rule)) * weight / ratio);
        }
    }
    return ClampToInt(std::max<int64_t>(0, int64_t(fixed) + most - spacing));
}

namespace
{
// The visible controls of a strip; with exactly one, it takes the whole strip. Answers whether the
// shared distribution is still to run, and whether any visible control keeps its aspect.
bool PrepareDistribution(const ZeArray<ZeControl*>& controls, ZeRect strip, bool& aspectMode)
{
    int32_t visible = 0;
    ZeControl* only = nullptr;
    aspectMode = false;
    for (ZeControl* c : controls)
    {
        if (!IsVisible(c))
            continue;
        ++visible;
        only = c;
        if (c->flags.layoutSaveRatioX || c->flags.layoutSaveRatioY)
            aspectMode = true;
    }
    if (visible == 1)
        only->PlaceOverlayControl(strip);
    return visible > 1;
}

} // namespace

void ZeSideLayout::DistributeVertically(ZeRect strip, int32_t fixed, int32_t weight, int32_t spacing)
{
    bool aspectMode = false;
    if (!PrepareDistribution(controls, strip, aspectMode))
        return;
    const int32_t length = strip.GetHeight();
    int32_t amount = std::max(0, length - (aspectMode ? spacing : fixed - spacing));
    const int32_t count = controls.Count();
    int32_t position = reversed ? strip.y2 : strip.y1;
    for (int32_t k = 0; k < count; ++k)
    {
        ZeControl* c = controls[reversed ? count - 1 - k : k];
        if (!IsVisible(c))
            continue;
        const int32_t ratio = RatioY(c);
        int32_t extent;
        if (ratio == 0 || IsCollapsed(c))
            extent = (IsCollapsed(c) ? c->collapsedSize.height : c->size.height) + 2 * c->effectiveBorder.y;
        else
        {
            const int32_t share = WeightedShare(ratio, amount, weight);
            // Capped at the maximal height (resizable) or the minimal height (not).
            const int32_t cap = c->flags.resizableHeight ? c->maximalSize.height : c->minimalSize.height;
            extent = cap < INT32_MAX ? std::min(share, c->ScaleHeight(cap)) : share;
            // What a capped control leaves stays unused: the others keep their own shares.
            amount -= share;
            weight -= ratio;
        }
        ZeRect cell = strip;
        if (reversed)
        {
            cell.y2 = position;
            cell.y1 = position - extent + 1;
            position = cell.y1 - 1 - GetCellWord(c) - spacing;
        }
        else
        {
            cell.y1 = position;
            cell.y2 = position + extent - 1;
            position = cell.y2 + 1 + GetCellWord(c) + spacing;
        }
        c->PlaceOverlayControl(cell);
    }
}

void ZeSideLayout::DistributeHorizontally(ZeRect strip, int32_t fixed, int32_t weight, int32_t spacing)
{
    bool aspectMode = false;
    if (!PrepareDistribution(controls, strip, aspectMode))
        return;
    const int32_t length = strip.GetWidth();
    int32_t amount = std::max(0, length - (aspectMode ? spacing : fixed - spacing));
    const int32_t count = controls.Count();
    int32_t position = reversed ? strip.x2 : strip.x1;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t index = reversed ? count - 1 - k : k;
        ZeControl* c = controls[index];
        if (!IsVisible(c))
            continue;
        const int32_t ratio = RatioX(c);
        const ZeSize minimal = c->minimalSize;
        int32_t extent;
        if ((c->flags.layoutSaveRatioX || c->flags.layoutSaveRatioY) && minimal.width > 0 && minimal.height > 0)
        {
            // As wide as its aspect allows in the strip's height, leaving the minimal widths of the
            // controls after it.
            int64_t after = 0;
            for (int32_t j = index + 1; j < count; ++j)
                after += controls[j] ? controls[j]->minimalSize.width : 0;
            const int64_t room = int64_t(amount) - after;
            const int64_t byHeight = int64_t(strip.GetHeight() - 2 * c->effectiveBorder.y) * minimal.width;
            extent = ClampToInt(std::max<int64_t>(0, std::min(room * minimal.height, byHeight) / minimal.height));
            amount -= extent;
            weight -= ratio;
        }
        else if (index == 0 && c->flags.decoration)
            extent = position - strip.x1 + 1;
        else if (ratio == 0)
        {
            const int32_t width = IsCollapsed(c) ? std::max(c->size.width, c->collapsedSize.width) : c->size.width;
            extent = width + 2 * c->effectiveBorder.x;
        }
        else
        {
            const int32_t share = WeightedShare(ratio, amount, weight);
            const int32_t cap = c->flags.resizableWidth ? c->maximalSize.width : minimal.width;
            extent = cap < INT32_MAX ? std::min(share, c->ScaleWidth(cap)) : share;
            amount -= share;
            weight -= ratio;
        }
        ZeRect cell = strip;
        if (reversed)
        {
            cell.x2 = position;
            cell.x1 = position - extent + 1;
            position = cell.x1 - 1 - GetCellWord(c) - spacing;
        }
        else
        {
            cell.x1 = position;
            cell.x2 = position + extent - 1;
            position = cell.x2 + 1 + GetCellWord(c) + spacing;
        }
        c->PlaceOverlayControl(cell);
    }
}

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

ZeRect ZeSideLayout::Place(ZeControl*, ZeRect rect)
{
    if (controls.IsEmpty())
        return rect;
    if (direction < 0 || direction > 3)
        ThrowInvalidDirection();
    const bool vertical = direction < 2;
    AdaptSinglePlastic(vertical ? rect.GetHeight() : rect.GetWidth());
    int32_t thickness = 0;
    const int32_t counted =
        vertical ? MaxChildWidth(ZeSizeRule::Full, thickness) : MaxChildHeight(ZeSizeRule::Full, thickness);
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
    ZeRect strip = rect;
    switch (direction)
    {
    case 0:
        strip.x2 = rect.x1 + thickness - 1;
        rect.x1 += thickness + spacing;
        break;
    case 1:
        strip.x1 = rect.x2 - thickness + 1;
        rect.x2 -= thickness + spacing;
        break;
    case 2:
        strip.y2 = rect.y1 + thickness - 1;
        rect.y1 += thickness + spacing;
        break;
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
        const int32_t surplus = std::clamp(-m.requiredHeight, 0, spacing);
        (direction == 2 ? m.surplusTop : m.surplusBottom) = surplus;
        m.surplusLeft = m.surplusRight = 0;
        m.requiredHeight = std::max(0, m.requiredHeight);
        m.requiredWidth = std::max(m.requiredWidth, length);
    }
}

void ZeSideLayout::MeasureMinimal(ZeControl* control, ZeLayoutMeasure& measure)
{
    if (control && !controls.IsEmpty() && direction >= 0 && direction <= 3)
    {
        AdaptSinglePlastic(direction < 2 ? control->ScaleHeight(control->minimalClientSize.height)
                                         : control->ScaleWidth(control->minimalClientSize.width));
    }
    Measure(control, measure, ZeSizeRule::Minimal);
}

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
    if (GetEffectiveDirection() == 0)
    {
        if (SumHorizontal(rect.GetHeight(), ZeSizeRule::Full, spacing, sums) > 0)
            DistributeHorizontally(rect, sums.fixed + sums.plasticWithoutRatio, sums.weight, spacing);
    }
    else if (SumVertical(rect.GetWidth(), ZeSizeRule::Full, spacing, sums) > 0)
        DistributeVertically(rect, sums.fixed + sums.plasticWithoutRatio, sums.weight, spacing);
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
        const int32_t length =
            MinStretchWidth(sums.fixed + sums.plasticWithRatio + sums.plasticWithoutRatio, sums.weight, rule, spacing);
        m.consumedHeight += spacing + thickness;
        m.requiredHeight = std::max(0, m.requiredHeight - (spacing + thickness));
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
        m.consumedWidth += spacing + thickness;
        m.requiredWidth = std::max(0, m.requiredWidth - (spacing + thickness));
        m.requiredHeight = std::max(m.requiredHeight, length);
    }
    m.ClearSurpluses();
}

void ZeLineLayout::MeasureMinimal(ZeControl* control, ZeLayoutMeasure& measure)
{
    Measure(control, measure, ZeSizeRule::Minimal);
}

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
