// ZeEqualizerEditor: the response curve, the band handles and their editing, the band menu.
//
// [SECTION] helpers
// [SECTION] the response curve
// [SECTION] the band handles
// [SECTION] the editor
// [SECTION] the equalizer's editor
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"

#include "controls/ZeStatic.h"
#include "controls/lists/ZeListControl.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeColorAdjustment.h"
#include "graphs/ZeGraphAxis.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePopupDocumenter.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/equalizer/ZeEqBandSettingsWindow.h"
#include "plugin/editors/meters/ZeSpectrumCurveGraph.h"
#include "plugin/editors/panel/ZePluginEditorHelpers.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"

#include <algorithm>
#include <array>
#include <cmath>

// [SECTION] helpers

namespace
{
// Frequencies are kept as log10 of hertz in this code: in the bands, the graph points and the
// mappings. The axis spans exactly three decades, so 1 kHz is 3.0 and lies at (3.0 - 1.301) / 3,
// about 57 % of the plot's width.
constexpr double kLowestFrequency = 1.3010299956639813; // log10 of 20 Hz
constexpr double kHighestFrequency = 4.301029995663981; // log10 of 20 kHz
// These are starting limits only. ZeEqCurveGraph::UpdateTransform replaces them in the curves with
// the equalizer's own range, and MoveBand clamps to the curve's range, not to these constants.
constexpr double kMinimumGain = -24.0;
constexpr double kMaximumGain = 24.0;
constexpr BlendMode kBlend = BlendMode::AlphaBlend;
// A press that moves no further than this (pixels) before its release is a click.
constexpr int32_t kPickSlop = 2;

/// Lets a band window go with the editor: its handlers of the editor first, so that hiding it does not
/// call back into the editor being taken down; then, still shown, it is hidden so that it saves its state.
void LetBandWindowGo(ZeEqBandSettingsWindow* window, ZeEventReceiver* editor) noexcept
{
    // Null is accepted so that the editor's destructor can pass both window pointers without
    // testing whether a panel was ever opened.
    if (window == nullptr)
        return;
    window->NotifyEvent.RemoveHandlersOf(editor);
    window->SwitchBandEvent.RemoveHandlersOf(editor);
    window->ChangeEvent.RemoveHandlersOf(editor);
    window->HideShownWindow();
}

// Rounds halves away from zero, 10.5 to 11 and -10.5 to -11. The clamp comes first because a far
// off-screen position would otherwise overflow the 32-bit result; 1e9 still fits it.
int32_t Round(double v) noexcept
{
    return static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9)));
}

// Cuts towards zero, 100.7 to 100. Hit tests use this while painting uses Round, so the centre
// that is tested can differ by one pixel from the centre that is drawn.
int32_t Truncate(double v) noexcept
{
    return static_cast<int32_t>(std::trunc(std::clamp(v, -1e9, 1e9)));
}

ZeColor WithAlpha(ZeColor color, uint8_t alpha) noexcept
{
    color.a = alpha;
    return color;
}

void FormatFrequencyValue(ZeString& text, ZeGraphEditor*, double value)
{
    text = ZeEqualizer::FrequencyText(value);
}

void FormatGainValue(ZeString& text, ZeGraphEditor*, double value)
{
    text = FormatDecibelValue(value);
}

void FormatPointReadout(ZeString& text, ZeGraphEditor*, const ZePointD& value)
{
    text = ZeEqualizer::PointHint(value.x, value.y);
}

// The fill colours of the gradient: each position's colour of ZeEqCurveGraph::GradientColor at the
// alpha factor, the graph's own colour as the base line's.
class GradientColorSource final : public ZeGraphColorSource
{
public:
    // The factor scales the alpha of each gradient stop. The base colour is handed back as given,
    // so a caller that wants it fainter must scale it beforehand.
    GradientColorSource(ZeColor base, double alphaFactor) noexcept
        : m_base(base)
        , m_alphaFactor(alphaFactor)
    {
    }
    bool IsSingleColor() override { return false; }
    // Positions outside 0 to 1 need no check here because GradientColor clamps them to its end
    // colours.
    ZeColor GetColor(float position) override
    {
        ZeColor c = ZeEqCurveGraph::GradientColor(position);
        c.a = ZeGraphColorPair::ScaledAlpha(c.a, m_alphaFactor);
        return c;
    }
    ZeColor GetBaseColor(float) override { return m_base; }

private:
    ZeColor m_base;
    double m_alphaFactor;
};
} // namespace

// ---- [SECTION] the response curve ----

ZeEqCurveGraph::ZeEqCurveGraph(ZeEqualizer* eq, int32_t shownBand)
    : equalizer(eq)
    , band(shownBand)
{
    // Unlike the band handles the curve does not set kInteractive. The mapping gets the default
    // ranges at once, so it holds usable limits before the first UpdateTransform; later only its
    // vertical limits are changed.
    flags = static_cast<uint8_t>(kVisible | kFollowZoomX | kFollowZoomY);
    mapping.minX = kLowestFrequency;
    mapping.maxX = kHighestFrequency;
    mapping.minY = kMinimumGain;
    mapping.maxY = kMaximumGain;
}

ZeEqCurveGraph::~ZeEqCurveGraph() = default;

// Reports the gain limits last taken over by UpdateTransform, so the answer follows the
// equalizer's decibel range only once a transform has been made.
void ZeEqCurveGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = kLowestFrequency;
    maxX = kHighestFrequency;
    minY = minimumGain;
    maxY = maximumGain;
}

void ZeEqCurveGraph::UpdateTransform(ZeGraphEditor& ed)
{
    // The vertical range is the equalizer's decibel range.
    if (equalizer != nullptr && equalizer->yRange[0] < equalizer->yRange[1])
    {
        // A range whose lower end is not below its upper end is ignored and the last usable one
        // stays, since a range without height cannot be mapped to pixels. These two members also
        // bound what MoveBand writes into a band.
        minimumGain = equalizer->yRange[0];
        maximumGain = equalizer->yRange[1];
    }
    mapping.minY = minimumGain;
    mapping.maxY = maximumGain;
    mapping.Update(ed, flags);
}

// Gathers the filter sections that the response is computed from. Band -1 takes the whole
// equalizer with its fixed chains, kEveryBand takes the sections of each audible band, and an
// index takes that band alone. Returns false when there is no usable sample rate, and the caller
// must then not evaluate the response.
bool ZeEqCurveGraph::CollectSections()
{
    m_sections.clear();
    m_sectionBands.clear();
    m_chains.clear();
    m_sampleRate = equalizer != nullptr ? equalizer->GetSampleRate() : 0.0;
    // This test also covers a missing equalizer, whose rate was just set to 0. Past this point the
    // pointer can be used without another check and the division by the rate in ChannelResponse is
    // defined.
    if (m_sampleRate < 1.0)
        return false;
    // Kept in the axis unit so that it compares directly with x: 48000 Hz gives log10(24000),
    // about 4.38, which lies beyond the right end of the axis at 4.30.
    m_nyquist = std::log10(m_sampleRate * 0.5);
    if (band == -1)
    {
        // In this mode m_sectionBands stays empty, so the sections cannot be told apart by band.
        // ChannelResponse may then only be called with onlyBand at -1.
        equalizer->CopySections(m_sections, &m_chains);
        return true;
    }
    // The range is half open: band 3 of 8 gives 3 to 4. An index past the last band makes the end
    // no greater than the start, so the loop does not run and the section list stays empty.
    const int32_t first = band == kEveryBand ? 0 : band;
    const int32_t end = band == kEveryBand ? equalizer->GetBandCount() : std::min(band + 1, equalizer->GetBandCount());
    // A band's curve is that of all its sections: its cascade or its harmonics with it.
    int32_t count = 0;
    for (int32_t i = std::max(first, 0); i < end; ++i)
    {
        const ZeEqualizerBand& shown = equalizer->GetBand(i);
        if (!shown.enabled || shown.muted)
            continue;
        // AddBandSections advances count, so the sections between from and the new count are those
        // of this band. If band 0 adds two, they are 0 and 1, and band 1 starts at 2.
        const int32_t from = count;
        equalizer->AddBandSections(i, m_sampleRate, m_bandSections, count);
        for (int32_t k = from; k < count; ++k)
        {
            const ZeSideChainSection& section = *m_bandSections[static_cast<size_t>(k)];
            // The coefficients are copied by value, so the curve is computed from this snapshot
            // and not through the section pointers. The even channels stand for the first channel
            // shown and the odd ones for the second.
            ZeEqSectionCoefficients copy = ZeEqSectionCoefficients::Of(section.section);
            copy.firstChannel = section.evenChannels ? 1 : 0;
            copy.secondChannel = section.oddChannels ? 1 : 0;
            m_sections.push_back(copy);
            // Must grow in step with m_sections: entry k names the band of section k. Painting
            // relies on that pairing and on the sections of one band being neighbours.
            m_sectionBands.push_back(i);
        }
    }
    return true;
}

// False as well when the graph sits in some other kind of graph editor, because the cast then
// yields null. The option itself is set in AttachGraph from the equalizer's channel selection.
bool ZeEqCurveGraph::SecondChannelShownApart() const
{
    const auto* owner = dynamic_cast<const ZeEqualizerEditor*>(editor);
    return owner != nullptr && owner->secondCurve.option != 0;
}

// Returns the level in decibels at x (log10 Hz) for one channel. The magnitudes of the cascaded
// sections are multiplied and converted once at the end. With onlyBand set, other bands and the
// fixed chains are left out. Needs a successful CollectSections before it.
double ZeEqCurveGraph::ChannelResponse(double x, int32_t shownChannel, int32_t onlyBand) const
{
    // Every section is evaluated at z = e^(j w): the powers of z are shared.
    const double w = 2.0 * 3.141592653589793 * std::pow(10.0, x) / m_sampleRate;
    // The sines and cosines are computed once per frequency and reused for each section. At 12 kHz
    // and a 48 kHz rate w is pi/2, so c = 0, s = 1, cc = -1 and ss = 0.
    const double c = std::cos(w), s = std::sin(w), cc = std::cos(2.0 * w), ss = std::sin(2.0 * w);
    const auto modulus = [&](const ZeEqSectionCoefficients& k)
    {
        // Real and imaginary part of b0 + b1/z + b2/z^2 on the unit circle. The minus sign comes
        // from the negative powers of z.
        const double nr = k.b0 + k.b1 * c + k.b2 * cc, ni = -(k.b1 * s + k.b2 * ss);
        // The denominator is 1 - c1/z - c2/z^2: the feedback coefficients carry the sign with
        // which they are added in the difference equation. Coefficients stored with the opposite
        // sign would give a wrong curve here.
        const double dr = 1.0 - k.c1 * c - k.c2 * cc, di = k.c1 * s + k.c2 * ss;
        return std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
    };
    // Starting at 1 makes a channel that no section acts on come out at 0 dB.
    double magnitude = 1.0;
    for (size_t i = 0; i < m_sections.size(); ++i)
    {
        const ZeEqSectionCoefficients& k = m_sections[i];
        // With a band asked for, a section that has no entry in the band list is skipped rather
        // than counted to that band.
        if (onlyBand >= 0 && (i >= m_sectionBands.size() || m_sectionBands[i] != onlyBand))
            continue;
        if ((shownChannel == 0 ? k.firstChannel : k.secondChannel) != 0)
            magnitude *= modulus(k);
    }
    // The fixed cascades act on every channel.
    if (onlyBand < 0)
        for (const ZeEqSectionCoefficients& k : m_chains)
            magnitude *= modulus(k);
    // 8.6859 is 20 / ln 10, so the natural logarithm becomes decibels: a magnitude of 2 gives
    // 0.693 * 8.686 = 6.02 dB. The floor of 1e-10 keeps the logarithm finite at a perfect notch
    // and limits the result to -200 dB.
    return std::log(std::max(magnitude, 1e-10)) * 8.685889638065037;
}

