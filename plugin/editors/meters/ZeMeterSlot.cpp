// ZeMeterSlot: meter creation, feeding, menu commands and target marks; the plug-in bar display's
// layouts; the graph view's history refresh and settings; the meter graph's painting; the pair and
// the two-source band slots.
//
// [SECTION] meter graph
// [SECTION] graph view
// [SECTION] bar display
// [SECTION] slot
// [SECTION] pair slot
// [SECTION] two-source band slot
#include "plugin/editors/meters/ZeMeterSlot.h"

#include "controls/ZeStatic.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeEditDialog.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/meters/ZeMeters.h"
#include "gui/ZeControlHelp.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/meters/ZeLevelMeterSources.h"
#include "plugin/editors/meters/ZeLoudnessMeterSources.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Upper end of the bars that hang from the top, slightly past the display's end at 1. A bar that
// starts here as well is empty, which is how SetBars shows no reduction.
constexpr double kTop = 1.01;
// Gives a marker a small extent, so that its span has two distinct ends.
constexpr double kMarkerWidth = 1e-5;

// The default way to ask for a loudness target. The text is edited in place, and HandleMenuCommand
// takes false as a cancelled entry.
bool AskTarget(ZeString& text)
{
    return EditDialog(nullptr, ZeString("Set target LUFS value"), text);
}

// Holds a value to the graph's range; a value that is not a number lies on the floor, as silence
// does, so that no pixel position is computed from it.
double ClampToGraph(float value, double minimum, double maximum) noexcept
{
    const double v = value;
    return std::isnan(v) ? minimum : std::clamp(v, minimum, maximum);
}

// Restores the drawer's clip rectangle when the paint ends.
class ClipScope
{
public:
    ClipScope(ZeDrawer& drawer, ZeRect clip)
        : m_drawer(drawer)
        , m_saved(drawer.GetClipRect())
    {
        // The initialiser list has already saved the old rectangle when this line replaces it;
        // setting the clip first would save the new one.
        drawer.SetClipRect(clip);
    }
    ~ClipScope() { m_drawer.SetClipRect(m_saved); }
    // A copy would restore the clip a second time, possibly after other code had set its own.
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    ZeDrawer& m_drawer;
    ZeRect m_saved;
};
} // namespace

// One pointer serves every slot, so replacing it changes how all loudness slots ask for their
// target. A replacement must keep the contract of AskTarget.
ZeMeterSlot::TargetEntry ZeMeterSlot::s_targetEntry = &AskTarget;

// [SECTION] meter graph -----------------------------------------------------------------------------

void ZeMeterGraph::UpdateTransform(ZeGraphEditor& editor)
{
    mapping.Update(editor, flags);
}

// Turns the values into pixel points first, then lets the base class paint, and finally lays fill,
// lines and dots over that in this order. The values are borrowed from the view and must stay
// valid during the call.
void ZeMeterGraph::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    const ZeRect plot = editor.plotRect;
    const ZeRect clipRect = drawer.GetClipRect();
    // Only the part of the plot inside the drawer's current clip is painted. An empty intersection
    // returns before the clip is touched.
    const ZeRect clip{std::max(plot.x1, clipRect.x1), std::max(plot.y1, clipRect.y1), std::min(plot.x2, clipRect.x2),
                      std::min(plot.y2, clipRect.y2)};
    if (clip.IsEmpty() || !values)
        return;
    // A wide line or a dot at the plot's edge stays inside the plot.
    const ClipScope clipScope(drawer, clip);
    // Values between minimum and maximum of the meter's scale fill the plot's height.
    const double top = plot.y1;
    const double bottom = plot.y2;
    // Pixels count downwards, so the minimum maps to y2 and the maximum to y1. With y1 = 10, y2 =
    // 110 and a scale of 0..1, 0.25 lands at 110 - 25 = 85. The 1e-12 prevents a division by zero
    // on an empty scale.
    auto pixelY = [&](double v)
    { return bottom + (top - bottom) * (v - minimum) / std::max(1e-12, maximum - minimum); };
    const int32_t width = plot.GetWidth();
    // There is at most one point per pixel. 100 points on 400 pixels are spread 4 pixels apart;
    // with more points than pixels the first ones are drawn one pixel apart and the rest are left
    // out.
    const int32_t t = std::min(width, pointCount);
    const double u = t < 1 ? 1.0 : double(width) / t;
    const int32_t base = static_cast<int32_t>(std::rint(pixelY(baseline)));
    m_points.Clear();
    m_secondPoints.Clear();
    m_dots.clear();
    for (int32_t i = 0; i < t; ++i)
    {
        const double v = ClampToGraph(values[i], minimum, maximum);
        const double x = plot.x1 + u * i;
        const double y = pixelY(v);
        m_points.Add(ZePointD{x, y});
        // A point exactly on the baseline gets no dot, so a stretch at rest does not draw a row of
        // them.
        if (dotOpacity > 0.0f && std::fabs(base - y) >= 1e-10)
            m_dots.push_back(ZePoint{static_cast<int32_t>(std::rint(x)), static_cast<int32_t>(std::rint(y))});
        // The second curve is raised by two pixels, so that a filled band stays visible where both
        // curves have the same value.
        if (secondCurve && secondValues)
            m_secondPoints.Add(ZePointD{x, pixelY(ClampToGraph(secondValues[i], minimum, maximum)) - 2.0});
    }
    // The base class paints even when there is no point to draw; only the curves depend on the
    // points.
    ZeGraph::Paint(editor, drawer);
    const ZeColor color = GetColor(&editor, drawer);
    if (m_points.Count() == 0)
        return;
    auto withAlpha = [&](float factor)
    {
        ZeColor c = color;
        // A colour alpha of 200 with a factor of 0.3 gives 60. The clamp matters for factors above
        // 1, which would otherwise wrap around in the eight-bit field.
        c.a = static_cast<uint8_t>(std::clamp(std::lround(color.a * factor), 0L, 255L));
        return c;
    };
    if (fillOpacity > 1e-10f)
    {
        // Filling between the curves needs a partner for each point. When the second values are
        // missing, m_secondPoints is empty and the fill goes down to the baseline instead.
        if (secondCurve && m_secondPoints.Count() == m_points.Count())
            drawer.PaintHorizontalIntervalGraph(m_secondPoints, m_points, withAlpha(fillOpacity), BlendMode::AlphaBlend,
                                                ZePoint{0, 0});
        else
        {
            ZeGraphColorPair colors(withAlpha(fillOpacity), withAlpha(fillOpacity));
            drawer.PaintHorizontalGraph(m_points, base, colors, BlendMode::AlphaBlend, ZePoint{0, 0});
        }
    }
    if (lineOpacity > 1e-10f)
    {
        // A width of 1 is passed on unscaled and remains a hairline; wider lines follow the
        // drawer's scaling.
        const ZePen pen{withAlpha(lineOpacity), lineWidth > 1 ? drawer.ScaleX(lineWidth) : lineWidth,
                        BlendMode::AlphaBlend};
        drawer.PaintHorizontalPolyLine(m_points, pen, ZePoint{0, 0});
        if (secondCurve && m_secondPoints.Count() > 0)
            drawer.PaintHorizontalPolyLine(m_secondPoints, pen, ZePoint{0, 0});
    }
    if (dotOpacity > 1e-10f)
        for (const ZePoint& p : m_dots)
            drawer.FillCircle(p, drawer.ScaleX(dotSize), withAlpha(dotOpacity), BlendMode::AlphaBlend);
}

