// ZeBandEqualizerView: the band graph and its mouse handling, the cursor overlay, the listening
// handle, the side filters' lines and the view that wires them to the band equalizer.
#include "plugin/editors/equalizer/ZeBandEqualizerView.h"

#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphAxis.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/equalizer/ZeBandEqualizer.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLowest = 1.3010299956639813; // log10 of 20 Hz
constexpr double kHighest = 4.301029995663981; // log10 of 20 kHz
// Gains are levels in dB, and the graphs show and accept -24 to +24.
constexpr double kLevel = 24.0;
// Width a band gets back when its width handle is reset by a double click or a right press.
constexpr double kDefaultWidth = 0.8746168546108434;
constexpr BlendMode kBlend = BlendMode::AlphaBlend;
// The width handle lies this far (unscaled pixels) beside the point at width 0, and up to twice as
// far again at width 1; the gain handle this far above it.
constexpr int32_t kHandleOffset = 16;

// Clamping comes before the rounding so the result fits an int32_t even when a zoomed mapping
// yields huge pixel values.
int32_t Round(double v) noexcept
{
    return static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9)));
}

// The hit area is a square with its border included: a reach of 8 accepts 17 by 17 pixels around
// the centre.
bool Near(ZePoint a, ZePoint b, int32_t reach) noexcept
{
    return std::abs(a.x - b.x) <= reach && std::abs(a.y - b.y) <= reach;
}
} // namespace

// ---- the band graph ----

ZeBandEqualizerBandGraph::ZeBandEqualizerBandGraph(ZeBandEqualizer& equalizer)
    : m_equalizer(equalizer)
{
    flags = static_cast<uint8_t>(kInteractive | kVisible | kFollowZoomX | kFollowZoomY);
    mapping.minX = kLowest;
    mapping.maxX = kHighest;
    mapping.minY = -kLevel;
    mapping.maxY = kLevel;
}

void ZeBandEqualizerBandGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = kLowest;
    maxX = kHighest;
    minY = -kLevel;
    maxY = kLevel;
}

void ZeBandEqualizerBandGraph::UpdateTransform(ZeGraphEditor& ed)
{
    mapping.Update(ed, flags);
}

// Band frequencies are stored as log10 of Hz, so they go to the mapping as they are. A gain beyond
// the range is drawn on the edge while the stored value stays. An index outside the bands gives a
// point far off the plot; half of INT32_MIN leaves room to add offsets or subtract mouse positions
// without overflow.
ZePoint ZeBandEqualizerBandGraph::PointOf(int32_t band) const
{
    if (band < 0 || band >= std::min(m_equalizer.bandCount, ZeBandEqualizer::kMaxBands))
        return ZePoint{INT32_MIN / 2, INT32_MIN / 2};
    const ZeBandEqualizerBand& b = m_equalizer.bands[static_cast<size_t>(band)];
    return ZePoint{Round(mapping.PixelX(b.frequency)), Round(mapping.PixelY(std::clamp(b.gain, -kLevel, kLevel)))};
}

// With an offset of 16 pixels, width 0 puts the handle 16 to the right of the point, 0.5 puts it
// 32 and 1 puts it 48. The width drag in OnMessage divides by the same 2 * offset, so a change
// here must be made there too.
ZePoint ZeBandEqualizerBandGraph::WidthHandleOf(int32_t band) const
{
    const ZePoint p = PointOf(band);
    // PointOf copes with a bad index itself, but the width below is read straight from the array.
    if (band < 0 || band >= std::min(m_equalizer.bandCount, ZeBandEqualizer::kMaxBands))
        return p;
    const double width = std::clamp(m_equalizer.bands[static_cast<size_t>(band)].width, 0.0, 1.0);
    const int32_t offset = editor != nullptr ? editor->ScaleWidth(kHandleOffset) : kHandleOffset;
    return ZePoint{p.x + offset + Round(2.0 * offset * width), p.y};
}

ZePoint ZeBandEqualizerBandGraph::GainHandleOf(int32_t band) const
{
    const ZePoint p = PointOf(band);
    const int32_t offset = editor != nullptr ? editor->ScaleHeight(kHandleOffset) : kHandleOffset;
    return ZePoint{p.x, p.y - offset};
}