// The order of the tests matters. A single band without sections, because it is off or muted, is
// flat over the whole axis, while the whole equalizer drops at the Nyquist frequency even when
// nothing filters.
double ZeEqCurveGraph::GetResponse(double x) const
{
    if (band >= 0 && m_sections.empty())
        return 0.0;
    // There is no response at or above half the sample rate. The value equals the floor of
    // ChannelResponse and the painting clamps it to the lower edge: at a 32 kHz rate the curve
    // lies at the bottom from 16 kHz on.
    if (x >= m_nyquist)
        return -200.0;
    if (m_sections.empty() && m_chains.empty())
        return 0.0;
    // The mean is taken of the two decibel values, not of the amplitudes: one channel at +6 dB and
    // the other at 0 dB show as +3 dB.
    if (channel == kBothChannels)
        return 0.5 * (ChannelResponse(x, 0, -1) + ChannelResponse(x, 1, -1));
    return ChannelResponse(x, channel, -1);
}

// Blends between neighbouring stops of the spectrum's table. Position 0.25 gives s = 2.25, so k =
// 2 and t = 64, a quarter of the way from stop 2 to stop 3.
ZeColor ZeEqCurveGraph::GradientColor(double position) noexcept
{
    // The spectrum's nine colours, without its last stop (the graph colour).
    const auto stop = [](int32_t k) { return ZeColor::FromUInt32(ZeSpectrumCurveGraph::kGradientColours[k]); };
    // The factor is 9 but the result is held at 8, so the last colour is reached at position 8/9
    // and stays from there on.
    const double s = std::clamp(9.0 * position, 0.0, 8.0);
    // Limited to 7 so that stop k + 1 exists. At the right end s = 8 gives k = 7 and t = 255,
    // which returns stop 8 itself.
    const int32_t k = std::min(static_cast<int32_t>(s), 7);
    const int32_t t = static_cast<int32_t>(std::rint((s - k) * 255.0));
    // The two ends return the table colour unchanged, because the integer mix below would darken
    // it slightly.
    if (t <= 0)
        return stop(k);
    if (t >= 255)
        return stop(k + 1);
    // The weights add up to 255 but the shift divides by 256, so the result can come out a little
    // low: low 100 and high 200 at t = 64 give 31900 >> 8 = 124, and two equal bytes of 255 give
    // 254.
    const auto mix = [t](uint8_t low, uint8_t high) { return static_cast<uint8_t>((high * t + low * (255 - t)) >> 8); };
    const ZeColor a = stop(k), b = stop(k + 1);
    return ZeColor::FromRGBA(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
}

// Draws the points that the collect step in Paint has just stored, the fill first so that the line
// lies over it. The line and fill arguments are opacity factors; one that is practically zero
// skips its part.
void ZeEqCurveGraph::PaintCurve(ZeGraphEditor& ed, ZeDrawer& drawer, ZeColor color, float line, float fill)
{
    const int32_t baselinePixel = Round(mapping.PixelY(baseline));
    // The two point lists form one area only when they have a point for each column in common.
    // Otherwise the curve is painted as an ordinary one against the baseline.
    const bool split = splitFill && m_lowerPoints.Count() == m_points.Count();
    if ((drawMode & kDrawFill) != 0 && fill > 1e-10f)
    {
        ZeGraphColorPair colors(color, color);
        colors.ScaleAlpha(fill);
        // The gradient's alpha is the product of the graph's opacity, the gradient's own alpha and
        // the fill factor. The plain colours above are scaled by the fill factor alone.
        GradientColorSource spectrum(color, static_cast<double>(opacity) * gradientAlpha * fill);
        // The split fill takes precedence over the gradient. It covers the space between the two
        // curves instead of the space down to the baseline.
        if (split)
            drawer.PaintHorizontalIntervalGraph(m_points, m_lowerPoints, colors.GetColor(0.0f), kBlend, ZePoint{0, 0});
        else if (gradient)
            drawer.PaintHorizontalGraph(m_points, baselinePixel, spectrum, kBlend, ZePoint{0, 0});
        else
            drawer.PaintHorizontalGraph(m_points, baselinePixel, colors, kBlend, ZePoint{0, 0});
    }
    if ((drawMode & kDrawLine) != 0 && line > 1e-10f)
    {
        ZeGraphColorPair colors(color, color);
        colors.ScaleAlpha(line);
        // Widths below 2 are passed on unscaled, so a hairline stays a hairline on a scaled
        // display.
        const int32_t width = lineWidth >= 2 ? ed.ScaleWidth(lineWidth) : lineWidth;
        const ZePen pen{colors.GetColor(0.0f), width, kBlend};
        // Bit 1 of lineFlags draws the upper line and bit 2 the lower one. Without a split there
        // is a single line and the flags are not consulted.
        if (!split || (lineFlags & 1) != 0)
            drawer.PaintHorizontalPolyLine(m_points, pen, ZePoint{0, 0});
        if (split && (lineFlags & 2) != 0)
            drawer.PaintHorizontalPolyLine(m_lowerPoints, pen, ZePoint{0, 0});
    }
}

// Draws the response as barCount bars from the baseline to the level in the middle of each bar's
// range. Needs the mapping up to date and barCount at least 1, which Paint sees to.
void ZeEqCurveGraph::PaintBars(ZeGraphEditor& ed, ZeDrawer& drawer, ZeColor color)
{
    // The bars share the visible frequency range evenly on the logarithmic axis.
    const int32_t baselinePixel = Round(mapping.PixelY(baseline));
    const double low = mapping.DataX(ed.plotRect.x1);
    // The right edge of the plot rectangle belongs to it, so the range ends one pixel further;
    // otherwise the last column would be left out.
    const double span = mapping.DataX(ed.plotRect.x2 + 1) - low;
    int32_t left = ed.plotRect.x1;
    for (int32_t i = 1; i <= barCount; ++i)
    {
        const int32_t right = static_cast<int32_t>(mapping.PixelX(low + span * i / barCount));
        // The bar is sampled at its centre: with 10 bars the first one takes the response at 5 %
        // of the span. The clamp keeps its top inside the gain range.
        const double value = std::clamp(GetResponse(low + span * (i - 0.5) / barCount), minimumGain, maximumGain);
        const int32_t top = static_cast<int32_t>(mapping.PixelY(value));
        ZeColor c = color;
        if (gradient)
        {
            // The alpha comes from the graph's own colour, scaled by gradientAlpha; the gradient
            // supplies only red, green and blue.
            const uint8_t a = ZeGraphColorPair::ScaledAlpha(color.a, gradientAlpha);
            c = GradientColor(static_cast<double>(i - 1) / barCount);
            c.a = a;
        }
        // Takes the alpha down to about 39 %: 255 becomes 256 * 100 >> 8 = 100.
        c.a = static_cast<uint8_t>(((c.a + 1) * 100) >> 8);
        // With more bars than the plot has room for, the truncated right edge can fall before the
        // left one. Such a bar is left out.
        if (right >= left)
            drawer.FillRectangleGradient(
                ZeRect{left, std::min(top, baselinePixel), right, std::max(top, baselinePixel)}, c, c, 0, kBlend);
        // Both edges of a bar belong to it, so a step of 2 leaves one empty column between
        // neighbours.
        left = right + 2;
    }
}

// Collects the sections, brings the mapping up to date, turns the response into one point per
// pixel column and paints it. Which of the three ways is taken, each band apart, bars, or one
// curve, depends on band and barCount.
void ZeEqCurveGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    bool collected = false;
    try
    {
        collected = CollectSections();
    }
    catch (...)
    {
        // A refused lock or a failed copy: the curve shows what was collected before it.
        ZeLogSystemException("EqShapeGraph::Paint");
        // The evaluation divides by the sample rate, so after a failure the curve is drawn only if
        // a usable rate is on hand.
        collected = m_sampleRate >= 1.0;
    }
    if (!collected)
        return;
    UpdateTransform(ed);
    // Only the columns inside the clip rectangle are evaluated, so a small repaint costs little
    // even with many sections.
    const ZeRect visible = drawer.GetClipRect();
    const auto collect = [&](const auto& response)
    {
        m_points.Clear();
        m_lowerPoints.Clear();
        // Runs one column past the clip's right edge so that the line reaches the edge instead of
        // ending before it.
        for (int32_t i = visible.x1; i <= visible.x2 + 1; ++i)
        {
            const double r = response(mapping.DataX(i));
            // The split puts boosts into the upper list and cuts into the lower one, with 0 dB
            // filling the other side: +3 dB gives 3 and 0, and -3 dB gives 0 and -3.
            if (splitFill)
            {
                m_points.Add(ZePointD{static_cast<double>(i),
                                      mapping.PixelY(std::clamp(std::max(r, 0.0), minimumGain, maximumGain))});
                m_lowerPoints.Add(ZePointD{static_cast<double>(i),
                                           mapping.PixelY(std::clamp(std::min(r, 0.0), minimumGain, maximumGain))});
            }
            else
            {
                m_points.Add(ZePointD{static_cast<double>(i), mapping.PixelY(std::clamp(r, minimumGain, maximumGain))});
            }
        }
    };
    if (band == kEveryBand)
    {
        // Each band on its own, in the graph's colour or (secondary option) in its band view's.
        const auto* owner = dynamic_cast<ZeEqualizerEditor*>(&ed);
        const ZeColor own = GetColor(&ed, drawer);
        for (size_t s = 0; s < m_sections.size(); ++s)
        {
            // A band's sections follow each other: its curve is drawn once, at its first.
            const int32_t shownBand = m_sectionBands[s];
            if (s > 0 && m_sectionBands[s - 1] == shownBand)
                continue;
            const ZeEqualizerEditor::BandView view =
                owner != nullptr ? owner->GetBandView(shownBand)
                                 : ZeEqualizerEditor::BandView{own, ZeGraph::kVisible, lineOpacity, fillOpacity};
            if ((view.flags & ZeGraph::kVisible) == 0)
                continue;
            // Single band curves are not averaged over the channels. The setting for both channels
            // draws the first channel's response.
            const int32_t shownChannel = channel == kBothChannels ? 0 : channel;
            // Repeats the Nyquist test because it calls ChannelResponse directly, which has no
            // such limit of its own.
            collect([&](double x) { return x >= m_nyquist ? -200.0 : ChannelResponse(x, shownChannel, shownBand); });
            if (secondaryOption)
                PaintCurve(ed, drawer, view.color, view.lineOpacity, view.fillOpacity);
            else
                PaintCurve(ed, drawer, own, lineOpacity, fillOpacity);
        }
        return;
    }
    // The second channel differs from the first only where a band processes one of them; then the
    // equalizer's two curves are told apart as red (first channel) and green (second). The second
    // curve's option shows them apart in every case.
    const bool split =
        band == -1 && channel != kBothChannels &&
        (SecondChannelShownApart() ||
         std::any_of(m_sections.begin(), m_sections.end(),
                     [](const ZeEqSectionCoefficients& k) { return (k.firstChannel != 0) != (k.secondChannel != 0); }));
    // While both channels have the same response the second graph draws nothing, as the first one
    // already shows that curve.
    if (channel == 1 && !split)
        return;
    // The channel colour is in place only around GetColor and the owner's choice is put back at
    // once, so a later paint without a split shows the chosen colour again.
    const ZeColor ownColor = customColor;
    if (split)
        customColor = channel == 0 ? ZeColor::FromRGBA(255, 0, 0, 255) : ZeColor::FromRGBA(0, 255, 0, 255);
    const ZeColor color = GetColor(&ed, drawer);
    customColor = ownColor;
    // The bars take the place of the curve and do not use the line and fill opacities.
    if (barCount >= 1)
    {
        PaintBars(ed, drawer, color);
        return;
    }
    collect([this](double x) { return GetResponse(x); });
    PaintCurve(ed, drawer, color, lineOpacity, fillOpacity);
}

