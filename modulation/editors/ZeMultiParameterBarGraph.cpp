// ZeMultiParameterBarGraph: painting the bars of a multiparameter group.
#include "modulation/editors/ZeMultiParameterBarGraph.h"

#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kNoValue = 1.7e308;

int32_t BarTrunc(double v) noexcept
{
    return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
}

/// (alpha + 1) x factor / 256, as every alpha scaling of the editor.
uint8_t BarScaleAlpha(uint8_t alpha, int32_t factor) noexcept
{
    return static_cast<uint8_t>(((alpha + 1) * factor) / 256);
}
} // namespace

ZeMultiParameterBarGraph::ZeMultiParameterBarGraph() noexcept = default;

void ZeMultiParameterBarGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = 0.0;
    maxX = 1.0;
    minY = 0.0;
    maxY = 1.0;
}

int32_t ZeMultiParameterBarGraph::GetCount() const noexcept
{
    return static_cast<int32_t>(bars.empty() ? items.size() : bars.size());
}

ZeMultiParameterBarGraph::Bar ZeMultiParameterBarGraph::GetBar(int32_t i) const
{
    if (!bars.empty())
        return bars[static_cast<size_t>(i)];
    ZeMultiParameter& m = *items[static_cast<size_t>(i)];
    Bar bar;
    bar.value = m.GetValue();
    bar.origin = m.OriginIsOff ? kNoValue : m.Origin;
    bar.color = m.GUIColor;
    const bool advancedHidden = m.GUIAdvanced && (m.GetPlugin() == nullptr || !m.GetPlugin()->m_deviceAdvanced);
    bar.usable = m.Enabled.IsOn() && !advancedHidden;
    bar.name = m.GUIShowName ? m.Name : ZeString();
    bar.valueText = m.Value.GetValueText();
    return bar;
}

int32_t ZeMultiParameterBarGraph::BarAt(const ZeGraphEditor& editor, ZePoint point) const noexcept
{
    const int32_t n = GetCount();
    const ZeRect& p = editor.plotRect;
    if (n <= 0)
        return -1;
    const int32_t extent = verticalBars ? p.x2 - p.x1 - 1 : p.y2 - p.y1 - 1;
    const int32_t offset = verticalBars ? point.x - (p.x1 + 1) : point.y - (p.y1 + 1);
    if (extent <= 0 || offset < 0 || offset >= extent)
        return -1;
    return std::min(n - 1, offset * n / extent);
}