// [SECTION] graph view ------------------------------------------------------------------------------

ZePluginGraphMeter::ZePluginGraphMeter(const ZeString& meterName)
    : ZeGraphMeterSettings(meterName)
{
    graph.name = meterName;
    // Takes away the interactive bit and leaves the other flags as they are.
    graph.flags = static_cast<uint8_t>(graph.flags & ~ZeGraph::kInteractive);
}

ZePluginGraphMeter::~ZePluginGraphMeter() = default;

void ZePluginGraphMeter::AttachToEditor(ZeGraphEditor* editor)
{
    if (editor == nullptr)
        return;
    // The editor receives the address of a member, so the graph lives exactly as long as this
    // view.
    editor->AddGraph(&graph, true);
    attached = true;
}

void ZePluginGraphMeter::SetHistoryLength(int32_t pixels)
{
    if (!meterSource)
        return;
    // The length is remembered because RefreshHistory needs it to ask for a new history after the
    // source has dropped its own. Without a source the request is not remembered.
    m_historyPixels = pixels;
    ZeLockGuard guard(owner ? owner->lock : nullptr, true, 1);
    meterSource->SetHistoryLength(pixels);
    // The panel shows the sweep position of its static graph where the first view writes.
    if (owner && owner->position < 0)
        owner->position = meterSource->own.historyPosition;
}

// Stores the raw trace settings and derives the graph's opacities from them. Style 2 with 0.5 and
// 1 gives a fill of 0.15 under a full line. Call it after meterSource is set, because the second
// curve is switched on from the source.
void ZePluginGraphMeter::SetTrace(float first, float second, int32_t traceStyle, int32_t traceOffset)
{
    parameters[0] = first;
    parameters[1] = second;
    style = traceStyle;
    offset = traceOffset;
    // Style 1 fills, 2 fills lightly under a line, 3 draws the line alone; the first parameter
    // scales the fill, the second the line.
    graph.fillOpacity = traceStyle == 3 ? 0.0f : 0.3f * first;
    graph.lineOpacity = traceStyle == 1 ? 0.0f : second;
    graph.lineWidth = 1;
    graph.secondCurve = meterSource && meterSource->hasSecondHistory;
}

// Brings the source's histories into drawing order and points the graph at the result. Call it
// before painting whenever new values should show.
void ZePluginGraphMeter::RefreshHistory()
{
    if (!meterSource)
        return;
    // A new preparation (another rate) dropped the history: the graph starts a new one of its length.
    if (m_historyPixels > 0 && meterSource->own.history.empty())
        SetHistoryLength(m_historyPixels);
    auto order = [this](int32_t which, std::vector<float>& out)
    {
        int32_t position = 0;
        meterSource->CopyHistoryOf(which, m_copy, position);
        const auto size = static_cast<int32_t>(m_copy.size());
        out.resize(m_copy.size());
        // An empty history must stop here: the clamp below would get an upper limit of -1, below
        // its lower one, which std::clamp does not allow.
        if (size == 0)
            return;
        position = std::clamp(position, 0, size - 1);
        // A sweeping graph draws cell i at pixel i; the panel shows where it writes instead.
        if (meterSource->staticHistory)
        {
            // Only the first history reports its position, so the second pass does not set the
            // panel's sweep mark again.
            if (owner && which == 0)
                owner->position = position;
            position = 0;
        }
        // Unrolls the ring so that the cell at position comes first: with five cells and position
        // 2 the order is 2, 3, 4, 0, 1. At position 0 the second copy moves nothing.
        std::copy(m_copy.begin() + position, m_copy.end(), out.begin());
        std::copy(m_copy.begin(), m_copy.begin() + position, out.begin() + (size - position));
    };
    order(0, ordered);
    if (meterSource->hasSecondHistory)
        order(1, orderedSecond);
    // These pointers lead into the vectors filled above, and a resize may move that memory, so
    // they are set again on each refresh.
    graph.values = ordered.data();
    graph.secondValues = meterSource->hasSecondHistory ? orderedSecond.data() : nullptr;
    // The first history alone sets the point count, so the second one must be at least as long
    // when it is drawn.
    graph.pointCount = static_cast<int32_t>(ordered.size());
    // The colour is made opaque here because transparency is carried by the opacity set next. A
    // view without its own colour keeps the graph's present one.
    graph.customColor = hasColor ? ZeColor::FromRGBA(color.r, color.g, color.b, 255) : graph.customColor;
    // Alpha is doubled and capped at 1: 0.25 draws at half opacity, while 0.5, the waveform's
    // default, already draws at full opacity.
    graph.opacity = alpha * 2.0f > 1.0f ? 1.0f : alpha * 2.0f;
    graph.flags = shown ? (graph.flags | ZeGraph::kVisible) : (graph.flags & ~ZeGraph::kVisible);
}

void ZePluginGraphMeter::Store(ZeStoreContext& context)
{
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("Visible"), shown, shownDefault);
    // The setting is a float but the store call works on a double, so the value passes through a
    // local and is copied back after loading.
    double a = alpha;
    ZeValueParameter::StoreAttribute_Double(context, ZeString("Alpha"), a, alphaDefault, 0.0, 1.0);
    alpha = static_cast<float>(a);
    if (hasColor && context.element)
    {
        const ZeHashedString key(ZeString("Color"));
        if (context.IsSaving())
        {
            // Only a colour that differs from the default is written. Loading therefore treats a
            // missing attribute as the default, and changing colorDefault changes how such
            // settings come back.
            if (color != colorDefault)
                context.element->SetAttribute(key, ZeVariant(color));
        }
        else
            color = context.element->HasAttribute(key)
                        ? ZeColor::FromHexString(context.element->GetAttribute().ToString())
                        : colorDefault;
    }
}

// [SECTION] bar display -----------------------------------------------------------------------------