// ---- [SECTION] the band handles ----

void ZeEqGraphColors::ScaleAlpha(double factor) noexcept
{
    // Only the alpha changes, and it changes in place, so calls accumulate: a factor of 0.5
    // applied twice leaves about a quarter.
    for (ZeColor& color : colors)
        color.a = ZeGraphColorPair::ScaledAlpha(color.a, factor);
}

// The halo, the off fill and the text keep their stored colour. The other entries take red, green
// and blue from the tint and only the alpha from the table.
ZeColor ZeEqGraphColors::Get(Index index, ZeColor tint) const noexcept
{
    const ZeColor own = colors[index];
    switch (index)
    {
    case kHalo:
    case kOffFill:
    case kText: return own;
    default: return WithAlpha(tint, own.a);
    }
}

ZeEqualizerGraph::ZeEqualizerGraph(ZeEqualizerEditor& owner)
    : m_owner(owner)
{
    flags = static_cast<uint8_t>(kInteractive | kVisible | kFollowZoomX | kFollowZoomY);
    minX = kLowestFrequency;
    maxX = kHighestFrequency;
    minY = kMinimumGain;
    maxY = kMaximumGain;
    // The editor follows what the mouse does to the points: the band it shows, the bands' filters
    // and parameters, the band menu.
    SelectionChanged.AddHandler(this,
                                [this](ZePointGraphEventArgs& args)
                                {
                                    // Remembered until the press ends, when EndPress lets an open
                                    // side chain panel follow to this band. A change that names no
                                    // point leaves the remembered one alone.
                                    if (args.point >= 0)
                                        m_pressSelected = args.point;
                                    // A point that was just taken out of the selection cannot be
                                    // the one shown. The lowest band still selected takes its
                                    // place, or -1 when none is left.
                                    m_owner.FollowSelection(IsBandSelected(args.point) ? args.point
                                                                                       : FirstSelectedBand());
                                });
    PointPressed.AddHandler(this,
                            [this](ZePointGraphEventArgs& args)
                            {
                                // The selection is followed before the band's own event runs, so
                                // the listeners of that event already find the pressed band
                                // selected.
                                m_owner.FollowSelection(args.point);
                                ForwardPress(args, &ZeEqualizerBand::OnPressed);
                            });
    // The presses on a band's markers reach the band's own events as well.
    WidthHandlePressed.AddHandler(this, [this](ZePointGraphEventArgs& args)
                                  { ForwardPress(args, &ZeEqualizerBand::OnSecondHandlePressed); });
    SecondHandlePressed.AddHandler(this, [this](ZePointGraphEventArgs& args)
                                   { ForwardPress(args, &ZeEqualizerBand::OnThirdHandlePressed); });
    // The point graph reports a pressed point as changed too: only a band the mouse did change tells
    // the parameters' listeners.
    const auto finish = [this](ZePointGraphEventArgs& args)
    {
        if (args.point < 0 || static_cast<size_t>(args.point) >= m_edited.size() ||
            m_edited[static_cast<size_t>(args.point)] == 0)
            return;
        // The mark is cleared before the final edit is announced, so one drag ends in one final
        // BandsEdited. RecomputePoints sets it again at the next real change.
        m_edited[static_cast<size_t>(args.point)] = 0;
        m_owner.BandsEdited(args.point, true);
    };
    PointChanged.AddHandler(this, finish);
    PointEnabledChanged.AddHandler(this, finish);
    PointRightClicked.AddHandler(this,
                                 [this](ZePointGraphEventArgs& args)
                                 {
                                     // For a side chain a right click opens or closes the band's
                                     // panel; the selection and the menu below belong to the other
                                     // equalizers.
                                     if (m_owner.bandGestures == ZeEqualizerEditor::BandGestures::SideChain)
                                     {
                                         m_owner.OnBandDoubleClicked(args.point);
                                         return;
                                     }
                                     m_owner.SetSelectedBand(args.point);
                                     m_owner.ShowBandMenu(args.point);
                                 });
}

ZeEqualizerGraph::~ZeEqualizerGraph() = default;

// Passes a press on to one of the band's own events, chosen by the member pointer. A press without
// a message is reported at 0, 0 without modifiers, and an index outside the equalizer is dropped.
void ZeEqualizerGraph::ForwardPress(const ZePointGraphEventArgs& args,
                                    ZeEvent<ZeEqBandPressArgs> ZeEqualizerBand::*event)
{
    ZeEqualizer* eq = m_owner.GetEqualizer();
    if (eq == nullptr || args.point < 0 || args.point >= eq->GetBandCount())
        return;
    ZeEqBandPressArgs press{args.point, 0, 0, 0};
    if (args.message != nullptr)
    {
        press.x = args.message->x;
        press.y = args.message->y;
        press.modifiers = args.message->modifiers;
    }
    (eq->GetBand(args.point).*event).ExecuteImmediately(press);
}

// Copies the bands into the graph's points and remembers what it wrote. RecomputePoints compares
// with that copy to find what the mouse changed, so the sync has to come before the point graph
// handles a message. The selected flags are not written here and survive a sync.
void ZeEqualizerGraph::SyncPoints()
{
    const ZeEqualizer* eq = m_owner.GetEqualizer();
    const size_t count = eq != nullptr ? static_cast<size_t>(eq->GetBandCount()) : 0;
    // Points holds pointers into m_records, and a resize may move that storage. The list is
    // therefore rebuilt together with the records whenever the number of bands changes; without an
    // equalizer both become empty.
    if (m_records.size() != count || static_cast<size_t>(Points.Count()) != count)
    {
        m_records.resize(count);
        m_shown.resize(count);
        m_edited.resize(count);
        Points.Clear();
        for (ZePointGraphPoint& record : m_records)
            Points.Add(&record);
    }
    for (size_t i = 0; i < count; ++i)
    {
        const ZeEqualizerBand& band = eq->GetBand(static_cast<int32_t>(i));
        ZePointGraphPoint& record = m_records[i];
        record.X = band.frequency;
        // Only the drawn position is limited: a band at +30 dB is shown at +24 while its own gain
        // stays 30. Types without gain sit on the 0 dB line.
        record.Y = ZeEqualizer::TypeHasGain(band.type) ? std::clamp(band.gain, minY, maxY) : 0.0;
        record.enabled = band.enabled;
        record.width = band.q;
        record.type = band.type;
        record.dynamicGain = band.dynamicGain;
        m_shown[i] = record;
    }
}

// The way back from SyncPoints: each point field that differs from the remembered copy is written
// into its band, and each changed band is reported as an edit still in progress.
void ZeEqualizerGraph::RecomputePoints()
{
    ZeEqualizer* eq = m_owner.GetEqualizer();
    if (eq == nullptr)
        return;
    // The equalizer's band count may differ from the records until the next sync, so only the
    // indices both have are touched.
    const int32_t count = std::min(eq->GetBandCount(), static_cast<int32_t>(m_records.size()));
    for (int32_t i = 0; i < count; ++i)
    {
        ZePointGraphPoint& record = m_records[static_cast<size_t>(i)];
        ZePointGraphPoint& shown = m_shown[static_cast<size_t>(i)];
        ZeEqualizerBand& band = eq->GetBand(i);
        bool changed = false;
        // Only what the mouse changed goes back: a band beyond the graph's gain range keeps its gain
        // until it is dragged.
        if (record.X != shown.X || record.Y != shown.Y)
        {
            // NAN marks the axis that was not moved, and MoveBand skips it. A sideways drag of a
            // band at +30 dB, shown at +24, thus changes the frequency and leaves the 30 dB alone.
            m_owner.MoveBand(i, record.X != shown.X ? record.X : NAN, record.Y != shown.Y ? record.Y : NAN);
            changed = true;
        }
        if (record.width != shown.width)
        {
            band.q = std::clamp(record.width, 0.0, 1.0);
            changed = true;
        }
        if (record.enabled != shown.enabled)
        {
            band.enabled = record.enabled;
            changed = true;
        }
        if (record.dynamicGain != shown.dynamicGain)
        {
            band.dynamicGain = std::clamp(record.dynamicGain, -24.0, 24.0);
            changed = true;
        }
        // Taking the new values over as the remembered ones makes sure that the same edit is not
        // applied a second time at the next call.
        shown = record;
        if (changed)
        {
            // Lets the handlers set up in the constructor tell a real change from a mere press
            // when the point graph reports the point as changed.
            m_edited[static_cast<size_t>(i)] = 1;
            m_owner.BandsEdited(i, false);
        }
    }
}

// Accepts any index, including the -1 that the hit tests return, so callers need not check it
// first.
bool ZeEqualizerGraph::IsBandSelected(int32_t band) const noexcept
{
    return band >= 0 && static_cast<size_t>(band) < m_records.size() && m_records[static_cast<size_t>(band)].selected;
}

int32_t ZeEqualizerGraph::FirstSelectedBand() const noexcept
{
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].selected)
            return static_cast<int32_t>(i);
    return -1;
}

ZePoint ZeEqualizerGraph::BandPixel(int32_t index, int32_t (*toPixel)(double)) const
{
    ZeEqualizer* eq = m_owner.GetEqualizer();
    // Half of the smallest integer is far from any real pixel, yet subtracting an ordinary pointer
    // position from it does not overflow, as it would with INT32_MIN itself.
    if (eq == nullptr || index < 0 || index >= eq->GetBandCount())
        return ZePoint{INT32_MIN / 2, INT32_MIN / 2};
    const ZeEqualizerBand& band = eq->GetBand(index);
    // The same limits as in SyncPoints, so a band beyond the range is found at the edge where its
    // point is drawn.
    const double gain = ZeEqualizer::TypeHasGain(band.type) ? std::clamp(band.gain, minY, maxY) : 0.0;
    return ZePoint{toPixel(mapping.PixelX(band.frequency)), toPixel(mapping.PixelY(gain))};
}

ZePoint ZeEqualizerGraph::HandleCentre(int32_t index) const
{
    return BandPixel(index, Round);
}

ZePoint ZeEqualizerGraph::HitCentre(int32_t index) const
{
    return BandPixel(index, Truncate);
}

// Finds the band at a pixel. A selected band under the pointer wins at once; among unselected ones
// the highest index wins.
int32_t ZeEqualizerGraph::BandAt(ZePoint point) const
{
    const ZeEqualizer* eq = m_owner.GetEqualizer();
    if (eq == nullptr)
        return -1;
    // The area is a square reaching one and a half handle sizes from the centre: a scaled size of
    // 8 gives 12 pixels each way.
    const int32_t tolerance = m_owner.ScaleWidth(handleSize) * 3 / 2;
    int32_t last = -1;
    for (int32_t i = 0; i < eq->GetBandCount(); ++i)
    {
        const ZePoint c = HitCentre(i);
        if (std::abs(c.x - point.x) > tolerance || std::abs(c.y - point.y) > tolerance)
            continue;
        if (IsBandSelected(i))
            return i;
        last = i;
    }
    return last;
}