void ZeMultiParameterBarGraph::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    const int32_t n = GetCount();
    if (n == 0)
        return;
    const ZeRect& plot = editor.plotRect;
    // The usable area is the plot shrunk by a pixel on every side; E is a usable extent + 1.
    const ZeRect usable{plot.x1 + 1, plot.y1 + 1, plot.x2 - 1, plot.y2 - 1};
    const double itemExtent = verticalBars ? usable.x2 - usable.x1 + 1 : usable.y2 - usable.y1 + 1;
    const double valueExtent = verticalBars ? usable.y2 - usable.y1 + 1 : usable.x2 - usable.x1 + 1;
    const double a = verticalBars ? editor.GetViewXStart() : editor.GetViewYStart();
    const double b = verticalBars ? editor.GetViewXEnd() : editor.GetViewYEnd();
    const double va = verticalBars ? editor.GetViewYStart() : editor.GetViewXStart();
    const double vb = verticalBars ? editor.GetViewYEnd() : editor.GetViewXEnd();
    if (!(b > a) || !(vb > va))
        return;
    const double pixelsPerUnit = itemExtent / (b - a);
    const double w = pixelsPerUnit / n;
    if (w < 1.0)
        return;

    const ZeRect clip = drawer.GetClipRect();
    drawer.SetClipRect(ZeRect{std::max(clip.x1, plot.x1), std::max(clip.y1, plot.y1), std::min(clip.x2, plot.x2),
                              std::min(clip.y2, plot.y2)});
    ZeColor style = drawer.GetStyleColor(barColorIndex);
    style.a = BarScaleAlpha(style.a, barAlpha);
    const double range = valueMaximum - valueMinimum;
    const auto mapValue = [&](double v)
    {
        const double u = range != 0.0 ? (v - valueMinimum) / range : 0.0;
        return BarTrunc(valueExtent * (u - va) / (vb - va));
    };
    const int32_t valueLimit = static_cast<int32_t>(valueExtent) - 1;
    ZeFont* font = drawer.GetStyleFont(0);
    const int32_t inset = verticalBars ? drawer.ScaleY(5) : drawer.ScaleX(5);
    for (int32_t i = 0; i < n; ++i)
    {
        const Bar bar = GetBar(i);
        int32_t from = BarTrunc(w * i - a * pixelsPerUnit);
        int32_t to = BarTrunc(w * (i + 1) - a * pixelsPerUnit) - 1;
        int32_t v1 = mapValue(bar.value);
        int32_t v2 = mapValue(bar.origin >= kNoValue ? fallbackOrigin : bar.origin);
        if (v1 > v2)
            std::swap(v1, v2);
        v1 = std::clamp(v1, 0, valueLimit);
        v2 = std::clamp(v2, 0, valueLimit);
        ZeColor color = bar.color > 0xFFFFFFu ? ZeColor::FromUInt32(bar.color) : style;
        if (!bar.usable)
            color.a = BarScaleAlpha(color.a, 50);
        const uint8_t textAlpha = color.a;
        ZeColor fill = color;
        if (!plainColors)
            fill.a = BarScaleAlpha(fill.a, (i % 2) == 0 ? 100 : 80);
        if (to - from > 2)
        {
            ++from;
            --to;
        }
        ZeRect rect;
        ZeRect textRect;
        if (verticalBars)
        {
            rect = ZeRect{usable.x1 + from, usable.y2 - v2, usable.x1 + to, usable.y2 - v1};
            textRect = ZeRect{usable.x1 + from, usable.y1 + inset, usable.x1 + to, usable.y2 - inset};
        }
        else
        {
            rect = ZeRect{usable.x1 + v1, usable.y1 + from, usable.x1 + v2, usable.y1 + to};
            textRect = ZeRect{usable.x1 + inset, usable.y1 + from, usable.x2 - inset, usable.y1 + to};
        }
        drawer.FillRectangle(rect, fill, BlendMode::AlphaBlend);
        if ((bar.name.IsEmpty() && bar.valueText.IsEmpty()) || font == nullptr)
            continue;
        const int32_t luminance = (color.r * 19595 + color.g * 38469 + color.b * 7471) >> 16;
        ZeColor text = luminance < 128 ? ZeColor::FromRGBA(255, 255, 255) : ZeColor::FromRGBA(0, 0, 0);
        text.a = textAlpha;
        if (verticalBars)
        {
            ZeString label = bar.name;
            if (!label.IsEmpty() && !bar.valueText.IsEmpty())
                label.Append(ZeString("    "));
            label.Append(bar.valueText);
            drawer.AlignedTextOut(*font, textRect, label, ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle, text,
                                  BlendMode::AlphaBlend);
        }
        else
        {
            drawer.AlignedTextOut(*font, textRect, bar.name, ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine, text,
                                  BlendMode::AlphaBlend);
            drawer.AlignedTextOut(*font, textRect, bar.valueText,
                                  ZeDrawer::kAlignRight | ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine, text,
                                  BlendMode::AlphaBlend);
        }
    }
    drawer.SetClipRect(clip);
}

ZeMultiParameterBarEditor::ZeMultiParameterBarEditor(ZeControl* parent, const ZeString& id, bool verticalBars)
    : ZeGraphEditor(parent, id)
{
    graph.verticalBars = verticalBars;
    HideAxesAndZoomers();
    AddGraph(&graph, true);
}