ZePluginBarDisplay::ZePluginBarDisplay(const ZeString& displayName, ZeBarLayout barLayout)
    : ZeChannelMeterSettings(displayName)
    , layout(barLayout)
{
    // Only these layouts use the second bar and its marker. In the others SetSpan and SetUpper
    // drop writes to those layers, which lets SetBars issue them without asking.
    secondPair = barLayout == ZeBarLayout::Crest || barLayout == ZeBarLayout::Bipolar ||
                 barLayout == ZeBarLayout::LevelWithMarker;
}

void ZePluginBarDisplay::SetChannelCount(int32_t channels, double sampleRate)
{
    ZeChannelMeterSettings::SetChannelCount(channels, sampleRate);
    // At least one row is kept, so a count of zero still leaves room for a single bar.
    m_layers.resize(static_cast<size_t>(std::max(1, channels)));
}

// Sets both ends of a layer along with its look. The channel is not checked here; SetBars enlarges
// m_layers before it calls this.
void ZePluginBarDisplay::SetSpan(int32_t channel, int32_t layer, double lower, double upper, int32_t kind, int32_t s0,
                                 int32_t s1)
{
    if (layer >= kSecondBar && !secondPair)
        return;
    ZeMeterBarSpan& s = m_layers[size_t(channel)][size_t(layer)];
    s.lower = lower;
    s.upper = upper;
    s.lowerSet = s.upperSet = true;
    s.kind = kind;
    s.style[0] = s0;
    s.style[1] = s1;
}

// Moves only the upper end. The lower end stays unset unless SetSpan gave it one, and Refresh then
// starts the bar at 0.
void ZePluginBarDisplay::SetUpper(int32_t channel, int32_t layer, double upper)
{
    if (layer >= kSecondBar && !secondPair)
        return;
    ZeMeterBarSpan& s = m_layers[size_t(channel)][size_t(layer)];
    s.upper = upper;
    s.upperSet = true;
}

// Writes the marks as well as the splits because SetBars copies the marks into the splits on every
// call. Splits set alone would be lost at the next refresh.
void ZePluginBarDisplay::SetZoneSplits(double lower, double upper) noexcept
{
    targetMarks[0] = lowerSplit = lower;
    targetMarks[1] = upperSplit = upper;
}

// Translates a level a and a marker value b, both display positions, into the spans of the chosen
// layout. Negative channels are ignored, and a channel beyond the present rows enlarges the table.
void ZePluginBarDisplay::SetBars(int32_t channel, double a, double b)
{
    if (channel < 0)
        return;
    if (static_cast<size_t>(channel) >= m_layers.size())
        m_layers.resize(static_cast<size_t>(channel) + 1);
    lowerSplit = targetMarks[0];
    upperSplit = targetMarks[1];
    switch (layout)
    {
    case ZeBarLayout::Standard:
        SetUpper(channel, kBar, a);
        SetUpper(channel, kSecondBar, a);
        SetSpan(channel, kMarker, b, b + kMarkerWidth, 0, 0, 0);
        break;
    case ZeBarLayout::Reduction:
    case ZeBarLayout::Crest:
        // A level of 0.7 draws a bar from 0.7 up to kTop. At 1, within a small rounding margin,
        // the bar starts at kTop and vanishes, and the marker is likewise pushed past the end of
        // the display.
        if (a + 1e-10 >= 1.0)
            a = kTop;
        if (b + 1e-10 >= 1.0)
            b = kTop;
        SetSpan(channel, kBar, a, kTop, 2, 0, 0);
        SetSpan(channel, kSecondBar, a, kTop, 2, 4, 1);
        SetSpan(channel, kMarker, b, b + kMarkerWidth, 2, 0, 0);
        SetSpan(channel, kSecondMarker, b, b + kMarkerWidth, 2, 4, 1);
        // The crest layout keeps the spans just set and replaces only the look of the second pair,
        // so this has to follow the SetSpan calls, which write kind and style too.
        if (layout == ZeBarLayout::Crest)
            for (int32_t layer : {kSecondBar, kSecondMarker})
            {
                ZeMeterBarSpan& s = m_layers[size_t(channel)][size_t(layer)];
                s.kind = 1;
                s.style[0] = 3;
                s.style[1] = 2;
            }
        break;
    case ZeBarLayout::Bipolar:
        if (!secondPair)
            break;
        // The bar grows from the reference towards the level and ends 0.01 short of it. With the
        // reference at 0.5, a level of 0.7 gives 0.5..0.69 and a level of 0.3 gives 0.31..0.5.
        if (a >= reference)
            SetSpan(channel, kSecondBar, reference, a - 0.01, 2, 1, 2);
        else
            SetSpan(channel, kSecondBar, a + 0.01, reference, 2, 1, 2);
        SetSpan(channel, kSecondMarker, b, b + kMarkerWidth, 0, 0, 0);
        break;
    case ZeBarLayout::Range:
        // Here a and b are the low and high ends of one span, not a level and its hold.
        SetSpan(channel, kBar, a, b, 0, 0, 0);
        SetSpan(channel, kSecondBar, a, b, 0, 0, 0);
        break;
    case ZeBarLayout::LevelWithMarker:
        SetUpper(channel, kBar, a);
        SetUpper(channel, kSecondBar, a);
        SetSpan(channel, kMarker, b, b + kMarkerWidth, 0, 0, 0);
        SetSpan(channel, kSecondMarker, b, b + kMarkerWidth, 0, 0, 0);
        // The look is set after the marker's SetSpan, which would otherwise put its own kind and
        // style back.
        for (int32_t layer : {kSecondBar, kSecondMarker})
        {
            ZeMeterBarSpan& s = m_layers[size_t(channel)][size_t(layer)];
            s.kind = 3;
            s.style[0] = 4;
            s.style[1] = 2;
        }
        break;
    }
}