// The markers travel between this distance and WidthMarkerOuter, 40 unscaled pixels further out.
// Painting and hit testing share both methods, so a change here moves the picture and the reach
// together.
int32_t ZeEqualizerGraph::WidthMarkerInner() const
{
    return m_owner.ScaleWidth(handleSize + 10);
}

int32_t ZeEqualizerGraph::WidthMarkerOuter() const
{
    return m_owner.ScaleWidth(handleSize + 50);
}

// The whole strip beside the selected band takes the press, not just the drawn bar: up to the
// outer distance on both sides and one handle size up and down. A pointer of -1 only asks and
// changes no state.
int32_t ZeEqualizerGraph::WidthHandleAt(int32_t pointer, ZePoint point, bool sideRequest)
{
    const ZeEqualizer* eq = m_owner.GetEqualizer();
    if (eq == nullptr || (markerOptions & kWidthMarkers) == 0)
        return -1;
    const int32_t r = m_owner.ScaleWidth(handleSize);
    const int32_t reach = WidthMarkerOuter();
    for (int32_t i = 0; i < eq->GetBandCount(); ++i)
    {
        if (!IsBandSelected(i) || !ZeEqualizer::TypeUsesWidth(eq->GetBand(i).type))
            continue;
        const ZePoint c = HitCentre(i);
        if (std::abs(c.y - point.y) > r || std::abs(c.x - point.x) > reach)
            continue;
        // The array has 16 places, hence the range test. True stands for the left side and is also
        // the value when no side was asked for or only one marker is shown.
        if (pointer >= 0 && pointer < 16)
            pointerSides[pointer] = sideRequest && (markerOptions & kOneSideWidth) == 0 ? point.x < c.x : true;
        return i;
    }
    return -1;
}

// The vertical counterpart of WidthHandleAt. It also requires that the band's type has a gain and
// that its dynamic gain is switched on.
int32_t ZeEqualizerGraph::GainHandleAt(int32_t pointer, ZePoint point, bool sideRequest)
{
    const ZeEqualizer* eq = m_owner.GetEqualizer();
    if (eq == nullptr || (markerOptions & kGainHandles) == 0)
        return -1;
    const int32_t r = m_owner.ScaleWidth(handleSize);
    const int32_t reach = WidthMarkerOuter();
    for (int32_t i = 0; i < eq->GetBandCount(); ++i)
    {
        const ZeEqualizerBand& band = eq->GetBand(i);
        if (!IsBandSelected(i) || !ZeEqualizer::TypeHasGain(band.type) || !band.dynamicGainEnabled)
            continue;
        const ZePoint c = HitCentre(i);
        // Screen coordinates grow downwards, so a pointer above the centre gives a positive
        // distance. At the centre itself the distance is 0 and matches either handle that is
        // shown.
        const int32_t above = c.y - point.y;
        const bool onUpper = (markerOptions & kGainAbove) != 0 && above >= 0 && above <= reach;
        const bool onLower = (markerOptions & kGainBelow) != 0 && -above >= 0 && -above <= reach;
        if (std::abs(c.x - point.x) > r || !(onUpper || onLower))
            continue;
        // True stands for above the centre, and for the cases where no side was asked for or only
        // one handle is shown. HitTestHandle turns this into the drag direction.
        if (pointer >= 0 && pointer < 16)
            pointerSides[pointer] = !sideRequest || (markerOptions & kOneSideGain) != 0 || point.y < c.y;
        return i;
    }
    return -1;
}

int32_t ZeEqualizerGraph::HitTestPoint(ZeGraphEditor& ed, ZePoint at, int32_t)
{
    if (!ed.plotRect.Contains(at.x, at.y))
        return -1;
    const int32_t band = BandAt(at);
    // A selected band's markers reach over the bands beside it: there they take the press.
    if (!IsBandSelected(band) && (WidthHandleAt(-1, at, false) >= 0 || GainHandleAt(-1, at, false) >= 0))
        return -1;
    return band;
}

int32_t ZeEqualizerGraph::HitTestHandle(ZeGraphEditor& ed, ZePoint at, int32_t pointer, Handle handle)
{
    if (!ed.plotRect.Contains(at.x, at.y))
        return -1;
    // Only a real pointer counts as a press. A hover test leaves the stored sides as they are and
    // cannot turn round a drag that is under way.
    const bool press = pointer >= 0 && pointer < kPointerStates;
    const int32_t band = handle == Handle::Width ? WidthHandleAt(pointer, at, press) : GainHandleAt(pointer, at, press);
    // The point graph widens to the right and raises upwards; the left marker and the lower gain
    // handle turn that round, so that away from the band always widens or raises.
    if (band >= 0 && press)
        PointerStateOf(pointer).direction = handle == Handle::Width ? pointerSides[pointer] : !pointerSides[pointer];
    return band;
}

// Gives the band its palette colour at the brightness of the current style. A table entry with
// alpha 0, or an index past the table, keeps the graph's colour.
ZeColor ZeEqualizerGraph::BandColor(int32_t index, ZeColor graphColor, int32_t brightness, bool selected) noexcept
{
    const std::array<ZeColor, 10>& table = ZeGraphColorTable();
    ZeColor color = graphColor;
    if (index >= 0 && static_cast<size_t>(index) < table.size() && table[static_cast<size_t>(index)].a != 0)
    {
        color = table[static_cast<size_t>(index)];
        const int32_t largest = std::max({color.r, color.g, color.b});
        if (largest > 0)
        {
            // The largest component becomes the brightness and the others keep their ratio: 100,
            // 50, 0 at brightness 200 becomes 200, 100, 0. Black is left out above because it
            // would divide by zero.
            const auto scaled = [&](uint8_t v)
            { return static_cast<uint8_t>(std::min(255, v * brightness / largest)); };
            color = ZeColor::FromRGBA(scaled(color.r), scaled(color.g), scaled(color.b), 255);
        }
    }
    // An unselected band gets about a fifth of the graph's alpha: 255 becomes 50.
    color.a = selected ? graphColor.a : static_cast<uint8_t>(graphColor.a * 51 / 256);
    return color;
}

// The limits of 50 and 200 keep the handles visible under a very dark style colour and short of
// full brightness under a very light one.
int32_t ZeEqualizerGraph::HandleBrightness(ZeColor shapeColor) noexcept
{
    return std::clamp<int32_t>(std::max({shapeColor.r, shapeColor.g, shapeColor.b}), 50, 200);
}

// The halo is far fainter than its band: alpha 255 gives 60, and alpha 50 gives 11.
uint8_t ZeEqualizerGraph::HaloAlpha(uint8_t bandAlpha) noexcept
{
    return static_cast<uint8_t>(60 * (bandAlpha + 1) / 256);
}

// Returns the one cached ring. The reference stays the same object, but its contents are replaced
// as soon as another size is asked for.
const ZeAlphaMask& ZeEqualizerGraph::HaloMask(int32_t inner, int32_t outer)
{
    // Made once per size: the outer disc less the inner one, both anti-aliased.
    if (!m_halo || inner != m_haloInner || outer != m_haloOuter)
    {
        if (!m_halo)
            m_halo = std::make_unique<ZeAlphaMask>();
        // An odd size gives the ring a middle pixel at (outer, outer), which PaintBand lays on the
        // band's centre.
        const int32_t size = 2 * outer + 1;
        m_halo->SetSize(size, size);
        m_halo->Fill(0);
        m_halo->FillCircle(ZePoint{outer, outer}, outer, 255);
        ZeAlphaMask hole;
        hole.SetSize(size, size);
        hole.Fill(0);
        hole.FillCircle(ZePoint{outer, outer}, inner, 255);
        uint8_t* ring = m_halo->GetBytes();
        const uint8_t* cut = hole.GetBytes();
        // On the anti-aliased rims the hole can be stronger than the disc, so the difference is
        // held at 0 instead of wrapping round to a bright pixel.
        for (int64_t i = 0; i < m_halo->GetByteCount(); ++i)
            ring[i] = static_cast<uint8_t>(std::max(0, ring[i] - cut[i]));
        m_haloInner = inner;
        m_haloOuter = outer;
    }
    return *m_halo;
}

// Paints the width and gain markers, then the halo, then the handle, so that the handle lies on
// top. The caller guarantees an equalizer and a valid index.
void ZeEqualizerGraph::PaintBand(ZeGraphEditor& ed, ZeDrawer& drawer, int32_t i, ZeColor graphColor, int32_t brightness)
{
    const ZeEqualizerBand& band = m_owner.GetEqualizer()->GetBand(i);
    if ((m_owner.GetBandView(i).flags & ZeGraph::kVisible) == 0)
        return;
    const bool selected = IsBandSelected(i);
    const ZeColor color = BandColor(i, graphColor, brightness, selected);
    const ZePoint c = HandleCentre(i);
    // A picture gives the handle its scaled size, and the radius half its width.
    const ZeEqBandPointImage* image =
        static_cast<size_t>(i) < images.size() ? &images[static_cast<size_t>(i)] : nullptr;
    const bool pictured = image != nullptr && image->loaded && !image->bitmap.IsEmpty();
    int32_t r = ed.ScaleWidth(handleSize);
    ZeSize picture{};
    ZeRect frame{};
    if (pictured)
    {
        // A picture of several frames shows its first cell: width and height divided by the count.
        const int32_t frames = std::max(1, image->frameCount);
        frame = ZeRect::FromSize(std::max(1, image->bitmap.GetWidth() / frames),
                                 std::max(1, image->bitmap.GetHeight() / frames));
        picture = ZeSize{std::max(1, ed.ScaleWidth(image->bitmap.GetWidth()) / frames),
                         std::max(1, ed.ScaleHeight(image->bitmap.GetHeight()) / frames)};
        // With a picture the halo follows the picture's size. The marker distances below still
        // come from handleSize.
        r = picture.width / 2;
    }
    const int32_t inner = WidthMarkerInner();
    const int32_t span = WidthMarkerOuter() - inner;
    const int32_t thickness = std::max(1, ed.ScaleWidth(3));
    const int32_t length = ed.ScaleHeight(6);
    // One marker of each pair only, with the one-side option: the side of the value from the
    // middle, both near it.
    const auto sides =
        [](uint8_t set, uint8_t oneSide, uint8_t low, uint8_t high, double position, bool& lowSide, bool& highSide)
    {
        // Near the middle both markers show. Otherwise only the one on the value's side is left,
        // and only if its own option bit is set.
        lowSide = highSide = true;
        if ((set & oneSide) == 0 || std::fabs(position - 0.5) <= 0.001)
            return;
        lowSide = (set & low) != 0 && position < 0.5;
        highSide = (set & high) != 0 && position > 0.5;
    };
    if (band.enabled && (markerOptions & kWidthMarkers) != 0 && ZeEqualizer::TypeUsesWidth(band.type))
    {
        const double width = std::clamp(band.q, 0.0, 1.0);
        // Width 0 puts the marker at the inner distance and width 1 at the outer. With an unscaled
        // handle size of 8 these are 18 and 58, so a width of 0.5 gives 38 pixels.
        const int32_t d = static_cast<int32_t>(std::lround(width * span)) + inner;
        bool left = true, right = true;
        sides(markerOptions, kOneSideWidth, kWidthLeft, kWidthRight, width, left, right);
        // INT32_MIN stands for a marker that the one-side option has hidden.
        for (const int32_t x : {left ? c.x - d : INT32_MIN, right ? c.x + d : INT32_MIN})
            if (x != INT32_MIN)
                drawer.FillRectangle(
                    ZeRect{x - thickness / 2, c.y - length, x - thickness / 2 + thickness - 1, c.y + length}, color,
                    kBlend);
    }
    if (band.enabled && (markerOptions & kGainHandles) != 0 && ZeEqualizer::TypeHasGain(band.type) &&
        band.dynamicGainEnabled)
    {
        // Maps -24 to +24 dB onto 0 to 1: no dynamic gain is 0.5, where both handles show, and +12
        // dB is 0.75.
        const double position = std::clamp((band.dynamicGain + 24.0) / 48.0, 0.0, 1.0);
        const int32_t e = static_cast<int32_t>(std::lround(position * span)) + inner;
        bool below = true, above = true;
        sides(markerOptions, kOneSideGain, kGainBelow, kGainAbove, position, below, above);
        for (const int32_t y : {above ? c.y - e : INT32_MIN, below ? c.y + e : INT32_MIN})
            if (y != INT32_MIN)
                drawer.FillRectangle(
                    ZeRect{c.x - length, y - thickness / 2, c.x + length, y - thickness / 2 + thickness - 1}, color,
                    kBlend);
    }
    if (selected && (extraOptions & kSelectionHalo) != 0)
    {
        const int32_t outer = r + ed.ScaleWidth(8);
        ZeColor halo = color;
        halo.a = HaloAlpha(color.a);
        // The rectangle is 2 * outer + 1 pixels each way, exactly the size of the mask, so its
        // edges must change together with HaloMask.
        drawer.AlphaMask(ZeRect{c.x - outer, c.y - outer, c.x + outer, c.y + outer}, HaloMask(r, outer), ZePoint{0, 0},
                         halo, kBlend);
    }
    if (pictured)
    {
        // A picture of the handle's own size goes on 1:1, centred on the band; any other is stretched
        // into the same box.
        if (picture.width == image->bitmap.GetWidth() && picture.height == image->bitmap.GetHeight())
        {
            drawer.BitBltCentered(c, image->bitmap, 255, kBlend);
            return;
        }
        const int32_t left = c.x - picture.width / 2, top = c.y - picture.height / 2;
        const ZeRect box{left, top, left + picture.width - 1, top + picture.height - 1};
        drawer.StretchBlt(box, image->bitmap, frame, 255, kBlend);
        return;
    }
    // A switched-off band keeps a ring, where a double click switches it on again.
    if (band.enabled)
        drawer.FillCircle(c, r, color, kBlend);
    else
        drawer.Circle(c, r, color, kBlend);
}

void ZeEqualizerGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    ZeEqualizer* eq = m_owner.GetEqualizer();
    if (eq == nullptr || eq->GetBandCount() == 0)
        return;
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    // Held for the rest of the paint, which rewrites the point records and then reads them.
    ZeLockGuard guard(lock, true, 1);
    UpdateTransform(ed);
    // The bands may have changed from the outside since the last paint. The sync comes before the
    // handles, the rubber band and the hint, all of which rely on current points.
    SyncPoints();
    const ZeColor graphColor = GetColor(&ed, drawer);
    const int32_t brightness = HandleBrightness(drawer.GetStyleColor(1));
    // The last band first: the first bands lie on top.
    for (int32_t i = eq->GetBandCount() - 1; i >= 0; --i)
        PaintBand(ed, drawer, i, graphColor, brightness);
    // The rubber band of a selection being drawn out: the drawer's selection rectangle.
    if (GetPointerState(0).rubberBand)
    {
        // The rubber band is kept in axis units, so its corners go through the mapping and stay
        // with the graph when the view is zoomed.
        ZeRect band{Round(mapping.PixelX(rubberBand.x1)), Round(mapping.PixelY(rubberBand.y1)),
                    Round(mapping.PixelX(rubberBand.x2)), Round(mapping.PixelY(rubberBand.y2))};
        drawer.DrawSelectionRect(band, drawer.GetStyleColor(3));
    }
    PaintHint(ed);
}

// Chooses one hint by rank: a dragged width marker, a dragged gain handle, a marker under the
// pointer, then the band held or under the pointer. If none applies, the hint is left as it is.
void ZeEqualizerGraph::PaintHint(ZeGraphEditor& ed)
{
    const ZeEqualizer* eq = m_owner.GetEqualizer();
    const int32_t count = eq != nullptr ? eq->GetBandCount() : 0;
    // A marker being dragged shows its own line alone; a band held or under the pointer its hint.
    if (widthBand >= 0 && widthBand < count)
    {
        ShowWidthHint(widthBand);
        return;
    }
    if (gainBand >= 0 && gainBand < count)
    {
        ed.SetHintText(GetDynamicGainText(eq->GetBand(gainBand).dynamicGain), ZeColor::FromRGBA(0, 0, 0, 0));
        ed.SetHintPosition(HandleCentre(gainBand));
        return;
    }
    const ZePoint at = ed.mousePosition;
    const bool inside = ed.plotRect.Contains(at.x, at.y);
    // Left out during a band drag, so that passing over a marker does not replace the dragged
    // band's own hint.
    if (dragBand < 0 && inside && !IsBandSelected(BandAt(at)))
    {
        // Over the selected band's markers, as a press there would take them.
        if (const int32_t band = WidthHandleAt(-1, at, false); band >= 0)
        {
            ShowWidthHint(band);
            return;
        }
        if (const int32_t band = GainHandleAt(-1, at, false); band >= 0)
        {
            ed.SetHintText(GetDynamicGainText(eq->GetBand(band).dynamicGain), ZeColor::FromRGBA(0, 0, 0, 0));
            ed.SetHintPosition(HandleCentre(band));
            return;
        }
    }
    const int32_t band = dragBand >= 0 && dragBand < count ? dragBand : (inside ? BandAt(at) : -1);
    if (band < 0)
        return;
    ed.SetHintText(BandHint(band), ZeColor::FromRGBA(0, 0, 0, 0));
    ed.SetHintPosition(HandleCentre(band));
}

ZeString ZeEqualizerGraph::GetDynamicGainText(double gain)
{
    return ZeFormatter(ZeString("Dynamic gain {+0.2} dB")).AddDouble(gain).GetText();
}

// Builds up to three lines: the position, the width and the dynamic gain, the last two only when
// their markers are switched on and apply to the band's type. The gain is the band's own value,
// also where its point is held at the edge.
ZeString ZeEqualizerGraph::BandHint(int32_t index) const
{
    const ZeEqualizer* eq = m_owner.GetEqualizer();
    if (eq == nullptr || index < 0 || index >= eq->GetBandCount())
        return ZeString();
    const ZeEqualizerBand& band = eq->GetBand(index);
    ZeString text = ZeEqualizer::PointHint(band.frequency, band.gain);
    if ((markerOptions & kWidthMarkers) != 0 && ZeEqualizer::TypeUsesWidth(band.type))
        text.Append(ZeString("\n")).Append(FormatFilterQLabel(band.q, band.type));
    if ((markerOptions & kGainHandles) != 0 && ZeEqualizer::TypeHasGain(band.type) && band.dynamicGainEnabled)
        text.Append(ZeString("\n")).Append(GetDynamicGainText(band.dynamicGain));
    return text;
}

void ZeEqualizerGraph::ShowWidthHint(int32_t index)
{
    const ZeEqualizer* eq = m_owner.GetEqualizer();
    if (eq == nullptr || index < 0 || index >= eq->GetBandCount())
        return;
    const ZeEqualizerBand& band = eq->GetBand(index);
    m_owner.SetHintText(FormatFilterQLabel(band.q, band.type), ZeColor::FromRGBA(0, 0, 0, 0));
    m_owner.SetHintPosition(HandleCentre(index));
}

// Copies the first pointer's drag state into the public indices and shows the matching hint. Other
// pointers do not appear here.
void ZeEqualizerGraph::FollowDrag()
{
    const PointerState& state = GetPointerState(0);
    dragBand = state.point;
    widthBand = state.widthHandle;
    gainBand = state.secondHandle;
    const ZeEqualizer* eq = m_owner.GetEqualizer();
    if (eq == nullptr)
        return;
    const int32_t count = eq->GetBandCount();
    if (widthBand >= 0 && widthBand < count)
        ShowWidthHint(widthBand);
    else if (gainBand >= 0 && gainBand < count)
    {
        m_owner.SetHintText(GetDynamicGainText(eq->GetBand(gainBand).dynamicGain), ZeColor::FromRGBA(0, 0, 0, 0));
        m_owner.SetHintPosition(HandleCentre(gainBand));
    }
    else if (dragBand >= 0 && dragBand < count)
    {
        m_owner.SetHintText(BandHint(dragBand), ZeColor::FromRGBA(0, 0, 0, 0));
        m_owner.SetHintPosition(HandleCentre(dragBand));
    }
}

// Finishes a press. The state from before the release is passed in because the point graph has
// already cleared the current one, and it alone still tells which band was held.
void ZeEqualizerGraph::EndPress(const PointerState& before, bool picked)
{
    FollowDrag();
    pickBand = -1;
    if (!before.IsDragging())
        return;
    // The drag's hint is removed before any panel opens.
    m_owner.SetHintText(ZeString(), ZeColor::FromRGBA(0, 0, 0, 0));
    const ZeEqualizer* eq = m_owner.GetEqualizer();
    const int32_t band = before.point;
    // A press that held no band, such as a rubber band or a marker, ends here.
    if (eq == nullptr || band < 0 || band >= eq->GetBandCount())
        return;
    if (m_owner.bandGestures == ZeEqualizerEditor::BandGestures::SideChain)
    {
        // What the press asked of the panel is done once the press is over, so that a panel
        // opening does not take the mouse from a drag: first the move of an open panel to the band
        // the press selected, then the Ctrl-click's toggle.
        if (m_pressSelected >= 0)
            m_owner.OnBandSelected(m_pressSelected);
        m_owner.OnBandClicked(band, m_pressModifiers);
        m_pressSelected = -1;
        m_pressModifiers = 0;
        return;
    }
    if (picked)
        m_owner.SelectBand(band);
    else
        // A dragged band: an open panel goes over to it once the drag is done (opening it earlier
        // would take the mouse from the drag).
        m_owner.OnBandSelected(band);
}