// The last hit wins. Paint draws the bands in index order, so among overlapping points this picks
// the one on top. Switched-off bands are found as well.
int32_t ZeBandEqualizerBandGraph::BandAt(ZePoint point) const
{
    const int32_t reach = editor != nullptr ? editor->ScaleWidth(radius) : radius;
    int32_t found = -1;
    for (int32_t i = 0; i < std::min(m_equalizer.bandCount, ZeBandEqualizer::kMaxBands); ++i)
        if (Near(PointOf(i), point, reach))
            found = i;
    return found;
}

// Returns 1 for the width handle, 2 for the gain handle and 0 for neither. Just the selected band
// has handles. A non-zero result also proves that selected is a valid index, which OnMessage and
// ResetHandleAt rely on when they index the bands with it.
int32_t ZeBandEqualizerBandGraph::HandleKindAt(ZePoint point) const
{
    if (selected < 0 || selected >= std::min(m_equalizer.bandCount, ZeBandEqualizer::kMaxBands))
        return 0;
    // Half the point's radius plus one, the same size as the squares Paint draws for the handles.
    const int32_t reach = (editor != nullptr ? editor->ScaleWidth(radius) : radius) / 2 + 1;
    if (Near(WidthHandleOf(selected), point, reach))
        return 1;
    if (Near(GainHandleOf(selected), point, reach))
        return 2;
    return 0;
}

// Runs the handlers before it returns, so they see the graph's state as it is at the call. Callers
// therefore choose with care whether to change the state before or after firing.
void ZeBandEqualizerBandGraph::Fire(ZeEvent<ZeBandGraphArgs>& event, int32_t band, const ZeControlMessage* message)
{
    ZeBandGraphArgs args{band, message};
    event.ExecuteImmediately(args);
}

void ZeBandEqualizerBandGraph::Post(ZeEvent<ZeBandGraphArgs>& event, int32_t band)
{
    // Posted arguments carry no message pointer; a handler that needs the mouse message has to use
    // one of the press events sent through Fire.
    if (event.HasHandlers())
        event.Post(ZeBandGraphArgs{band, nullptr});
}