void ZePluginBarDisplay::Refresh()
{
    ZeChannelMeterSettings::Refresh();
    if (!source || levelZones.empty())
        return;
    // The panel's bars show a level zone and a thin marker: the first layer pair maps onto them.
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(levelZones.size()),
                                            std::max(1, source->GetChannelCount() == 1 ? 1 : channelCount));
    // A source with one channel fills a single bar from its overall value. Otherwise there is one
    // bar per channel, but no more than there are level zones.
    for (int32_t c = 0; c < count; ++c)
    {
        const bool single = source->GetChannelCount() == 1;
        const double a = source->TransformValue(single ? source->GetValue() : source->GetValue(c));
        double b = source->TransformValue(single ? source->GetPeak() : source->GetPeak(c));
        if (layout == ZeBarLayout::Range)
            b = source->TransformValue(source->GetDisplayValue());
        SetBars(c, a, b);
        // The standard layout keeps the zones as the base class left them; the other layouts
        // replace the zone limits with their own spans below.
        if (layout == ZeBarLayout::Standard)
            continue;
        // These references are taken only after SetBars, which may enlarge m_layers and so move
        // its rows.
        const ZeMeterBarSpan& bar = m_layers[size_t(c)][kBar];
        const ZeMeterBarSpan& marker = m_layers[size_t(c)][kMarker];
        // A lower end that was never set means 0. Cutting at 1 brings spans ending at kTop back
        // onto the display: 0.7..1.01 becomes 0.7..1, and 1.01..1.01 becomes an empty span at 1.
        const double levelStart = bar.lowerSet ? std::min(bar.lower, 1.0) : 0.0;
        const double levelEnd = std::min(bar.upperSet ? bar.upper : 0.0, 1.0);
        const double peakStart = std::min(marker.lower, 1.0);
        const double peakEnd = std::min(marker.upper, 1.0);
        // The zones the bars were built with (two-colour, three-colour or both) take the spans.
        const auto bind = [&](auto& level, auto& peak)
        {
            level.boundStart = ZeValueRef<double>(levelStart);
            level.boundEnd = ZeValueRef<double>(levelEnd);
            peak.boundStart = ZeValueRef<double>(peakStart);
            peak.boundEnd = ZeValueRef<double>(peakEnd);
        };
        // The loop count comes from levelZones, and the same index is used on the other zone
        // lists, so each list whose flag is set must be at least as long.
        if (twoColourZones)
            bind(*levelZones[size_t(c)], *peakZones[size_t(c)]);
        if (threeColourZones)
            bind(*levelZones3[size_t(c)], *peakZones3[size_t(c)]);
    }
}

ZeGainMeterSettings::ZeGainMeterSettings(const ZeString& displayName)
    : ZePluginBarDisplay(displayName, ZeBarLayout::Bipolar)
{
}

// Finds where 0 dB lies on the gain scale: -48..48 gives 0.5 and -24..12 gives 24 / 36 = 0.667. An
// empty or reversed range falls back to the middle. The result is not clamped, so a range without
// 0 dB lands outside 0..1.
float ZeGainMeterSettings::GainDisplayValue(double minimumDecibels, double maximumDecibels) noexcept
{
    return maximumDecibels > minimumDecibels
               ? static_cast<float>(-minimumDecibels / (maximumDecibels - minimumDecibels))
               : 0.5f;
}

// Derives marks, zone splits and the bar's reference from the 0 dB position. With 0.5 the marks
// are 0.5, 0.75 and 0.25. The reference is set before Refresh because the bipolar layout draws its
// bar from it.
void ZeGainMeterSettings::ApplyToControls()
{
    const double x = gainDisplayValue;
    markers[0] = x;
    markers[1] = 1.0 - x / 2.0;
    markers[2] = x / 2.0;
    reference = markers[0];
    SetZoneSplits(markers[2], markers[1]);
    ZeChannelMeterSettings::UpdateLayout();
    // Before its panel is made there are no bars to lay out yet.
    if (panel != nullptr)
        Refresh();
}

// [SECTION] slot ------------------------------------------------------------------------------------

ZeMeterSlot::ZeMeterSlot(ZeMeterKind meterKind, const char* meterLabel, const char* meterName)
    : kind(meterKind)
    , label(ZeString::FromLatin1(meterLabel))
    , name(ZeString::FromLatin1(meterName ? meterName : meterLabel))
{
}

ZeMeterSlot::~ZeMeterSlot() = default;

// Returns a new source that the caller has to hand on; Create gives it to the panel. Create uses
// the result without testing it, so a new kind needs its own case here.
ZePluginMeterSource* ZeMeterSlot::MakeSource() const
{
    switch (kind)
    {
    case ZeMeterKind::Peak: return new ZePeakMeterSource();
    case ZeMeterKind::TruePeak: return new ZeTruePeakMeterSource();
    case ZeMeterKind::Waveform: return new ZeWaveformMeterSource();
    case ZeMeterKind::Loudness: return new ZeLoudnessMeterSource();
    case ZeMeterKind::LoudnessRange: return new ZeLoudnessRangeMeterSource();
    case ZeMeterKind::Crest: return new ZeCrestMeterSource();
    case ZeMeterKind::PLR: return new ZePLRMeterSource();
    case ZeMeterKind::Width: return new ZeWidthMeterSource();
    case ZeMeterKind::Mid: return new ZeMidMeterSource();
    case ZeMeterKind::Side: return new ZeSideMeterSource();
    case ZeMeterKind::GainReduction: return new ZeGainReductionMeterSource();
    case ZeMeterKind::Saturation: return new ZeSaturationMeterSource();
    case ZeMeterKind::Gain:
    {
        auto* gain = new ZeGainMeterSource();
        // The limits are copied once, so the slot's gain range must be set before Create.
        gain->minimumDecibels = gainMinimum;
        gain->maximumDecibels = gainMaximum;
        return gain;
    }
    case ZeMeterKind::LevelDetector: return new ZeLevelDetectorMeterSource();
    case ZeMeterKind::ModulatorLevel: return new ZeModulatorLevelMeterSource();
    case ZeMeterKind::ModulatorValue: return new ZeModulatorValueMeterSource();
    }
    return nullptr;
}

// These kinds get no bar in Create, and IsLive judges them by their graph alone.
bool ZeMeterSlot::IsGraphOnly() const noexcept
{
    return kind == ZeMeterKind::Waveform || kind == ZeMeterKind::LevelDetector || kind == ZeMeterKind::ModulatorLevel ||
           kind == ZeMeterKind::ModulatorValue;
}

// Chooses how SetBars reads the level and the marker value. A new kind gets the standard rising
// bar unless it is listed here.
ZeBarLayout ZeMeterSlot::BarLayout() const noexcept
{
    switch (kind)
    {
    case ZeMeterKind::GainReduction:
    case ZeMeterKind::Saturation: return ZeBarLayout::Reduction;
    case ZeMeterKind::Crest: return ZeBarLayout::Crest;
    case ZeMeterKind::Gain: return ZeBarLayout::Bipolar;
    case ZeMeterKind::LoudnessRange: return ZeBarLayout::Range;
    case ZeMeterKind::Width: return ZeBarLayout::LevelWithMarker;
    default: return ZeBarLayout::Standard;
    }
}