int32_t ZeEqualizerGraph::OnMessage(ZeGraphEditor& ed, ZeControlMessage& message)
{
    if (m_owner.GetEqualizer() == nullptr)
        return 0;
    // The transform and the points are renewed before the point graph sees the message, since it
    // hit-tests against them and the bands may have changed since the last paint.
    UpdateTransform(ed);
    SyncPoints();
    const ZePoint at{message.x, message.y};
    // Pointer ids outside the state table are folded onto its first or last entry instead of
    // reading past it.
    const int32_t pointer = std::clamp(message.pointerId, 0, kPointerStates - 1);
    // A copy, not a reference: the call to the point graph below changes this state, and EndPress
    // needs the old one.
    const PointerState before = GetPointerState(pointer);
    // A lost capture ends the drag as a release does, but picks nothing.
    const bool lost = message.code == ZeControlMessage::CaptureLost;
    // Only the copy gets its code changed, so the caller's message still says that the capture was
    // lost.
    ZeControlMessage forwarded = message;
    if (lost)
        forwarded.code = ZeControlMessage::LeftUp;
    if (forwarded.code == ZeControlMessage::LeftDown || forwarded.code == ZeControlMessage::LeftDoubleClick)
    {
        // Cleared before the point graph runs, because its selection event may set m_pressSelected
        // for this very press.
        m_pressSelected = -1;
        m_pressModifiers = 0;
    }
    const int32_t answer = ZePointGraph::OnMessage(ed, forwarded);
    const PointerState& after = GetPointerState(pointer);
    switch (forwarded.code)
    {
    case ZeControlMessage::LeftDown:
        // The focus brings the arrow keys and the other band keys to the editor after a band or
        // marker was taken. Drawing out a rubber band does not ask for it.
        if (after.IsDragging() && !after.rubberBand)
            m_owner.SetFocus();
        // Released where it went down, a plain press on a band picks it (SelectBand); a Shift
        // press only adds it to the selection or takes it out.
        pickBand = (message.modifiers & kModifierShift) != 0 ? -1 : after.point;
        m_pressModifiers = message.modifiers;
        dragStart = at;
        FollowDrag();
        break;
    case ZeControlMessage::MouseMove:
        // Once the pointer has left the tolerance the press stays a drag, even if it returns to
        // where it began: 2 pixels still count as a click, 3 do not.
        if (std::abs(at.x - dragStart.x) > kPickSlop || std::abs(at.y - dragStart.y) > kPickSlop)
            pickBand = -1;
        FollowDrag();
        break;
    case ZeControlMessage::LeftUp: EndPress(before, !lost && before.point >= 0 && pickBand == before.point); break;
    case ZeControlMessage::LeftDoubleClick:
        // A band brought back by a double click beside the handles is the one shown, ready to drag.
        if (after.point >= 0)
        {
            m_owner.SetSelectedBand(after.point);
            pickBand = -1;
            dragStart = at;
        }
        FollowDrag();
        break;
    default: break;
    }
    return answer;
}

// The points are renewed first because the cursor may be asked for before the next paint has
// followed a change of the bands.
int32_t ZeEqualizerGraph::GetCursor(ZeGraphEditor& ed, ZePoint point)
{
    if (m_owner.GetEqualizer() == nullptr)
        return -1;
    SyncPoints();
    return ZePointGraph::GetCursor(ed, point);
}

void ZeEqualizerGraph::GetHelp(ZeXMLElement& element)
{
    ZePointGraph::GetHelp(element);
    // A side chain's right button opens the band's panel; only the other equalizers have the menu.
    if (m_owner.bandGestures == ZeEqualizerEditor::BandGestures::SideChain)
        return;
    element.AddSubItem(ZeString("controlitem"))
        ->SetValue(
            ZeVariant(ZeString("<control>Right mouse button</control> can be used to change filter type of a band.")));
}

// ---- [SECTION] the editor ----

ZeEqualizerEditor::ZeEqualizerEditor(ZeControl* parent, ZeEqualizer* equalizer)
    : ZeGraphEditor(parent, ZeString("EqEditor"))
    , curve(equalizer, -1)
    , secondCurve(equalizer, -1)
    , bandCurves(equalizer, ZeEqCurveGraph::kEveryBand)
    , sumCurve(equalizer, -1)
    , bandCurve(equalizer, -1)
    , handles(*this)
    , areaGraph(*this)
    , readout(*this)
    , m_equalizer(equalizer)
{
    // The axis takes hertz, while the ranges set in AttachGraph take log10 of hertz.
    m_frequencyAxis = ZeGraphAxis::ZeGraphAxis_Frequency(20, 20000);
    m_gainAxis = std::make_unique<ZeGraphAxis>(kMinimumGain, kMaximumGain, 6, ZeString("dB"));
    // The base class gets plain pointers to axes that this editor owns. The destructor takes them
    // back before the axes are gone.
    xAxis = m_frequencyAxis.get();
    firstAxis = m_gainAxis.get();
    curve.name = ZeString("Response");
    secondCurve.name = ZeString("Second channel");
    secondCurve.channel = 1;
    bandCurves.name = ZeString("Band curves");
    bandCurves.fillOpacity = 0.15f;
    bandCurves.lineWidth = 1;
    sumCurve.name = ZeString("Both channels");
    sumCurve.channel = ZeEqCurveGraph::kBothChannels;
    bandCurve.name = ZeString("Band");
    // Hidden until FollowSelection gives it a band. Its band is -1 at first, which would draw the
    // whole equalizer's response a second time.
    bandCurve.flags &= static_cast<uint8_t>(~ZeGraph::kVisible);
    bandCurve.flags |= ZeGraph::kOnTop;
    bandCurve.fillOpacity = 0.15f;
    bandCurve.lineWidth = 1;
    handles.name = ZeString("Bands");
    areaGraph.name = ZeString("Areas");
    readout.name = ZeString("Readout");
    // Comes last because it registers the graphs that were named and set up above.
    AttachGraph();
}

void ZeEqualizerEditor::AttachGraph()
{
    // Graphs are offered messages from the first to the last and painted from the last to the
    // first: the readout, the band handles and the selected band's curve come first so that they
    // take the mouse before the other curves and paint over them; then the three overlays, the sum
    // curve and last the areas, behind everything.
    AddGraph(&readout, false);
    AddGraph(&handles, false);
    AddGraph(&bandCurve, false);
    for (ZeEqCurveGraph* overlay : overlays)
        AddGraph(overlay, false);
    AddGraph(&sumCurve, false);
    AddGraph(&areaGraph, false);
    // Each band's view: its palette colour at full saturation, shown on top, its own curve's line
    // and fill at 0.4.
    bandViews.clear();
    const int32_t bands = m_equalizer != nullptr ? m_equalizer->GetBandCount() : 0;
    // The list was cleared first, so index i lies just past its end and GetBandView computes the
    // palette colour instead of returning an old entry.
    for (int32_t i = 0; i < bands; ++i)
        bandViews.push_back(GetBandView(i));
    handles.flags |= ZeGraph::kOnTop;
    readout.flags |= ZeGraph::kOnTop;
    DocumentationEvent.AddHandler(this, [this](ZeGraphDocumentArgs& args) { OnDocumentation(args); });
    // An equalizer whose bands may process one channel shows the two channels apart.
    secondCurve.option = m_equalizer != nullptr && m_equalizer->offersChannelSelection ? 1 : 0;
    curve.flags |= ZeGraph::kOnTop;
    bandCurves.flags |= ZeGraph::kOnTop;
    sumCurve.flags |= ZeGraph::kOnTop;
    // Has to follow the assignment of secondCurve.option, which decides what is shown here.
    UpdateOverlays();
    areaGraph.flags |= ZeGraph::kOnTop;
    SetValueRanges(kLowestFrequency, kHighestFrequency, kMinimumGain, kMaximumGain);
    SetXValueFormatter(&FormatFrequencyValue);
    SetYValueFormatter(&FormatGainValue);
    SetReadoutFormatter(&FormatPointReadout);
    SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("E_EqGraph")));
    // Until this is set, SelectBand and the other ways to open a band panel do nothing beyond
    // closing one.
    m_attached = true;
}

// Brings the band and sum curves in line with the equalizer's overlay switch. The sum curve
// appears only when the channels are shown apart; an ordinary equalizer shows thin band lines
// without a fill.
void ZeEqualizerEditor::UpdateOverlays()
{
    const bool shown = m_equalizer != nullptr && m_equalizer->overlaySwitch != 0;
    const auto show = [](ZeEqCurveGraph& graph, bool visible)
    {
        if (visible)
            graph.flags |= ZeGraph::kVisible;
        else
            graph.flags &= static_cast<uint8_t>(~ZeGraph::kVisible);
    };
    show(bandCurves, shown);
    if (secondCurve.option != 0)
    {
        bandCurves.customColor = ZeColor::FromRGBA(160, 0, 80, 255);
        bandCurves.drawMode = ZeEqCurveGraph::kDrawBoth;
        show(sumCurve, shown);
        sumCurve.customColor = ZeColor::FromRGBA(0, 160, 80, 255);
        sumCurve.drawMode = ZeEqCurveGraph::kDrawFill;
        sumCurve.secondaryOption = false;
    }
    else
    {
        bandCurves.drawMode = ZeEqCurveGraph::kDrawLine;
        show(sumCurve, false);
    }
    bandCurves.secondaryOption = false;
    Invalidate();
}

// Returns the stored view, or builds one from the palette for an index without an entry. That
// fallback is also what fills the list in AttachGraph.
ZeEqualizerEditor::BandView ZeEqualizerEditor::GetBandView(int32_t index) const
{
    if (index >= 0 && static_cast<size_t>(index) < bandViews.size())
        return bandViews[static_cast<size_t>(index)];
    BandView view;
    // The palette colour at full saturation through the byte HSV form, hue, value and alpha kept.
    // The byte round trip is not exact, so a palette colour that is saturated already may still
    // shift by a level or two.
    uint8_t h = 0, s = 0, v = 0;
    view.color = ZeEqualizer::GetBandColor(index);
    view.color.ToHSV(h, s, v);
    view.color.SetHSV(h, 255, v);
    view.flags = static_cast<uint8_t>(ZeGraph::kOnTop | ZeGraph::kVisible);
    return view;
}

void ZeEqualizerEditor::OnDocumentation(ZeGraphDocumentArgs& args)
{
    auto* context = static_cast<ZeDocumentationContext*>(args.record);
    // The panel below is built on band 0, so an equalizer without bands has nothing to document.
    if (m_equalizer == nullptr || m_equalizer->GetBandCount() == 0 || !ZeCanDocumentPopup(context))
        return;
    // A panel of its own for the page: one the user has open stays as it is.
    const auto panel = std::make_unique<ZeEqBandSettingsWindow>(this, &m_equalizer->GetBand(0), m_equalizer, 0);
    ZeDocumentPopupWindow(*panel, context);
}

ZeEqualizerEditor::~ZeEqualizerEditor()
{
    delete m_menu;
    m_menu = nullptr;
    // Both windows hold handlers that point to this editor, and the retired one may still exist
    // from the last switch of bands.
    LetBandWindowGo(m_bandWindow.get(), this);
    LetBandWindowGo(m_retiredBandWindow.get(), this);
    m_bandWindow.reset();
    m_retiredBandWindow.reset();
    // The graphs are members and are destroyed before the base class destructor runs, so the base
    // must not hold pointers to them by then. The same goes for the two axis pointers below.
    for (ZeGraph* graph :
         {static_cast<ZeGraph*>(&readout), static_cast<ZeGraph*>(&handles), static_cast<ZeGraph*>(&curve),
          static_cast<ZeGraph*>(&secondCurve), static_cast<ZeGraph*>(&bandCurves), static_cast<ZeGraph*>(&sumCurve),
          static_cast<ZeGraph*>(&bandCurve), static_cast<ZeGraph*>(&areaGraph)})
        ForgetGraph(graph);
    xAxis = nullptr;
    firstAxis = nullptr;
    // Only while this editor is still the equalizer's view: one that was replaced must not release
    // its successor.
    if (m_equalizer != nullptr && m_equalizer->GetView() == this)
        m_equalizer->ReleaseEditor();
}

// Cuts the ties to an equalizer while the editor goes on existing. The pointer is cleared first,
// and the later steps and the null tests throughout the editor build on that.
void ZeEqualizerEditor::Detach() noexcept
{
    m_equalizer = nullptr;
    m_bandRows.clear();
    m_attached = false;
    curve.equalizer = nullptr;
    secondCurve.equalizer = nullptr;
    bandCurves.equalizer = nullptr;
    sumCurve.equalizer = nullptr;
    bandCurve.equalizer = nullptr;
    handles.ResetState(*this);
    handles.dragBand = handles.widthBand = handles.gainBand = -1;
    // Without an equalizer the band count is 0, so this empties the point list. It has to come
    // after the drag state was reset, which could still name a point.
    handles.SyncPoints();
    m_selected = -1;
    Invalidate();
}