// Returns 1 when the message was used and 0 when others may have it. A press stores its band in
// dragBand, widthBand or gainBand, the moves edit that band, and a release or a lost capture sets
// all three back to -1.
int32_t ZeBandEqualizerBandGraph::OnMessage(ZeGraphEditor& ed, ZeControlMessage& message)
{
    // Hit tests and pixel conversions below use the mapping, so it has to match the editor's
    // present size and zoom first.
    UpdateTransform(ed);
    const ZePoint at{message.x, message.y};
    const int32_t count = std::min(m_equalizer.bandCount, ZeBandEqualizer::kMaxBands);
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    {
        // Handles are tested before points, so a handle lying over another band's point still
        // takes the press.
        if (const int32_t kind = HandleKindAt(at); kind != 0)
        {
            (kind == 1 ? widthBand : gainBand) = selected;
            // A handle drag is relative: the mouse position and value at the press are kept, so
            // the value doesn't jump when the handle is caught off its centre.
            m_start = at;
            const ZeBandEqualizerBand& b = m_equalizer.bands[static_cast<size_t>(selected)];
            m_startValue = kind == 1 ? b.width : b.gain;
            Fire(kind == 1 ? WidthHandlePressed : GainHandlePressed, selected, &message);
            return 1;
        }
        const int32_t band = BandAt(at);
        if (band < 0)
            return 0;
        // Fired before dragBand and selected change, so a handler can still read the previous
        // selection.
        Fire(PointPressed, band, &message);
        Post(PointDown, band);
        dragBand = band;
        m_start = at;
        if (selected != band)
        {
            // Set before firing, so BandSelected handlers find the new selection in place.
            selected = band;
            Fire(BandSelected, band);
        }
        ed.Invalidate();
        return 1;
    }
    case ZeControlMessage::MouseMove:
    {
        const int32_t band = dragBand >= 0 ? dragBand : (widthBand >= 0 ? widthBand : gainBand);
        // The count is read anew for each message; a drag whose band has since dropped out of
        // range is ignored here.
        if (band < 0 || band >= count)
            return 0;
        ZeBandEqualizerBand& b = m_equalizer.bands[static_cast<size_t>(band)];
        // A point drag is absolute and sets frequency and gain from the mouse. The handles add the
        // distance moved to the start value: from width 0.25, a move of 16 pixels right at an
        // offset of 16 adds 16 / 32 and gives 0.75. The gain handle leaves the frequency alone.
        if (dragBand >= 0)
        {
            b.frequency = std::clamp(mapping.DataX(at.x), kLowest, kHighest);
            b.gain = std::clamp(mapping.DataY(at.y), -kLevel, kLevel);
        }
        else if (widthBand >= 0)
            b.width = std::clamp(m_startValue + (at.x - m_start.x) / (2.0 * ed.ScaleWidth(kHandleOffset)), 0.0, 1.0);
        else
            b.gain = std::clamp(m_startValue + (at.y - m_start.y) * mapping.yInverseScale, -kLevel, kLevel);
        // With liveUpdate each move reports the change; without it the band's values still change
        // at once, but the report waits for the release.
        if (liveUpdate)
            Fire(ValuesChanged, band);
        ed.Invalidate();
        return 1;
    }
    case ZeControlMessage::LeftUp:
    case ZeControlMessage::CaptureLost:
    {
        const int32_t band = dragBand >= 0 ? dragBand : (widthBand >= 0 ? widthBand : gainBand);
        // The band was read just above because this clears it. A lost capture ends the drag like a
        // release: the edited values stay and are not rolled back.
        dragBand = widthBand = gainBand = -1;
        if (band < 0)
            return 0;
        // This also fires after a press and release without a move, so handlers can't take it as
        // proof that a value differs.
        if (!liveUpdate && band < count)
            Fire(ValuesChanged, band);
        return 1;
    }
    case ZeControlMessage::LeftDoubleClick:
    {
        // A handle lies close to its point, so it's tried first; otherwise a double click meant to
        // reset a value could switch a band.
        if (ResetHandleAt(at))
            return 1;
        if (const int32_t band = BandAt(at); band >= 0)
        {
            m_equalizer.bands[static_cast<size_t>(band)].on = !m_equalizer.bands[static_cast<size_t>(band)].on;
            Fire(BandSwitched, band);
            return 1;
        }
        // The nearest switched-off band comes to the spot.
        const double x = mapping.DataX(at.x);
        // Distance is measured in log10 of frequency, as seen on the graph. A double click at 400
        // Hz (2.602) takes a band at 1 kHz (3.0, distance 0.398) before one at 100 Hz (2.0,
        // distance 0.602), though 100 Hz is closer in Hz. On a tie the lower index stays. With no
        // band switched off, the message is left unused.
        int32_t nearest = -1;
        for (int32_t i = 0; i < count; ++i)
            if (!m_equalizer.bands[static_cast<size_t>(i)].on &&
                (nearest < 0 || std::fabs(m_equalizer.bands[static_cast<size_t>(i)].frequency - x) <
                                    std::fabs(m_equalizer.bands[static_cast<size_t>(nearest)].frequency - x)))
                nearest = i;
        if (nearest < 0)
            return 0;
        // Position and switch are written before BandSwitched fires, so its handlers work with the
        // final values. The band keeps its width, and the selection doesn't change.
        ZeBandEqualizerBand& b = m_equalizer.bands[static_cast<size_t>(nearest)];
        b.frequency = std::clamp(x, kLowest, kHighest);
        b.gain = std::clamp(mapping.DataY(at.y), -kLevel, kLevel);
        b.on = true;
        Fire(BandSwitched, nearest);
        return 1;
    }
    case ZeControlMessage::RightDown:
    {
        if (ResetHandleAt(at))
            return 1;
        // A right click counts only if press and release meet the same band; the band is kept here
        // for RightUp to compare.
        m_rightBand = BandAt(at);
        return m_rightBand >= 0 ? 1 : 0;
    }
    case ZeControlMessage::RightUp:
    {
        const int32_t band = BandAt(at);
        const bool same = band >= 0 && band == m_rightBand;
        m_rightBand = -1;
        if (!same)
            return 0;
        Post(PointRightClicked, band);
        return 1;
    }
    default: return 0;
    }
}