// Makes one source and gives it to the bar, the graph view or both. Source, groups, zones and
// trace are filled in before a view is added to the panel. The slot keeps plain pointers to all of
// them, to be dropped with Forget.
void ZeMeterSlot::Create(ZeMeters& meters, const ZeMeterSlotSettings& settings)
{
    m_meters = &meters;
    maximumChannels = meters.maximumChannels;
    source = MakeSource();
    // The gain source is the exception that keeps the floor it was constructed with.
    if (kind != ZeMeterKind::Gain)
        source->levelFloor = meters.levelFloor;
    meters.AddSource(source);
    const bool barView = !IsGraphOnly();
    // True peak has only a bar and the graph-only kinds have only a graph. The remaining kinds get
    // both views on the same source.
    const bool graphOnlyView = kind != ZeMeterKind::TruePeak;
    if (barView)
    {
        ZeGainMeterSettings* gainDisplay = nullptr;
        if (kind == ZeMeterKind::Gain)
            display = gainDisplay = new ZeGainMeterSettings(name);
        else
            display = new ZePluginBarDisplay(name, BarLayout());
        display->source = source;
        display->displayMaximum = display->displayMaximumDefault = settings.displayMaximum;
        display->groupList = settings.groups;
        if (gainDisplay != nullptr)
        {
            // The 0 dB position has to be known before ApplyToControls, which computes everything
            // else from it. No panel exists at this point, so that call skips its refresh.
            gainDisplay->gainDisplayValue = ZeGainMeterSettings::GainDisplayValue(gainMinimum, gainMaximum);
            gainDisplay->ApplyToControls();
        }
        // The kinds with a range of their own split their bars' colour zones there.
        if (kind == ZeMeterKind::Width)
            display->SetZoneSplits(0.5, 0.75);
        else if (kind == ZeMeterKind::GainReduction || kind == ZeMeterKind::Saturation)
            display->SetZoneSplits(0.25, 0.5);
        else if (kind == ZeMeterKind::Crest)
            display->SetZoneSplits(0.75, 0.85);
        // Loudness, its range and the crest factor colour their bars in three zones split at the
        // display's two marks (for loudness the target's tolerance window: below, inside, above)
        // in place of the two-colour level and peak zones; the slot's refresh below sets the marks.
        if (kind == ZeMeterKind::Loudness || kind == ZeMeterKind::LoudnessRange || kind == ZeMeterKind::Crest)
        {
            display->twoColourZones = false;
            display->threeColourZones = true;
        }
        // Adding the display comes after the zone flags and splits, because the bars are built
        // with the zones those flags select. The panel can be searched for its name control only
        // afterwards.
        meters.AddMeter(display);
        // The display goes with the panel, its handlers with it; the slot outlives both.
        display->rightClickEvent.AddHandler(display, [this](ZeControlEventArgs& args) { OpenMenu(args.control); });
        // The bar shows its short label; the name stays the key of its stored settings.
        if (display->panel)
            for (ZeControl* child : display->panel->children)
                if (child->id == ZeString("name"))
                    static_cast<ZeStatic*>(child)->SetContentNoRepaint(ZeContentPtr(label, 24));
    }
    if (graphOnlyView)
    {
        graphView = new ZePluginGraphMeter(name);
        graphView->meterSource = source;
        graphView->source = source;
        graphView->hasColor = settings.hasColor;
        graphView->color = graphView->colorDefault = settings.color;
        graphView->groupList = settings.groups;
        graphView->SetTrace(settings.trace[0], settings.trace[1], settings.traceMode, settings.traceOffset);
        if (kind == ZeMeterKind::Waveform)
            graphView->alpha = graphView->alphaDefault = 0.5f;
        meters.AddGraphMeter(graphView);
    }
    // The flag has to be set before the call below, since UpdateTargetMarks does nothing on a slot
    // that is not created.
    created = true;
    UpdateTargetMarks();
}

// Drops the pointers without deleting anything, as the objects go with the panel. Call it when the
// panel goes away; from then on the cleared flag makes the slot's other methods return early.
void ZeMeterSlot::Forget() noexcept
{
    created = false;
    source = nullptr;
    display = nullptr;
    graphView = nullptr;
    m_meters = nullptr;
}

// Tells whether a view is using the source, so that the feed methods can skip the measurement when
// nobody looks at it. A true result also means that the source exists, because Create sets it
// before the created flag.
bool ZeMeterSlot::IsLive() const noexcept
{
    if (!created || !m_meters)
        return false;
    const bool bar = display && m_meters->IsMeterFed(*display);
    const bool graph = graphView && m_meters->IsGraphFed(*graphView);
    if (kind == ZeMeterKind::TruePeak)
        return bar;
    if (IsGraphOnly())
        return graph;
    return bar || graph;
}

void ZeMeterSlot::FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept
{
    if (IsLive())
        source->PushChannel(channel, samples, count);
}

// Feeds a value that is constant over the block, such as a gain, through the same path as samples.
// The small buffer is filled once and reused: 150 samples are pushed as 64, 64 and 22.
void ZeMeterSlot::FeedConstant(int32_t channel, float value, int32_t count) noexcept
{
    if (!IsLive())
        return;
    float block[64];
    std::fill(block, block + 64, value);
    for (int32_t done = 0; done < count; done += 64)
        source->PushChannel(channel, block, std::min(64, count - done));
}

void ZeMeterSlot::FeedBlock(const float* const* channels, int32_t count, int32_t channelCount) noexcept
{
    // The channel count is held to the panel's maximum, which was copied when the slot was
    // created.
    if (IsLive())
        source->PushBlock(channels, count, std::min(channelCount, maximumChannels));
}