// Picks a band and shows its panel; picking the band whose panel is open undoes both. An invalid
// index still closes an open panel.
void ZeEqualizerEditor::SelectBand(int32_t index)
{
    // Picking the band whose panel is open closes the panel: no band is selected any more.
    if (m_bandWindow && m_bandWindow->bandIndex == index)
    {
        CloseBandSettings();
        SetSelectedBand(-1);
        return;
    }
    CloseBandSettings();
    if (!m_attached || m_equalizer == nullptr || index < 0 || index >= m_equalizer->GetBandCount())
        return;
    // A band picked among several selected ones keeps them selected.
    if (handles.IsBandSelected(index))
        FollowSelection(index);
    else
        SetSelectedBand(index);
    OpenBandSettings(index);
}

// Takes an open panel over to another band and never opens the first one. For a side chain it
// toggles, so naming the band already shown closes the panel. Returns whether it acted on a panel.
bool ZeEqualizerEditor::OnBandSelected(int32_t index)
{
    if (bandGestures == BandGestures::SideChain)
    {
        if (!m_bandWindow)
            return false;
        ToggleBandPopup(index);
        return true;
    }
    if (!m_attached || !m_bandWindow || m_bandWindow->bandIndex == index)
        return false;
    OpenBandSettings(index);
    return m_bandWindow != nullptr;
}

void ZeEqualizerEditor::OnBandClicked(int32_t index, uint8_t modifiers)
{
    if ((modifiers & kModifierControl) != 0)
        ToggleBandPopup(index);
}

void ZeEqualizerEditor::OnBandDoubleClicked(int32_t index)
{
    if (m_attached)
        ToggleBandPopup(index);
}

// Selects one band alone; an invalid index means none. The points are synced first so that they
// exist even before the first paint.
void ZeEqualizerEditor::SetSelectedBand(int32_t index)
{
    if (m_equalizer == nullptr || index < 0 || index >= m_equalizer->GetBandCount())
        index = -1;
    handles.SyncPoints();
    if (handles.SelectOnly(index))
        Invalidate();
    FollowSelection(index);
}

// Changes the band that the editor shows and that the keys act on, without touching the points'
// selected flags. That is how a band can be followed while several stay selected.
void ZeEqualizerEditor::FollowSelection(int32_t index)
{
    if (m_equalizer == nullptr || index < 0 || index >= m_equalizer->GetBandCount())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    // Here -1 would mean the whole equalizer to the curve, so the curve is hidden below whenever
    // no band is shown.
    bandCurve.band = index;
    if (index >= 0)
    {
        bandCurve.flags |= ZeGraph::kVisible;
        bandCurve.customColor = GetBandView(index).color;
    }
    else
        bandCurve.flags &= static_cast<uint8_t>(~ZeGraph::kVisible);
    Invalidate();
}

// Called for each step of a change with final false and once at its end with final true. The
// filters are updated first, then the parameters; the final update runs after the parameters hold
// the band's values.
void ZeEqualizerEditor::BandsEdited(int32_t index, bool final)
{
    if (m_equalizer == nullptr)
        return;
    m_equalizer->UpdateFilters(false);
    WriteBandParameters(index);
    if (final)
        m_equalizer->UpdateFilters(true);
    Invalidate();
    FireChangeEvent();
}

void ZeEqualizerEditor::WriteBandParameters(int32_t index)
{
    // The parameters' positions before they take the band's values: what a parameter never
    // applied last announced.
    double before[ZeEqualizerBandParameters::kCount] = {};
    // A band may have no parameter set. The notification is skipped for it, as OnBandChanged reads
    // the set without a check of its own.
    const bool hasSet =
        index >= 0 && index < std::min(m_equalizer->GetBandCount(), m_equalizer->GetParameterSetCount());
    if (hasSet)
        for (int32_t i = 0; i < ZeEqualizerBandParameters::kCount; ++i)
            if (ZeParameter* parameter = m_equalizer->GetParameterSet(index).Get(i))
                before[i] = parameter->GetNormalisedValue();
    // Has to come after the loop above: from here on the parameters hold the new values and the
    // old positions are gone.
    m_equalizer->WriteBandParameters(index);
    if (hasSet)
        OnBandChanged(index, before);
}

void ZeEqualizerEditor::OnBandChanged(int32_t index, const double* before)
{
    ZeEqualizerBandParameters& set = m_equalizer->GetParameterSet(index);
    for (int32_t i = 0; i < ZeEqualizerBandParameters::kCount; ++i)
    {
        ZeParameter* parameter = set.Get(i);
        // The first missing or unnamed parameter ends the walk, so the ones in use must fill the
        // front of the set.
        if (parameter == nullptr || parameter->GetName(false).IsEmpty())
            break;
        // Compares with the position last applied, or with the one from before the write if none
        // was. Moving from 0.40 to 0.45 notifies; an untouched parameter stays silent.
        const double last = parameter->HasAppliedPosition() ? parameter->GetAppliedPosition() : before[i];
        if (std::fabs(parameter->GetNormalisedValue() - last) >= 1e-10)
            parameter->NotifyChange(true, true, false);
    }
    ZeSideChainEqualizer& sideChain = m_equalizer->sideChainEqualizer;
    if (sideChain.autoMark)
        sideChain.changedMark = true;
}

// A value that is not finite means leave this axis alone, which RecomputePoints uses. The gain is
// held to the curve's current range, so 23.8 dB plus a step of 0.5 ends at 24, and a type without
// gain keeps its stored value.
void ZeEqualizerEditor::MoveBand(int32_t index, double frequency, double gain)
{
    if (m_equalizer == nullptr || index < 0 || index >= m_equalizer->GetBandCount())
        return;
    ZeEqualizerBand& band = m_equalizer->GetBand(index);
    if (std::isfinite(frequency))
        band.frequency = std::clamp(frequency, kLowestFrequency, kHighestFrequency);
    if (std::isfinite(gain) && ZeEqualizer::TypeHasGain(band.type))
        band.gain = std::clamp(gain, curve.minimumGain, curve.maximumGain);
}

void ZeEqualizerEditor::StepWidth(int32_t index, double step)
{
    if (m_equalizer == nullptr || index < 0 || index >= m_equalizer->GetBandCount())
        return;
    ZeEqualizerBand& band = m_equalizer->GetBand(index);
    band.q = std::clamp(band.q + step, 0.0, 1.0);
}

// Solo is not stored anywhere but read from the mutes. With bands 0, 1 and 2 enabled and 1 and 2
// muted, band 0 is soloed; a disabled band 3 does not count.
bool ZeEqualizerEditor::IsSoloed(int32_t index) const
{
    if (m_equalizer == nullptr || index < 0 || index >= m_equalizer->GetBandCount())
        return false;
    const ZeEqualizerBand& band = m_equalizer->GetBand(index);
    if (!band.enabled || band.muted)
        return false;
    int32_t others = 0;
    for (int32_t i = 0; i < m_equalizer->GetBandCount(); ++i)
    {
        const ZeEqualizerBand& other = m_equalizer->GetBand(i);
        if (i == index || !other.enabled)
            continue;
        if (!other.muted)
            return false;
        ++others;
    }
    // A band that is the only enabled one is not called soloed, since there is nothing it
    // silences.
    return others > 0;
}

void ZeEqualizerEditor::BuildBandMenu(ZeMenu& menu, int32_t index)
{
    if (m_equalizer == nullptr || index < 0 || index >= m_equalizer->GetBandCount())
        return;
    const ZeEqualizerBand& band = m_equalizer->GetBand(index);
    menu.itemOptions |= ZeItemControl::kItemChecks;
    menu.AddHeading(ZeFormatter(ZeString("Band {0}")).AddInteger(index + 1).GetText());
    menu.AddMenuItem(ZeString("Enable"), -1, kEnable)->SetCheck(band.enabled ? 1 : 0);
    menu.AddMenuItem(ZeString("Mute"), -1, kMute)->SetCheck(band.muted ? 1 : 0);
    menu.AddMenuItem(ZeString("Solo"), -1, kSolo)->SetCheck(IsSoloed(index) ? 1 : 0);
    menu.AddSeparator();
    // The command number carries the type, kTypeCommand plus t, and RunBandCommand subtracts it
    // again. The type commands must therefore stay a closed run apart from the other commands.
    for (int32_t t = 0; t < ZeEqualizer::kBandTypeCount; ++t)
        menu.AddMenuItem(ZeString::FromLatin1(ZeEqualizer::kBandTypeNames[t]), -1, kTypeCommand + t)
            ->SetCheck(band.type == t ? 1 : 0);
    menu.AddSeparator();
    ZeMenuItem* invert = menu.AddMenuItem(ZeString("Invert gain"), -1, kInvertGain);
    ZeMenuItem* reset = menu.AddMenuItem(ZeString("Reset gain"), -1, kResetGain);
    const bool hasGain = ZeEqualizer::TypeHasGain(band.type);
    invert->SetEnabled(hasGain);
    reset->SetEnabled(hasGain);
    menu.AddMenuItem(ZeString("Reset band"), -1, kResetBand);
    menu.AddSeparator();
    menu.AddMenuItem(ZeString("Band settings"), -1, kBandSettings);
    menu.AddMenuItem(ZeString("Show band curves"), -1, kShowBandCurves)
        ->SetCheck(m_equalizer->overlaySwitch != 0 ? 1 : 0);
}

// Replaces whatever panel is open with one for this band. It can be called from the old panel's
// own switch event, which CloseBandSettings allows for.
void ZeEqualizerEditor::OpenBandSettings(int32_t index)
{
    if (m_equalizer == nullptr || index < 0 || index >= m_equalizer->GetBandCount())
        return;
    CloseBandSettings();
    m_bandWindow = std::make_unique<ZeEqBandSettingsWindow>(this, &m_equalizer->GetBand(index), m_equalizer, index);
    m_bandWindow->SwitchBandEvent.AddHandler(this, [this](ZeControlEventArgs& args)
                                             { OpenBandSettings(static_cast<int32_t>(args.code)); });
    m_bandWindow->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireChangeEvent(); });
    // Closed by its own close button or the window manager: the panel is let go.
    m_bandWindow->NotifyEvent.AddHandler(this,
                                         [this](ZeControlEventArgs& args)
                                         {
                                             // Reacts only to the panel itself and only once it is
                                             // hidden, so other notifications do not close it.
                                             if (m_bandWindow && args.control == m_bandWindow.get() &&
                                                 !m_bandWindow->flags.visible)
                                                 CloseBandSettings();
                                         });
    // Set after CloseBandSettings above, which clears the flag for the previous panel.
    m_equalizer->bandPanelOpen = true;
    // Shown only if the panel or this editor has a native window; otherwise the panel exists
    // without being displayed.
    if (m_bandWindow->flags.hasNativeWindow || window != nullptr)
        m_bandWindow->ShowWindow();
}

// Closes the panel if it shows this band, otherwise moves it there. While the editor is not
// attached it closes without opening another.
void ZeEqualizerEditor::ToggleBandPopup(int32_t index)
{
    if (m_bandWindow && m_bandWindow->bandIndex == index)
    {
        CloseBandSettings();
        return;
    }
    CloseBandSettings();
    if (m_attached)
        OpenBandSettings(index);
}