// Needs an up-to-date mapping, which OnMessage provides before calling. It reports the change at
// once, whatever liveUpdate says.
bool ZeBandEqualizerBandGraph::ResetHandleAt(ZePoint at)
{
    const int32_t kind = HandleKindAt(at);
    if (kind == 0)
        return false;
    ZeBandEqualizerBand& b = m_equalizer.bands[static_cast<size_t>(selected)];
    if (kind == 1)
        b.width = kDefaultWidth;
    else
        b.gain = 0.0;
    Fire(ValuesChanged, selected);
    return true;
}

int32_t ZeBandEqualizerBandGraph::GetCursor(ZeGraphEditor& ed, ZePoint point)
{
    // Tested first, so the drag cursor stays while the mouse runs ahead of the point or leaves it.
    if (dragBand >= 0 || widthBand >= 0 || gainBand >= 0)
        return 13;
    UpdateTransform(ed);
    if (BandAt(point) >= 0)
        return 9;
    switch (HandleKindAt(point))
    {
    case 1: return 12;
    case 2: return 11;
    default: return -1;
    }
}

void ZeBandEqualizerBandGraph::GetHelp(ZeXMLElement& element)
{
    element.AddSubItem(ZeString("controlitem"))
        ->SetValue(
            ZeVariant(ZeString("<control>Right mouse button</control> can be used to change filter type of a band.")));
}

// Gives the level in dB at x, a log10 frequency. Each section's transfer function is evaluated on
// the unit circle at angle w, and the magnitudes multiply because the sections run in series: two
// sections of gain 2 make 4, about 12 dB. With no filters in use the result is 0 dB.
double ZeBandEqualizerBandGraph::ResponseAt(double x) const
{
    const double rate = m_equalizer.sampleRate;
    // Without a usable sample rate the curve is flat, and the division below is avoided.
    if (rate < 1.0)
        return 0.0;
    const double w = 2.0 * 3.141592653589793 * std::pow(10.0, x) / rate;
    const double c = std::cos(w), s = std::sin(w), cc = std::cos(2.0 * w), ss = std::sin(2.0 * w);
    double magnitude = 1.0;
    for (int32_t i = 0; i < std::clamp(m_equalizer.filtersInUse, 0, ZeBandEqualizer::kMaxBands); ++i)
    {
        const ZeBiquad& k = m_equalizer.filters[static_cast<size_t>(i)].section;
        const double nr = k.b0 + k.b1 * c + k.b2 * cc, ni = -(k.b1 * s + k.b2 * ss);
        // c1 and c2 are feedback coefficients that are added in the recursion, hence the minus
        // signs in the denominator: 1 - c1/z - c2/z^2. Coefficients with the opposite sign
        // convention would need these flipped.
        const double dr = 1.0 - k.c1 * c - k.c2 * cc, di = k.c1 * s + k.c2 * ss;
        // The lower bound keeps a pole on the unit circle from dividing by zero.
        magnitude *= std::sqrt((nr * nr + ni * ni) / std::max(dr * dr + di * di, 1e-300));
    }
    // The floor turns a perfect notch into -200 dB instead of minus infinity.
    return 20.0 * std::log10(std::max(magnitude, 1e-10));
}

void ZeBandEqualizerBandGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    UpdateTransform(ed);
    // The response of the filters in use, then a point per band.
    ZeArray<ZePointD> points;
    // One sample per pixel column, both edges included. Clamping makes the curve run along the
    // border where it exceeds 24 dB either way.
    for (int32_t px = ed.plotRect.x1; px <= ed.plotRect.x2; ++px)
        points.Add(ZePointD{static_cast<double>(px),
                            mapping.PixelY(std::clamp(ResponseAt(mapping.DataX(px)), -kLevel, kLevel))});
    drawer.PaintHorizontalPolyLine(points, ZePen{ZeColor::FromRGBA(255, 255, 255, 220), ed.ScaleWidth(2), kBlend},
                                   ZePoint{0, 0});
    const int32_t r = ed.ScaleWidth(radius);
    ZeFont* font = drawer.GetStyleFont(-1);
    for (int32_t i = 0; i < std::min(m_equalizer.bandCount, ZeBandEqualizer::kMaxBands); ++i)
    {
        const ZeBandEqualizerBand& b = m_equalizer.bands[static_cast<size_t>(i)];
        const ZePoint p = PointOf(i);
        const ZeColor color = ZeEqualizer::GetBandColor(i);
        // One pixel outside the selection's disc, so a band that is both soloed and selected shows
        // both marks.
        if (solo != nullptr && soloBand != nullptr && *solo && *soloBand == i)
            drawer.Circle(p, r + 4, ZeColor::FromRGBA(255, 220, 0, 255), kBlend);
        if (i == selected)
        {
            // Drawn under the point, so 3 pixels of it remain visible as a rim.
            drawer.FillCircle(p, r + 3, ZeColor::FromRGBA(255, 255, 255, 200), kBlend);
            const int32_t h = r / 2 + 1;
            for (const ZePoint q : {WidthHandleOf(i), GainHandleOf(i)})
                drawer.FillRectangle(ZeRect{q.x - h, q.y - h, q.x + h, q.y + h}, color, kBlend);
        }
        // A switched-off band keeps its coloured outline over a dark, translucent fill, so it can
        // still be found and switched on.
        drawer.FillCircle(p, r, b.on ? color : ZeColor::FromRGBA(0, 0, 0, 110), kBlend);
        drawer.Circle(p, r, color, kBlend);
        if (font != nullptr)
            drawer.AlignedTextOut(*font, ZeRect{p.x - r, p.y - r, p.x + r, p.y + r}, ZeString::FromInteger(i + 1),
                                  ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine,
                                  ZeColor::FromRGBA(255, 255, 255, 255), kBlend);
    }
}

// ---- the cursor overlay ----

ZeEqualizerCursorGraph::ZeEqualizerCursorGraph(ZeBandEqualizer* eq)
    : equalizer(eq)
{
    // Unlike the other graphs here, this one isn't flagged interactive; it's for display.
    flags = static_cast<uint8_t>(kVisible | kFollowZoomX | kFollowZoomY);
    opacity = 1.0f;
}

void ZeEqualizerCursorGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    // Held for the whole paint, so code that changes several of these fields under the same lock
    // can't be caught halfway. The mutex isn't recursive: nothing called from here may lock it
    // again.
    std::lock_guard<std::mutex> guard(lock);
    // singleFilterFrequency is in Hz, unlike the bands' log10 values. The negated comparison also
    // rejects NaN, and zero must not reach the log10 below.
    if (equalizer == nullptr || !shown || !equalizer->singleFilterMode || !(equalizer->singleFilterFrequency > 0.0))
        return;
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    ZeGraphMapping mapping;
    mapping.minX = kLowest;
    mapping.maxX = kHighest;
    mapping.minY = -kLevel;
    mapping.maxY = kLevel;
    mapping.Update(ed, flags);
    const int32_t x = Round(mapping.PixelX(std::log10(equalizer->singleFilterFrequency)));
    // If size scales to 40 pixels and scale is 1, width 0.5 gives 40 * 0.75 = 30, a bar 60 pixels
    // wide. The minimum of 1 keeps a narrow bar visible.
    const int32_t half =
        std::max(1, Round(ed.ScaleWidth(size) * scale * (0.25 + std::clamp(equalizer->singleFilterWidth, 0.0, 1.0))));
    ZeColor fill = GetColor(&ed, drawer);
    fill.a = static_cast<uint8_t>(std::clamp(alpha, 0.0, 1.0) * 255.0);
    drawer.FillRectangle(ZeRect{x - half, ed.plotRect.y1, x + half, ed.plotRect.y2}, fill, kBlend);
}

// ---- the listening handle ----

ZeEqualizerHandleGraph::ZeEqualizerHandleGraph(ZeBandEqualizer* eq)
    : equalizer(eq)
{
    flags = static_cast<uint8_t>(kInteractive | kVisible | kFollowZoomX | kFollowZoomY);
    opacity = 1.0f;
    mapping.minX = kLowest;
    mapping.maxX = kHighest;
    mapping.minY = -kLevel;
    mapping.maxY = kLevel;
}

void ZeEqualizerHandleGraph::UpdateTransform(ZeGraphEditor& ed)
{
    mapping.Update(ed, flags);
}

