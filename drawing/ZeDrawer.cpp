// ZeDrawer: the style slots that forward to the target drawer, the fractional StretchBlt and the clip guard.
#include "drawing/ZeDrawer.h"

#include "core/ZeAssert.h"
#include "drawing/ZeDrawer_Internal.h"

#include <algorithm>

const char* const ZeDrawer::kStyleMetricNames[ZeDrawer::kStyleMetricCount] = {
    "XSpaceInZeContent",
    "YSpaceInZeContent",
    "XBorderInZeContent",
    "YBorderInZeContent",
    "DefLayoutSpace",
    "DefGridLayoutSpace",
    "ScrollerLayoutSpace",
    "LabelSpace",
    "DefaultListBoxItemHeight",
    "ListBoxItemCheckBoxSize",
    "DefaultTreeItemHeight",
    "TreeItemCheckBoxSize",
    "TabSetLeftSize",
    "TabSetRightSize",
    "TabSetOverlapSize",
    "MenuBarLeftSize",
    "MenuBarRightSize",
    "MenuBarOverlapSize",
    "MaxStdIconSizeX",
    "MaxStdIconSizeY",
    "MaxStdBitmapSizeX",
    "MaxStdBitmapSizeY",
    "HSplitterSize",
    "VSplitterSize",
    "WindowBorderSizeX",
    "WindowBorderSizeY",
    "NoColor2ForTextAndShapes",
    "AutoColorInvertLimit",
    "AutoColorInvertPhysical",
    "BarMeterLineSize",
    "BarMeterAlpha",
    "BarMeterBackgroundAlpha",
    "BarMeterColorize",
    "BarMeterMinLightness",
    "SelectorGradient",
    "SelectorAlpha",
    "ValueButtonAlpha",
    "ValueButtonColorize",
    "GraphGridAlpha",
    "GraphGridSmallAlpha",
    "GraphUnitsAlpha",
    "PointGraphAlpha",
    "PointGraphAxisAlpha",
    "UnitAlphaValueButton",
    "UnitAlphaSwitcher",
    "UnitAlphaTracker",
    "UnitAlphaProgressBar",
    "UnitColorizeValueButton",
    "UnitColorizeSwitcher",
    "UnitColorizeTracker",
};

ZeDrawer::~ZeDrawer() = default;

ZeDrawer& ZeDrawer::RequireTargetDrawer() const noexcept
{
    ZE_ASSERT(m_targetDrawer != nullptr && "a drawer without a target drawer cannot answer style questions");
    return *m_targetDrawer;
}

ZeAlphaMask* ZeDrawer::GetStdIcon(int32_t index)
{
    return RequireTargetDrawer().GetStdIcon(index);
}

ZeBitmap* ZeDrawer::GetStdBitmap(int32_t index)
{
    return RequireTargetDrawer().GetStdBitmap(index);
}

ZeFont* ZeDrawer::GetStyleFont(int32_t index)
{
    return RequireTargetDrawer().GetStyleFont(index);
}

ZeColor ZeDrawer::GetStyleColor(int32_t index)
{
    return RequireTargetDrawer().GetStyleColor(index);
}

ZeColor ZeDrawer::AdjustColor(ZeColor color)
{
    return RequireTargetDrawer().AdjustColor(color);
}

int32_t ZeDrawer::GetStyleMetric(int32_t index)
{
    return RequireTargetDrawer().GetStyleMetric(index);
}

int32_t ZeDrawer::ScaleX(int32_t length)
{
    return RequireTargetDrawer().ScaleX(length);
}

int32_t ZeDrawer::ScaleY(int32_t length)
{
    return RequireTargetDrawer().ScaleY(length);
}

uint8_t ZeDrawer::GetPaintState()
{
    return RequireTargetDrawer().GetPaintState();
}

void ZeDrawer::SetPaintState(uint8_t state)
{
    RequireTargetDrawer().SetPaintState(state);
}

void ZeDrawer::StretchBlt(ZeRectD dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend)
{
    ZeRect rect;
    if (!ze::detail::RoundToInt32(dst.x1, rect.x1) || !ze::detail::RoundToInt32(dst.y1, rect.y1) ||
        !ze::detail::RoundToInt32(dst.x2, rect.x2) || !ze::detail::RoundToInt32(dst.y2, rect.y2))
        return;
    StretchBlt(rect, source, sourceRect, alpha, blend);
}

void ZeDrawer::StretchBltArcRuns(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, ZeArcRuns&, double angleFrom,
                                 double angleTo, uint8_t alpha, BlendMode blend)
{
    StretchBltArc(dst, source, sourceRect, angleFrom, angleTo, alpha, blend);
}

ZeDrawerStateGuard::ZeDrawerStateGuard(ZeDrawer& drawer, const ZeRect& clip) noexcept
    : m_drawer(drawer)
{
    m_kept = drawer.GetClipRect();
    const ZeRect narrowed{std::max(m_kept.x1, clip.x1), std::max(m_kept.y1, clip.y1), std::min(m_kept.x2, clip.x2),
                          std::min(m_kept.y2, clip.y2)};
    if (narrowed.IsEmpty())
    {
        m_empty = true;
        return;
    }
    drawer.SetClipRect(narrowed);
    m_armed = true;
}

ZeDrawerStateGuard::~ZeDrawerStateGuard()
{
    Restore();
}

void ZeDrawerStateGuard::Restore() noexcept
{
    if (!m_armed)
        return;
    m_armed = false;
    m_drawer.SetClipRect(m_kept);
}