// Offers the command to the display first and then handles the numbers that AddMenuItems gave to
// this kind. True means that the command was consumed, even when the user cancelled and nothing
// changed.
bool ZeMeterSlot::HandleMenuCommand(int64_t command)
{
    if (!created)
        return false;
    if (display && display->OnMenuCommand(command))
        return true;
    if (kind == ZeMeterKind::Loudness)
    {
        // The cast is valid because MakeSource ties each kind to one class. The two must be
        // changed together.
        auto* loudness = static_cast<ZeLoudnessMeterSource*>(source);
        // 110 and 111 are tested before the mode branch, which would otherwise take them as mode
        // numbers.
        if (command == 110)
            loudness->prefiltering = !loudness->prefiltering;
        else if (command == 111)
        {
            ZeString text = ZeString::FromDouble(loudness->target, 2);
            if (!s_targetEntry(text))
                return true;
            // A comma is accepted as the decimal sign, so "-23,5" is read as -23.5.
            text.ReplaceAll(ZeString(","), ZeString("."), true);
            const double value = text.ToDouble();
            // A result that is not finite keeps the old target. The limits match those used when
            // the target is stored.
            loudness->target = std::clamp(std::isfinite(value) ? value : loudness->target, -100.0, 100.0);
            UpdateTargetMarks();
        }
        else if (command >= 100)
            loudness->SetMode(static_cast<int32_t>(command - 100));
        else
            return false;
        return true;
    }
    if (kind == ZeMeterKind::Crest)
    {
        auto* crest = static_cast<ZeCrestMeterSource*>(source);
        if (command == 110)
            crest->prefiltering = !crest->prefiltering;
        else if (command == 111)
            crest->plus3dB = !crest->plus3dB;
        else if (command >= 100 && command <= 109)
        {
            // Prepare sets the crest source up again for the new window length, so length and
            // preparation change under one lock.
            ZeLockGuard guard(m_meters ? m_meters->lock : nullptr, false, 1);
            // The command's last digit is the power of ten in milliseconds: 102 gives 100 * 0.001
            // = 0.1 s.
            crest->rmsLength = std::pow(10.0, double(command - 100)) * 0.001;
            crest->Prepare(crest->channelCount, crest->sampleRate);
        }
        else
            return false;
        return true;
    }
    if (kind == ZeMeterKind::Width && command == 110)
    {
        auto* width = static_cast<ZeWidthMeterSource*>(source);
        width->prefiltering = !width->prefiltering;
        return true;
    }
    return false;
}

namespace
{
constexpr const char* kPrefilteringHint = "EBU standard prefiltering simulating human loudness perception";

// The check box only shows the present state. The value is the command number that comes back to
// HandleMenuCommand when the item is chosen.
void AddOption(ZeMenu& menu, const ZeString& caption, const char* description, bool marked, int64_t value)
{
    menu.AddItem(new ZeMenuItem(caption, ZeString::FromLatin1(description),
                                marked ? kZeIconCheckBoxOn : kZeIconCheckBoxOff, value));
}
} // namespace

// Builds the entries whose numbers HandleMenuCommand understands. Numbers are reused between
// kinds: 111 asks for the target on a loudness slot and switches the +3 dB calibration on a crest
// slot.
void ZeMeterSlot::AddMenuItems(ZeMenu& menu)
{
    if (!created || source == nullptr)
        return;
    if (kind == ZeMeterKind::Loudness)
    {
        auto* loudness = static_cast<ZeLoudnessMeterSource*>(source);
        if (loudness->modeSelectable)
        {
            // The rows follow the source's mode numbers, because row i is sent as command 100 + i
            // and selects mode i.
            static const char* const kModes[][2] = {
                {"Momentary loudness", "Uses 0.4 seconds integration window"},
                {"Short-term loudness", "Uses 3 seconds integration window"},
                {"Short-term loudness maximum", "Uses 3 seconds integration window, displays maximum"},
                {"Integrated loudness", "Infinite integration with gating"}};
            for (int32_t i = 0; i < 4; ++i)
                AddOption(menu, ZeString::FromLatin1(kModes[i][0]), kModes[i][1], loudness->mode == i, 100 + i);
            menu.AddSeparator();
        }
        if (display != nullptr)
            display->AddMenuItems(menu, 0);
        AddOption(menu, ZeString("Loudness prefiltering"), kPrefilteringHint, loudness->prefiltering, 110);
        menu.AddItem(new ZeMenuItem(ZeFormatter(ZeString("Target : {0.1} LUFS")).AddDouble(loudness->target).GetText(),
                                    ZeString("Lets you change the target LUFS value."), kZeIconPencil, 111));
        return;
    }
    if (kind == ZeMeterKind::Crest)
    {
        auto* crest = static_cast<ZeCrestMeterSource*>(source);
        static const char* const kWindows[][2] = {{"1ms windows", "Extremely short RMS window"},
                                                  {"10ms windows", "Short RMS window"},
                                                  {"100ms windows", "Medium RMS window"},
                                                  {"1000ms windows", "Long RMS window"}};
        // The lengths are compared with a tolerance because both are computed in floating point. A
        // length other than these four leaves all boxes unmarked.
        for (int32_t i = 0; i < 4; ++i)
            AddOption(menu, ZeString::FromLatin1(kWindows[i][0]), kWindows[i][1],
                      std::fabs(crest->rmsLength - std::pow(10.0, i) * 0.001) < 1e-10, 100 + i);
        menu.AddSeparator();
        if (display != nullptr)
            display->AddMenuItems(menu, 0);
        AddOption(menu, ZeString("Loudness prefiltering"), kPrefilteringHint, crest->prefiltering, 110);
        AddOption(menu, ZeString("+3dB (AES-17)"), "Enables the +3dB increase, which follows the AES-17 standard",
                  crest->plus3dB, 111);
        return;
    }
    // Every other kind has just the display's entries, and width adds its prefiltering. A
    // graph-only kind has no display and leaves the menu empty, which OpenMenu checks for.
    if (display != nullptr)
        display->AddMenuItems(menu, 0);
    if (kind == ZeMeterKind::Width)
        AddOption(menu, ZeString("Loudness prefiltering"), kPrefilteringHint,
                  static_cast<ZeWidthMeterSource*>(source)->prefiltering, 110);
}

void ZeMeterSlot::OpenMenu(ZeControl* control)
{
    if (control == nullptr || !created)
        return;
    // The smart pointer frees the menu if an early return or an exception leaves this method
    // before the menu is handed over.
    auto menu = std::make_unique<ZeMenu>(control, ZeString("Menu"));
    AddMenuItems(*menu);
    if (menu->GetItems().GetCount() == 0)
        return;
    // The handler runs later, when an entry is chosen, and holds plain pointers to the slot and
    // the control. Both must still exist by then.
    menu->ChosenEvent.AddHandler(menu.get(),
                                 [this, control](ZeControlEventArgs& args)
                                 {
                                     // Errors of the program's own type are shown to the user here
                                     // instead of travelling out through the event. Other
                                     // exception types still pass.
                                     try
                                     {
                                         HandleMenuCommand(args.code);
                                     }
                                     catch (const ZeException& error)
                                     {
                                         ShowErrorBox(control, ZeContentPtr(error.GetMessage(), 0), ZeString());
                                     }
                                 });
    // The plain pointer is kept because release() empties the smart pointer, while the menu is
    // still needed for showing.
    ZeMenu* shown = menu.get();
    ZeMenuOwnerSlot::Hold(control, menu.release());
    if (shown->flags.hasNativeWindow)
        shown->ShowAtCursor();
}