// The graph holds no drag state; the equalizer does, and moves and releases count only while it
// reports an active drag.
int32_t ZeEqualizerHandleGraph::OnMessage(ZeGraphEditor& ed, ZeControlMessage& message)
{
    if (equalizer == nullptr)
        return 0;
    UpdateTransform(ed);
    // The point relative to the view's origin.
    const ZePoint at{message.x, message.y};
    const ZeRect& plot = ed.plotRect;
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        // Only the press has to be inside the plot; a drag may go on beyond it.
        if (at.x < plot.x1 || at.x > plot.x2 || at.y < plot.y1 || at.y > plot.y2)
            return 0;
        // An inactive equalizer refuses the handle unless the message carries the kForcedPress
        // modifier.
        if (!equalizer->active && (message.modifiers & kForcedPress) == 0)
            return 0;
        equalizer->MoveHandle(mapping.DataX(at.x));
        ed.Invalidate();
        return 1;
    case ZeControlMessage::MouseMove:
        if (!equalizer->IsHandleDragActive())
            return 0;
        equalizer->MoveHandle(mapping.DataX(at.x));
        ed.Invalidate();
        return 1;
    case ZeControlMessage::LeftUp:
        if (!equalizer->IsHandleDragActive())
            return 0;
        // The release position is passed on too, so the drag ends where the button came up even if
        // no move came just before.
        equalizer->EndHandleDrag(mapping.DataX(at.x));
        ed.Invalidate();
        return 1;
    default: return 0;
    }
}

// ---- the side filters' lines ----

double ZeSideFilterLineGraph::ValueToPosition(double v)
{
    // Values are log10 of frequency: 1 kHz is 3.0 and lands at (3.0 - 1.301) / 3, about 0.566 of
    // the way. Values out of range stick to an end.
    return std::clamp((v - kLowest) / (kHighest - kLowest), 0.0, 1.0);
}

double ZeSideFilterLineGraph::PositionToValue(double position)
{
    return kLowest + std::clamp(position, 0.0, 1.0) * (kHighest - kLowest);
}

void ZeSideFilterLineGraph::GetValueText(ZeString& text, ZeGraphEditor&, double v)
{
    text = ZeEqualizer::FrequencyText(v);
}

void ZeSideFilterLineGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    if (parameter == nullptr)
        return;
    // While no pointer drags the line, it follows the parameter. During a drag shown holds the
    // user's value, which a refresh would overwrite before OnLineChanged has passed it on.
    if (draggingPointer < 0)
        shown = parameter->GetValue();
    ZeVerticalMarkerGraph::Paint(ed, drawer);
}

// ---- the view ----

