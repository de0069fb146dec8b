// ZeEqualizerEditor: the frequency lines and the area bars behind the response curve.
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"

#include "core/threads/ZeLock.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Converts frequencies to and from positions on a logarithmic 20 Hz to 20 kHz axis, and draws the
// equalizer's areas as filled, outlined and named bars. A paint takes the list's lock, refreshes
// the mapping from the owner's handles, then passes over the list twice: once to find the rows in
// use, once to draw. AreaRect depends on that fresh mapping for its horizontal edges and takes its
// vertical edges from the owner's plot rectangle.
constexpr BlendMode kBlend = BlendMode::AlphaBlend;
constexpr uint8_t kNameAlignment = ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle;
// A name whose words stand on lines of their own may be wider than its bar.
constexpr int32_t kNameOverhang = 999;

int32_t Round(double v) noexcept
{
    return static_cast<int32_t>(std::lround(v));
}

// The clamp comes before the cast because converting a double outside the range of uint8_t is
// undefined. The fraction is cut off, not rounded: 255 at a factor of 0.5 gives 127.
uint8_t Scaled(uint8_t alpha, double factor) noexcept
{
    return static_cast<uint8_t>(std::clamp(static_cast<double>(alpha) * factor, 0.0, 255.0));
}
} // namespace

// ---- Frequency lines -------------------------------------------------------------------------------

double ZeFrequencyMarkerGraph::ValueToPosition(double hz)
{
    // log10 of nothing positive is no frequency: such a value sits at the low end.
    if (!(hz > 0.0))
        return 0.0;
    // Three decades span the axis, so 200 Hz lands at (2.301 - 1.301) / 3 = 0.333. Values outside
    // 20 Hz to 20 kHz stick to the nearer end.
    return std::clamp((std::log10(hz) - std::log10(20.0)) / 3.0, 0.0, 1.0);
}

// Inverse of ValueToPosition within the axis: 0.5 gives 20 * 10^1.5, about 632 Hz. A frequency
// that was clamped on the way in comes back as 20 or 20000 Hz.
double ZeFrequencyMarkerGraph::PositionToValue(double position)
{
    return 20.0 * std::pow(10.0, 3.0 * std::clamp(position, 0.0, 1.0));
}

// ---- Area bars -------------------------------------------------------------------------------------

ZeEqAreaGraph::ZeEqAreaGraph(ZeEqualizerEditor& owner)
    : m_owner(owner)
{
}

void ZeEqAreaGraph::UpdateTransform(ZeGraphEditor& ed)
{
    // The areas lie on the frequency axis of the handles, which follow the editor's view.
    m_owner.handles.UpdateTransform(ed);
    mapping = m_owner.handles.mapping;
}

ZeRect ZeEqAreaGraph::AreaRect(const ZeEqArea& area, int32_t row, int32_t rowHeight, bool fromTop) const
{
    const ZeRect& plot = m_owner.plotRect;
    ZeRect rect;
    rect.x1 = Round(mapping.PixelX(area.minimum));
    rect.x2 = Round(mapping.PixelX(area.maximum));
    if (rect.x1 > rect.x2)
        std::swap(rect.x1, rect.x2);
    if (fromTop)
    {
        rect.y1 = plot.y1 + row * rowHeight;
        // Both edges belong to the bar, hence the 1: with y1 = 110, two rows of 10 end at 129 and
        // the next row starts at 130.
        rect.y2 = rect.y1 + area.height * rowHeight - 1;
    }
    else
    {
        rect.y2 = plot.y2 - row * rowHeight;
        rect.y1 = rect.y2 - area.height * rowHeight + 1;
    }
    return rect;
}

void ZeEqAreaGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    ZeEqualizer* eq = m_owner.GetEqualizer();
    if (eq == nullptr)
        return;
    ZeEqAreaList& list = eq->areas;
    // Held until the method returns, so both passes see the same items and the row range stays
    // true for the second.
    ZeLockGuard guard(list.lock, true, 1);
    if (list.items.empty())
        return;
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    UpdateTransform(ed);
    int32_t rowHeight = ed.ScaleHeight(list.rowHeight);
    const double fill = list.alpha;
    const double outline = list.borderAlpha;

    // The rows the enabled areas use, for the two fitting options.
    int32_t lowest = INT32_MAX;
    int32_t highest = INT32_MIN;
    for (const auto& area : list.items)
        if (area->checkState != 0)
        {
            lowest = std::min(lowest, area->row);
            highest = std::max(highest, area->row + area->height);
        }
    // With no enabled area the start values remain, and INT32_MAX > INT32_MIN ends the paint here.
    if (lowest > highest)
        return;
    // Rows 2 to 6 in a plot 200 high get 50 each. Areas without height can leave both bounds
    // equal, which would divide by zero.
    if (list.maximizeRows && highest > lowest)
        rowHeight = std::max(1, ed.plotRect.GetHeight() / (highest - lowest));

    ZeFont* font = drawer.GetStyleFont(-1);
    const ZeColor shape = drawer.GetStyleColor(1);
    for (const auto& item : list.items)
    {
        const ZeEqArea& area = *item;
        if (area.checkState == 0)
            continue;
        int32_t row = area.row;
        // Mirrors the bar inside the used rows, so the bounds still hold: with bounds 0 and 5, an
        // area at row 1 of height 2 moves to row 2.
        if (list.invertRows)
            row = lowest + highest - (area.row + area.height);
        if (list.maximizeRows)
            row -= lowest;
        const ZeRect rect = AreaRect(area, row, rowHeight, list.fromTop);
        ZeColor color = area.color;
        color.a = Scaled(area.color.a, fill);
        drawer.FillRectangle(rect, color, kBlend);
        ZeColor border = shape;
        // Tests the area's own alpha, before the fill factor. Fainter areas keep the style colour
        // for outline and name.
        if (area.color.a > 127)
        {
            const double luminance = 0.299 * area.color.r + 0.587 * area.color.g + 0.114 * area.color.b;
            border = luminance >= 128.0 ? ZeColor::FromRGBA(0, 0, 0, 255) : ZeColor::FromRGBA(255, 255, 255, 255);
        }
        border.a = Scaled(border.a, outline);
        drawer.Rectangle(rect, border, kBlend);
        if (font == nullptr || area.name.Length() == 0)
            continue;
        ZeRect box{rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1};
        ZeString name = area.name;
        const int32_t space = name.FindChar(u' ');
        const ZeString firstWord = space < 0 ? name : name.Mid(0, space);
        // A single word takes this branch whatever its width. Widening both sides equally keeps
        // the centre in place.
        if (space < 0 || font->GetTextWidth(firstWord) > box.GetWidth())
        {
            // Word by word, centred on the bar, where the first word does not fit.
            box.x1 -= kNameOverhang;
            box.x2 += kNameOverhang;
            name.ReplaceChar(u' ', u'\n');
        }
        drawer.AlignedTextOut(*font, box, name, kNameAlignment, border, kBlend);
    }
}