// Places the tolerance window on the display. The scale is already relative to the target, so only
// the tolerance counts: with 3 LU on -36..18 the marks are 33 / 54 = 0.611 and 39 / 54 = 0.722.
// Kinds without such a window return and keep their splits.
void ZeMeterSlot::UpdateTargetMarks()
{
    if (!created || !display)
        return;
    double m = 0.0, M = 1.0;
    if (kind == ZeMeterKind::Loudness)
    {
        auto* loudness = static_cast<ZeLoudnessMeterSource*>(source);
        // Loudness takes the tolerance from its source; the loudness range uses the one held by
        // the slot.
        tolerance = loudness->tolerance;
        m = loudness->displayMinimum;
        M = loudness->displayMaximum;
    }
    else if (kind == ZeMeterKind::LoudnessRange)
    {
        auto* range = static_cast<ZeLoudnessRangeMeterSource*>(source);
        m = range->displayMinimum;
        M = range->displayMaximum;
    }
    else
        return;
    display->targetMarks[0] = std::clamp((-tolerance - m) / (M - m), 0.0, 1.0);
    display->targetMarks[1] = std::clamp((tolerance - m) / (M - m), 0.0, 1.0);
    display->lowerSplit = display->targetMarks[0];
    display->upperSplit = display->targetMarks[1];
}

// The default moves along with the state, so Store regards the visibility set here as the default
// one. Views that this kind does not have are skipped.
void ZeMeterSlot::SetVisible(bool visible)
{
    for (ZeMeterSettings* view : {static_cast<ZeMeterSettings*>(display), static_cast<ZeMeterSettings*>(graphView)})
        if (created && view)
            view->shown = view->shownDefault = visible;
}

void ZeMeterSlot::SetColour(ZeColor colour)
{
    // Because the default changes too, Store writes no colour attribute until the colour is
    // changed again.
    if (created && graphView)
        graphView->color = graphView->colorDefault = colour;
}

void ZeMeterSlot::SetHasColour(bool has)
{
    // Without a colour of its own the view leaves the graph's colour alone, and Store neither
    // reads nor writes one.
    if (created && graphView)
        graphView->hasColor = has;
}

void ZeMeterSlot::SetSecondLabel(const ZeString& text)
{
    for (ZeMeterSettings* view : {static_cast<ZeMeterSettings*>(display), static_cast<ZeMeterSettings*>(graphView)})
        if (created && view)
            view->textB = text;
}

void ZeMeterSlot::SetCategories(const ZeString& text)
{
    for (ZeMeterSettings* view : {static_cast<ZeMeterSettings*>(display), static_cast<ZeMeterSettings*>(graphView)})
        if (created && view)
            view->category = text;
}

void ZeMeterSlot::SetAvailable(bool available)
{
    for (ZeMeterSettings* view : {static_cast<ZeMeterSettings*>(display), static_cast<ZeMeterSettings*>(graphView)})
        if (created && view)
            view->available = available;
}

// [SECTION] pair slot -------------------------------------------------------------------------------

ZeMeterPairSlot::ZeMeterPairSlot()
    : ZeMeterSlot(ZeMeterKind::Mid, "M", "Output Mid")
    , mid(ZeMeterKind::Mid, "M", "Output Mid")
    , side(ZeMeterKind::Side, "S", "Output Side")
{
}

// Gives both halves the same settings; CreatePair is the way to set them apart.
void ZeMeterPairSlot::Create(ZeMeters& meters, const ZeMeterSlotSettings& settings)
{
    CreatePair(meters, settings, settings);
}

// Each half becomes a complete slot with its own source and views. The pair's base part gets none
// of these, so work on a source or view has to be forwarded to mid and side.
void ZeMeterPairSlot::CreatePair(ZeMeters& meters, const ZeMeterSlotSettings& midSettings,
                                 const ZeMeterSlotSettings& sideSettings)
{
    mid.Create(meters, midSettings);
    side.Create(meters, sideSettings);
    created = true;
    m_meters = &meters;
}

// The halves hold the pointers into the panel, so they must be cleared along with the base part.
void ZeMeterPairSlot::Forget() noexcept
{
    mid.Forget();
    side.Forget();
    ZeMeterSlot::Forget();
}

// Both halves receive the same channels, and each forms its own signal from them. Each also tests
// for itself whether it is live, so hiding one does not stop the other.
void ZeMeterPairSlot::FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept
{
    mid.FeedChannel(channel, samples, count);
    side.FeedChannel(channel, samples, count);
}

void ZeMeterPairSlot::FeedConstant(int32_t channel, float value, int32_t count) noexcept
{
    mid.FeedConstant(channel, value, count);
    side.FeedConstant(channel, value, count);
}

void ZeMeterPairSlot::FeedBlock(const float* const* channels, int32_t count, int32_t channelCount) noexcept
{
    mid.FeedBlock(channels, count, channelCount);
    side.FeedBlock(channels, count, channelCount);
}

bool ZeMeterPairSlot::HandleMenuCommand(int64_t command)
{
    // The side is asked only when the mid did not take the command, so one choice acts on one
    // half.
    return mid.HandleMenuCommand(command) || side.HandleMenuCommand(command);
}

// Both halves append to the same menu, the mid's entries first.
void ZeMeterPairSlot::AddMenuItems(ZeMenu& menu)
{
    mid.AddMenuItems(menu);
    side.AddMenuItems(menu);
}

void ZeMeterPairSlot::SetVisible(bool visible)
{
    mid.SetVisible(visible);
    side.SetVisible(visible);
}

void ZeMeterPairSlot::SetColour(ZeColor colour)
{
    mid.SetColour(colour);
    side.SetColour(colour);
}

void ZeMeterPairSlot::SetHasColour(bool has)
{
    mid.SetHasColour(has);
    side.SetHasColour(has);
}

void ZeMeterPairSlot::SetSecondLabel(const ZeString& text)
{
    mid.SetSecondLabel(text);
    side.SetSecondLabel(text);
}

void ZeMeterPairSlot::SetCategories(const ZeString& text)
{
    mid.SetCategories(text);
    side.SetCategories(text);
}

void ZeMeterPairSlot::SetAvailable(bool available)
{
    mid.SetAvailable(available);
    side.SetAvailable(available);
}

// [SECTION] two-source band slot ------------------------------------------------------------------

ZeDualSourceMeterSlot::ZeDualSourceMeterSlot(ZeMeterKind secondKind, const char* meterLabel, const char* meterName,
                                             const char* first)
    : ZeMeterSlot(secondKind, meterLabel, meterName)
    , firstName(ZeString::FromLatin1(first))
{
}