ZeBandEqualizerView::ZeBandEqualizerView(ZeControl* parent, ZeBandEqualizer& eq)
    : ZeGraphEditor(parent, ZeString("BandEqualizerGraph"))
    , equalizer(eq)
    , bandGraph(eq)
    , cursorGraph(&eq)
    , handleGraph(&eq)
{
    m_frequencyAxis = ZeGraphAxis::ZeGraphAxis_Frequency(20, 20000);
    m_levelAxis = std::make_unique<ZeGraphAxis>(-kLevel, kLevel, 6, ZeString("dB"));
    // The editor gets plain pointers; the view's members keep the axes alive, and the destructor
    // clears the pointers.
    xAxis = m_frequencyAxis.get();
    firstAxis = m_levelAxis.get();
    // The ranges are in log10 of Hz and dB, the same as the graphs' own mappings, although the
    // frequency axis above is created in Hz.
    SetValueRanges(kLowest, kHighest, -kLevel, kLevel);
    cursorGraph.view = this;
    // The graph reads the solo state through these pointers at each paint, so the equalizer has to
    // outlive the view.
    bandGraph.soloBand = &eq.soloBand;
    bandGraph.solo = &eq.graphSolo;
    bandGraph.name = ZeString("Bands");
    cursorGraph.name = ZeString("Cursor");
    handleGraph.name = ZeString("Listening");
    for (ZeSideFilterLineGraph* line : {&highPassLine, &lowPassLine})
    {
        line->opacity = 0.4f;
        // The marker works on the line's own shown field, and OnLineChanged carries the value to
        // the parameter. The lambda copies the pointer, not the loop variable, so it stays valid
        // after the loop.
        line->value = &line->shown;
        line->ChangedEvent.AddHandler(this, [this, line](ZeValueGraph*&) { OnLineChanged(*line); });
    }
    highPassLine.name = ZeString("High-pass");
    lowPassLine.name = ZeString("Low-pass");
    // The low-pass line stands near the right end: its label goes before it.
    highPassLine.labelAlignment = 1;
    lowPassLine.labelAlignment = 255;
    AttachSideFilterParameters();
    // The band points and handles take the mouse first; the listening handle takes a press beside
    // them.
    AddGraph(&bandGraph, false);
    AddGraph(&highPassLine, false);
    AddGraph(&lowPassLine, false);
    AddGraph(&handleGraph, false);
    AddGraph(&cursorGraph, false);

    const auto select = [this](ZeBandGraphArgs& args) { equalizer.SelectBand(args.band); };
    // A band's values from the graph design the filters again; a live equalizer is drawn again.
    const auto edited = [this](ZeBandGraphArgs&)
    {
        equalizer.UpdateSideFilters();
        if (equalizer.active)
            equalizer.redrawNeeded = true;
    };
    {
        ZeGlobalEventLock eventLock;
        bandGraph.ValuesChanged.AddHandler(this, edited);
        bandGraph.BandSwitched.AddHandler(this, edited);
        // A Ctrl press on a point, a right click on one, or a left click while the equalizer lets
        // the graph select: the equalizer's selection follows.
        bandGraph.PointDown.AddHandler(this,
                                       [this, select](ZeBandGraphArgs& args)
                                       {
                                           // The modifier keys are read when the handler runs, not
                                           // taken from the press.
                                           if ((GetModifierKeys() & kModifierControl) != 0)
                                               select(args);
                                       });
        bandGraph.PointRightClicked.AddHandler(this, select);
        bandGraph.BandSelected.AddHandler(this,
                                          [this, select](ZeBandGraphArgs& args)
                                          {
                                              // The graph's own selected has already moved by now;
                                              // with the flag off, the equalizer's selection can
                                              // therefore differ from it.
                                              if (equalizer.selectionFlag)
                                                  select(args);
                                          });
        // The equalizer outlives the view and this handler captures the view, so the destructor
        // must remove it.
        equalizer.changeEvent.AddHandler(this, [this](ZeParameterEventArgs&) { Invalidate(); });
    }
    SetHelp(ZeString("<control>Right mouse button</control> can be used to change filter type of a band."));
}

// The graphs and axes are members, destroyed before the base editor's destructor runs. The editor
// has to let go of them here, or it would be left with dangling pointers. The equalizer's handlers
// go first, so no change event reaches a view being taken apart.
ZeBandEqualizerView::~ZeBandEqualizerView()
{
    equalizer.changeEvent.RemoveHandlersOf(this);
    for (ZeGraph* graph :
         {static_cast<ZeGraph*>(&bandGraph), static_cast<ZeGraph*>(&highPassLine), static_cast<ZeGraph*>(&lowPassLine),
          static_cast<ZeGraph*>(&handleGraph), static_cast<ZeGraph*>(&cursorGraph)})
        ForgetGraph(graph);
    xAxis = nullptr;
    firstAxis = nullptr;
}

// Copies the equalizer's parameter pointers, so it must run again if those are replaced. A line
// without a parameter is not painted and ignores changes.
void ZeBandEqualizerView::AttachSideFilterParameters()
{
    highPassLine.parameter = equalizer.highPassFrequency;
    lowPassLine.parameter = equalizer.lowPassFrequency;
    for (ZeSideFilterLineGraph* line : {&highPassLine, &lowPassLine})
        if (line->parameter != nullptr)
            line->shown = line->parameter->GetValue();
    Invalidate();
}

void ZeBandEqualizerView::OnLineChanged(ZeSideFilterLineGraph& line)
{
    if (line.parameter == nullptr)
        return;
    // The parameter takes the value before listeners are notified and before the filters are
    // updated, so both steps find the new frequency.
    line.parameter->SetValue(line.shown);
    line.parameter->NotifyChange(true, false, true);
    equalizer.UpdateSideFilters();
}