void ZeEqualizerEditor::CloseBandSettings()
{
    if (!m_bandWindow)
        return;
    // A switch to another band comes from the window's own button: the window is kept, hidden,
    // until the next close, so that its handler returns into a live object.
    m_bandWindow->HideWindow();
    // This also destroys the window retired before. Going from band 1 to 2 to 3, the window of
    // band 1 lives until that of band 2 is closed.
    m_retiredBandWindow = std::move(m_bandWindow);
    if (m_equalizer != nullptr)
        m_equalizer->bandPanelOpen = false;
}

void ZeEqualizerEditor::ShowBandMenu(int32_t index)
{
    // The previous menu is deleted here and not when it closes, so it still exists while its
    // chosen command runs.
    delete m_menu;
    m_menu = new ZeMenu(this, ZeString("EqBandMenu"));
    BuildBandMenu(*m_menu, index);
    m_menu->ChosenEvent.AddHandler(this, [this, index](ZeControlEventArgs& args)
                                   { RunBandCommand(index, static_cast<int32_t>(args.code)); });
    if (m_menu->flags.hasNativeWindow)
        m_menu->ShowAtCursor();
}

void ZeEqualizerEditor::RunBandCommand(int32_t index, int32_t command)
{
    if (m_equalizer == nullptr || index < 0 || index >= m_equalizer->GetBandCount())
        return;
    ZeEqualizerBand& band = m_equalizer->GetBand(index);
    switch (command)
    {
    case kEnable: band.enabled = !band.enabled; break;
    case kMute: band.muted = !band.muted; break;
    case kSolo:
    {
        // Read once before the loop, because the mutes set in it would change the answer halfway.
        const bool soloed = IsSoloed(index);
        for (int32_t i = 0; i < m_equalizer->GetBandCount(); ++i)
        {
            ZeEqualizerBand& other = m_equalizer->GetBand(i);
            // Turning solo on mutes the other enabled bands; turning it off clears all mutes,
            // including those set by hand before. The band itself and the disabled ones end up
            // unmuted either way.
            other.muted = !soloed && other.enabled && i != index;
        }
        break;
    }
    // A gain of practically zero becomes plain 0 instead of turning into a negative zero.
    case kInvertGain: band.gain = std::fabs(band.gain) < 1e-10 ? 0.0 : -band.gain; break;
    case kResetGain: band.gain = 0.0; break;
    case kResetBand:
        band.Reset();
        band.gain = 0.0;
        break;
    // Opening the panel changes no band values, so it returns before the filters and parameters
    // are written. The overlay switch below does the same.
    case kBandSettings: SelectBand(index); return;
    case kShowBandCurves:
        m_equalizer->overlaySwitch = m_equalizer->overlaySwitch != 0 ? 0 : 1;
        UpdateOverlays();
        return;
    default:
        // An unknown command returns without reporting an edit.
        if (command < kTypeCommand || command >= kTypeCommand + ZeEqualizer::kBandTypeCount)
            return;
        band.type = command - kTypeCommand;
        break;
    }
    // Solo and mute change other bands too: every band's parameters follow.
    for (int32_t i = 0; i < m_equalizer->GetBandCount(); ++i)
        if (i != index)
            WriteBandParameters(i);
    // Last, so that the final filter update and the change event come after the other bands'
    // parameters were written.
    BandsEdited(index, true);
}

int32_t ZeEqualizerEditor::OnKey(const ZeControlMessage& message)
{
    if (m_equalizer == nullptr || m_equalizer->GetBandCount() == 0)
        return 0;
    const bool shift = (message.modifiers & kModifierShift) != 0;
    if (message.key == VK_TAB)
    {
        const int32_t n = m_equalizer->GetBandCount();
        // Adding n - 1 steps back without a negative remainder: with 5 bands, Shift+Tab on band 0
        // gives (0 + 4) % 5 = 4. With nothing selected it starts at the first band, or with Shift
        // at the last.
        SetSelectedBand(m_selected < 0 ? (shift ? n - 1 : 0) : (m_selected + (shift ? n - 1 : 1)) % n);
        return 1;
    }
    if (m_selected < 0)
        return 0;
    ZeEqualizerBand& band = m_equalizer->GetBand(m_selected);
    switch (message.key)
    {
    case VK_LEFT:
    case VK_RIGHT:
        // The step is on the logarithmic axis and so a constant ratio: 0.01 takes 1000 Hz to about
        // 1023 Hz, and 0.1 with Shift to about 1259 Hz. MoveBand keeps the result on the axis.
        MoveBand(m_selected, band.frequency + (message.key == VK_LEFT ? -1 : 1) * (shift ? 0.1 : 0.01), band.gain);
        break;
    case VK_UP:
    case VK_DOWN:
        MoveBand(m_selected, band.frequency, band.gain + (message.key == VK_DOWN ? -1 : 1) * (shift ? 3.0 : 0.5));
        break;
    case VK_PRIOR:
    case VK_NEXT: StepWidth(m_selected, (message.key == VK_NEXT ? -1 : 1) * (shift ? 0.1 : 0.02)); break;
    case VK_SPACE: RunBandCommand(m_selected, kEnable); return 1;
    case VK_DELETE:
        // Delete only ever switches a band off. On one that is off already the key is consumed, as
        // the command would switch it on again.
        if (!band.enabled)
            return 1;
        RunBandCommand(m_selected, kEnable);
        return 1;
    case VK_ESCAPE: SetSelectedBand(-1); return 1;
    default: return 0;
    }
    // A key press is a complete edit, so it is reported as final at once. The keys that ran a
    // command have returned before, since RunBandCommand reports its own edit.
    BandsEdited(m_selected, true);
    return 1;
}

int32_t ZeEqualizerEditor::OnMessage(ZeControlMessage& message)
{
    if (message.code == ZeControlMessage::KeyDown)
    {
        if (const int32_t answer = OnKey(message))
            return answer;
    }
    else if (message.code == ZeControlMessage::KeyUp && m_selected >= 0)
    {
        // The release of a key that the editor acts on is consumed as well while a band is
        // selected. Escape is missing here because its press has already cleared the selection.
        switch (message.key)
        {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_SPACE:
        case VK_DELETE:
        case VK_TAB: return 1;
        default: break;
        }
    }
    return ZeGraphEditor::OnMessage(message);
}

void ZeEqualizerEditor::GetHelp(ZeXMLElement& element) const
{
    ZeGraphEditor::GetHelp(element);
    element.AddSubItem(ZeString("controlitem"))
        ->SetValue(ZeVariant(ZeString::FromUTF8(
            "<control>Arrow keys</control> move the selected band (with <control>Shift</control> in larger steps), "
            "<control>Page Up</control> and <control>Page Down</control> change its width, <control>Space</control> "
            "enables or disables it, <control>Tab</control> selects the next band.")));
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Equalizer editor")));
    element.SetAttribute(
        ZeHashedString(ZeString("control")),
        ZeVariant(ZeString("Equalizer editor shows the frequency response of the equalizer and lets you edit its "
                           "bands directly on the graph.")));
}

// ---- [SECTION] the equalizer's editor ----

ZeEqualizerEditor* ZeEqualizerEditor::CreateEditor(ZeEqualizer& equalizer, ZeControl* parent)
{
    // The equalizer has one view at a time: the old editor is released before the new one is made
    // and registered.
    equalizer.ReleaseEditor();
    auto* editor = new ZeEqualizerEditor(parent, &equalizer);
    equalizer.SetView(editor);
    // Handle pictures come with the resource library when it carries them; otherwise the editor
    // paints its own discs and nobody is told of pictures that were never there.
    ZeResourceLibrary& library = ZeResourceLibrary::BuiltIn();
    // The first picture's name stands for the whole set. If it is there, each band gets a slot,
    // and one whose picture fails to load is painted as a disc.
    if (library.HasResource(ZeString("eqeqpoint1")))
    {
        editor->handles.images.resize(static_cast<size_t>(equalizer.GetBandCount()));
        LoadBandPointImages(editor->handles.images, parent, library);
    }
    return editor;
}

// Null when the equalizer has no view or when its view is of another kind.
ZeEqualizerEditor* ZeEqualizerEditor::Of(const ZeEqualizer& equalizer) noexcept
{
    return dynamic_cast<ZeEqualizerEditor*>(equalizer.GetView());
}

// Loads and tints one picture per slot and returns how many succeeded. A failure is shown to the
// user and the loop goes on with the next band.
int32_t ZeEqualizerEditor::LoadBandPointImages(std::vector<ZeEqBandPointImage>& points, ZeControl* parent,
                                               ZeResourceLibrary& library)
{
    int32_t loaded = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        ZeEqBandPointImage& point = points[i];
        try
        {
            // Cleared first and set only after the tint has been applied, so a failure anywhere
            // between leaves the slot marked as unusable for PaintBand.
            point.loaded = false;
            ZeString name("eqeqpoint");
            // Resource names count from 1 and slots from 0: slot 0 takes eqeqpoint1.
            name.Append(ZeString::FromInteger(static_cast<int64_t>(i) + 1));
            point.bitmap.LoadTGAFromResource(library.GetResource(name), false);
            ZeColorAdjustment tint;
            tint.m_enabled = true;
            tint.m_color = ZeEqualizer::GetBandColor(static_cast<int32_t>(i));
            point.bitmap.AdjustColors(tint);
            point.loaded = true;
            ++loaded;
        }
        catch (const ZeException& error)
        {
            // Drops whatever was read before the failure, so the slot holds an empty bitmap.
            point.bitmap = ZeBitmap();
            ShowErrorBox(parent, ZeContentPtr(error.GetMessage(), 24), ZeString());
        }
    }
    return loaded;
}

void ZeEqualizerEditor::SetBandRows(std::vector<ZeEqBandRow> rows)
{
    m_bandRows = std::move(rows);
}

void ZeEqualizerEditor::ShowBandRows()
{
    std::vector<ZeEqBandRow>& rows = m_bandRows;
    if (m_equalizer == nullptr)
        return;
    // The rows and the bands may differ in number; what has no partner on the other side is left
    // untouched.
    const size_t count = std::min(rows.size(), static_cast<size_t>(m_equalizer->GetBandCount()));
    for (size_t i = 0; i < count; ++i)
    {
        ZeEqBandRow& row = rows[i];
        const ZeEqualizerBand& band = m_equalizer->GetBand(static_cast<int32_t>(i));
        if (row.typeLabel != nullptr)
        {
            const int32_t type = std::clamp(band.type, 0, ZeEqualizer::kBandTypeCount);
            row.typeLabel->SetContent(ZeContentPtr(ZeString::FromLatin1(ZeEqualizer::kBandTypeNames[type]), 0));
        }
        // The whole row is set first and the type's restrictions are applied after it. In the
        // reverse order this call could enable gain controls that the type does not use.
        ZeControl::EnableControls(row.controls, band.enabled);
        // Skipped for a switched-off band, because the calls below could enable single controls in
        // a row that was just disabled.
        if (band.enabled)
        {
            ZeControl::EnableControls(row.gainControls, ZeEqualizer::TypeHasGain(band.type));
            if (row.widthControl != nullptr)
                row.widthControl->SetEnabled(ZeEqualizer::TypeUsesWidth(band.type));
        }
        if (row.panel != nullptr)
        {
            // The layout is asked for after the label and the enabled states have changed, then
            // the panel is brought up to date.
            row.panel->RequestLayout();
            row.panel->Actualise();
        }
    }
}