// Builds two sources, one bar that shows both and a graph view for each, then ties them together
// in a group. After that the feeds and most settings go through the group instead of the single
// objects.
void ZeDualSourceMeterSlot::Create(ZeMeters& meters, const ZeMeterSlotSettings& settings)
{
    m_meters = &meters;
    maximumChannels = meters.maximumChannels;
    const bool gain = kind == ZeMeterKind::GainReduction;
    // The first source is a peak meter for every kind; the slot's kind decides only the second
    // source and the look.
    firstSource = new ZePeakMeterSource();
    firstSource->levelFloor = meters.levelFloor;
    // The reciprocal gain source reads 1 (no reduction) for a band that reports nothing.
    source = MakeSource();
    source->levelFloor = meters.levelFloor;
    meters.AddSource(firstSource);
    meters.AddSource(source);
    if (gain)
        // The relative bar hangs the gain change from the peak: no reduction leaves a line at the peak.
        bar =
            new ZeRelativeDualSourceMeter(name, firstSource, source, ZeString("Show gain reduction value"), false,
                                          ZeDualSourceMeter::kSingleValueText | ZeDualSourceMeter::kChannelValueTexts);
    else
        bar = new ZeDualSourceMeter(name, firstSource, source, ZeString(), false, 0);
    bar->displayMaximum = bar->displayMaximumDefault = settings.displayMaximum;
    bar->groupList = settings.groups;
    meters.AddMeter(bar);
    bar->rightClickEvent.AddHandler(bar, [this](ZeControlEventArgs& args) { OpenMenu(args.control); });
    if (bar->panel)
        for (ZeControl* child : bar->panel->children)
            if (child->id == ZeString("name"))
                static_cast<ZeStatic*>(child)->SetContentNoRepaint(ZeContentPtr(label, 24));
    // With a gain change: the peak as a faint filled curve, the gain change as a line over a fill;
    // two peaks both filled.
    struct ViewSpec
    {
        // A pointer to the member that receives the view, which lets one loop fill both firstView
        // and graphView. With a gain change, the peak gets a fill of 0.3 * 0.2 = 0.06 and the gain
        // 0.15 under a full line. Two peaks get 0.15 each and no line, since style 1 ignores the
        // second value.
        ZePluginGraphMeter** view;
        const ZeString* name;
        ZePluginMeterSource* source;
        float first;
        float second;
        int32_t style;
        const ZeString* groups;
    } views[] = {{&firstView, &firstName, firstSource, gain ? 0.2f : 0.5f, gain ? 0.0f : 0.5f, 1,
                  settings.firstGroups.IsEmpty() ? &settings.groups : &settings.firstGroups},
                 {&graphView, &name, source, 0.5f, gain ? 1.0f : 0.5f, gain ? 2 : 1, &settings.groups}};
    for (const ViewSpec& v : views)
    {
        auto* view = new ZePluginGraphMeter(*v.name);
        view->meterSource = v.source;
        // Source and groups are set before SetTrace and AddGraphMeter, because SetTrace reads the
        // source.
        view->source = v.source;
        view->groupList = *v.groups;
        view->SetTrace(v.first, v.second, v.style, settings.traceOffset);
        meters.AddGraphMeter(view);
        *v.view = view;
    }
    // The group copies these pointers' present values, so it is made only after the bar and both
    // views exist.
    group = ZeBandMeterGroup(bar, firstView, graphView, firstSource, source);
    group.active = true;
    // Must come before the two colour calls, which do nothing while the slot is not created.
    created = true;
    // Both views take the band's colour through the group.
    SetColour(settings.color);
    SetHasColour(settings.hasColor);
}

void ZeDualSourceMeterSlot::Forget() noexcept
{
    // An empty group replaces the old one because the feed methods pass their blocks to the group
    // without testing the created flag.
    group = ZeBandMeterGroup();
    bar = nullptr;
    firstSource = nullptr;
    firstView = nullptr;
    ZeMeterSlot::Forget();
}

// This and the other inherited feeds use the group's calls ending in 2; only FeedFirst uses
// PushChannels. There is no IsLive test here, unlike in the base slot.
void ZeDualSourceMeterSlot::FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept
{
    group.PushValues2(channel, samples, count);
}

void ZeDualSourceMeterSlot::FeedConstant(int32_t channel, float value, int32_t count) noexcept
{
    float block[64];
    std::fill(block, block + 64, value);
    // Splits the constant into blocks of at most 64, as the base slot does, but sends them to the
    // group.
    for (int32_t done = 0; done < count; done += 64)
        group.PushValues2(channel, block, std::min(64, count - done));
}

void ZeDualSourceMeterSlot::FeedBlock(const float* const* channels, int32_t count, int32_t channelCount) noexcept
{
    group.PushChannels2(channels, count, std::min(channelCount, maximumChannels));
}

// A band's two signals arrive separately: this one and the one given to FeedBlock. The channel
// limit is the same for both.
void ZeDualSourceMeterSlot::FeedFirst(const float* const* channels, int32_t count, int32_t channelCount) noexcept
{
    group.PushChannels(channels, count, std::min(channelCount, maximumChannels));
}

// The group alone answers, so the numbers from 100 upwards that the base slot handles have no
// special meaning here.
bool ZeDualSourceMeterSlot::HandleMenuCommand(int64_t command)
{
    return created && group.OnMenuCommand(command);
}

// Offers the bar's entries only; the settings of the two sources are not listed.
void ZeDualSourceMeterSlot::AddMenuItems(ZeMenu& menu)
{
    if (created && bar != nullptr)
        bar->AddMenuItems(menu, 0);
}

void ZeDualSourceMeterSlot::SetVisible(bool visible)
{
    if (!created)
        return;
    group.SetVisible(visible);
    // The group's call changes the state, and this loop moves the defaults with it, as the base
    // slot does for its own views.
    for (ZeMeterSettings* view : group.meters)
        if (view)
            view->shownDefault = visible;
}

void ZeDualSourceMeterSlot::SetAvailable(bool available)
{
    if (created)
        group.SetEnabled(available ? 1 : 0);
}

void ZeDualSourceMeterSlot::SetHasColour(bool has)
{
    // Despite its name, SetSize carries the flag for having a colour here, as 1 or 0.
    if (created)
        group.SetSize(has ? 1 : 0);
}

void ZeDualSourceMeterSlot::SetCategories(const ZeString& text)
{
    if (created)
        group.SetTextB(text);
}

void ZeDualSourceMeterSlot::SetSecondLabel(const ZeString& text)
{
    if (created)
        group.SetTextA(text);
}

void ZeDualSourceMeterSlot::SetColour(ZeColor colour)
{
    // The group takes the colour as a pointer to one 32-bit word. The word is a local, so the
    // pointer is valid only during the call.
    const int32_t word = static_cast<int32_t>(colour.ToUInt32());
    if (created)
        group.SetSizes(&word);
}
