// ZeSpectrumCurveGraph: decibel mapping, peak labels, curve and bars; Sonogram: pending spectra, rows
// and their time-ordered blit.
#include "plugin/editors/meters/ZeSpectrumCurveGraph.h"

#include "core/text/format/ZeValueText.h"
#include "drawing/ZeDrawer.h"
#include "graphs/ZeGraphEditor.h"
#include "kernels/ZeMapKernels.h"
#include "plugin/core/ZeSpectrumSmootherBank.h"
#include "plugin/core/channels/ZeChannelArrays.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The curve's points lie evenly in log frequency over three decades: point 0 gives log10(20),
// about 1.301, and the last point 4.301, which is 20 kHz. The middle of the axis is therefore
// 10^2.801, about 632 Hz. FindPeaks relies on this even spacing when it places a peak between
// points.
double PointLogFrequency(double point) noexcept
{
    return std::log10(20.0) + 3.0 * point / (ZeSpectrumCurveGraph::kPoints - 1);
}

ZeColor WithAlpha(ZeColor c, int32_t alpha) noexcept
{
    // Clamped before the narrowing cast, since 300 cast straight to a byte would wrap to 44
    // instead of staying opaque.
    c.a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return c;
}

/// The spectrum gradient's stops: its nine colours, then the graph colour.
constexpr int32_t kGradientStops = int32_t(std::size(ZeSpectrumCurveGraph::kGradientColours)) + 1;

/// Luminance (R x 19595 + G x 38469 + B x 7471) >> 16 of a colour.
int32_t Luminance(ZeColor c) noexcept
{
    // The weights add up to 65535, not 65536, so white gives 254 and a grey of 128 gives 127.
    return static_cast<int32_t>((c.r * 19595u + c.g * 38469u + c.b * 7471u) >> 16);
}

} // namespace

// [SECTION] curve -----------------------------------------------------------------------------------

ZeSpectrumCurveGraph::ZeSpectrumCurveGraph()
{
    flags = static_cast<uint8_t>(flags & ~kInteractive);
}

// A positive explicit count wins over the view type. Without one, view types 1 and 2 give 30 and
// 10 bars, and other types or no setting give 0, which makes Paint draw a continuous curve.
int32_t ZeSpectrumCurveGraph::ResolveBarCount() const noexcept
{
    static constexpr int32_t kViewBars[4] = {0, 30, 10, 0};
    if (barCountSetting && *barCountSetting > 0)
        return *barCountSetting;
    if (viewTypeSetting && *viewTypeSetting >= 0 && *viewTypeSetting < 4)
        return kViewBars[*viewTypeSetting];
    return 0;
}

// Expects kPoints values and returns at most four peaks, the highest first; Paint derives each
// label's opacity from that order. Paint passes the display values, so heights are fractions of
// the level scale rather than amplitudes.
std::vector<ZeSpectrumCurveGraph::PeakLabel> ZeSpectrumCurveGraph::FindPeaks(const float* p) noexcept
{
    std::vector<PeakLabel> found;
    const float top = *std::max_element(p, p + kPoints);
    // Written as a negated comparison so that a top that is not a number also ends here, as does a
    // curve lying wholly at or below the floor.
    if (!(top > 1e-10f))
        return found;
    // Each candidate is compared with two neighbours on either side, so the two outermost points
    // at each end can't be peaks.
    for (int32_t i = 2; i <= kPoints - 3; ++i)
    {
        const float v = p[i];
        // A peak must exceed a tenth of the highest value: with a top of 0.8, bumps up to 0.08 are
        // ignored. The strict comparisons also reject flat tops, where two neighbouring points are
        // equal.
        if (v - 1e-10 > 0.1 * top && v > p[i - 2] && v > p[i - 1] && v > p[i + 1] && v > p[i + 2])
            found.push_back(PeakLabel{i, 0.0, v});
    }
    // The stable sort leaves peaks of equal height in order of rising frequency, so the labels
    // don't swap places between paints.
    std::stable_sort(found.begin(), found.end(),
                     [](const PeakLabel& a, const PeakLabel& b) { return a.value > b.value + 1e-10; });
    if (found.size() > 4)
        found.resize(4);
    std::vector<PeakLabel> labelled;
    for (PeakLabel& peak : found)
    {
        // A parabola through the three points places the peak between them.
        const int32_t i = peak.point;
        // The parabola goes through the exponentials of the values. With a = 1, b = 2 and c = 1.5,
        // q is -0.75 and d is -0.5 / -3, about 0.17: the peak moves a sixth of a point towards the
        // higher neighbour.
        const double a = std::exp(p[i - 1]), b = std::exp(p[i]), c = std::exp(p[i + 1]);
        const double q = (a + c - 2.0 * b) / 2.0;
        // Three nearly equal exponentials leave q close to zero; the peak then stays on its point
        // instead of dividing by almost nothing.
        const double d = std::fabs(q) >= 1e-10 ? (a - c) / (4.0 * q) : 0.0;
        const double F = PointLogFrequency(i);
        // The offset d is a fraction of the distance to the next point or, when negative, to the
        // previous one, applied in log frequency.
        const double logF = d >= 0.0 ? F + d * (PointLogFrequency(i + 1) - F) : F - d * (PointLogFrequency(i - 1) - F);
        peak.frequency = std::pow(10.0, logF);
        if (peak.frequency >= 20.0 - 1e-9 && peak.frequency <= 20000.0 + 1e-9)
            labelled.push_back(peak);
    }
    return labelled;
}

// Two lines: the frequency, then the name of the nearest note. Notes are numbered with 440 Hz as
// 69 and twelve to the octave, so 1000 Hz gives 83.2 and is named as note 83.
ZeString ZeSpectrumCurveGraph::LabelText(double frequency)
{
    ZeString text = FormatFrequency(frequency);
    text.AppendChar(u'\n');
    text.Append(FormatNoteName(static_cast<int32_t>(std::rint(69.0 + 12.0 * std::log2(frequency / 440.0)))));
    return text;
}

// Maps a position along the axis to a colour between two neighbouring stops. With ten stops there
// are nine intervals: position 0.5 gives 4.5, halfway between stops 4 and 5, and position 1 gives
// exactly the graph colour.
ZeColor ZeSpectrumCurveGraph::GradientColor(double position, ZeColor graphColor) noexcept
{
    auto stop = [&](int32_t k)
    { return k < kGradientStops - 1 ? ZeColor::FromUInt32(ZeSpectrumCurveGraph::kGradientColours[k]) : graphColor; };
    const double at = std::clamp(position, 0.0, 1.0) * (kGradientStops - 1);
    // Held one below the last stop so that stop k + 1 exists; at position 1 the fraction t becomes
    // 1 instead.
    const int32_t k = std::min(static_cast<int32_t>(at), kGradientStops - 2);
    const double t = at - k;
    const ZeColor a = stop(k), b = stop(k + 1);
    auto mix = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lrint(x + (double(y) - x) * t)); };
    ZeColor c;
    c.r = mix(a.r, b.r);
    c.g = mix(a.g, b.g);
    c.b = mix(a.b, b.b);
    c.a = mix(a.a, b.a);
    return c;
}

// White on dark graph colours, black on light ones, split at a luminance of 128.
ZeColor ZeSpectrumCurveGraph::LabelTextColor(ZeColor graphColor) noexcept
{
    return Luminance(graphColor) < 128 ? ZeColor::FromRGBA(255, 255, 255, 255) : ZeColor::FromRGBA(0, 0, 0, 255);
}

// The search starts at 0, so the result is never negative, and values that are not numbers are
// passed over because their comparison is false.
float ZeSpectrumCurveGraph::GetMaximum() const noexcept
{
    float largest = 0.0f;
    for (const float v : curve)
        largest = v > largest ? v : largest;
    return largest;
}

// Paint calls this before it converts the curve to decibels. The result tells whether the source
// delivered a new curve; a mere rescaling of the old one still returns false.
bool ZeSpectrumCurveGraph::RefreshCurve()
{
    bool changed = false;
    if (curveSource != nullptr && curveSource->Update())
    {
        changed = true;
        curveSource->CopyCurve(curve);
    }
    if (!changed && !autoscale)
        return false;
    // A fixed maximum, when present and allowed, replaces the measured one, so that the curve is
    // scaled against a common reference instead of its own highest point.
    const double maximum = fixedMaximum != nullptr && fixedMaximumAllowed ? *fixedMaximum : double(GetMaximum());
    if (changed || (autoscale && maximum > 1.0))
    {
        // Dividing by the maximum brings the reference to 1: a maximum of 0.5 doubles the curve.
        // The lower bound of 1e-4 limits the gain to 10000 and avoids a division by zero on a
        // silent curve.
        const auto factor = static_cast<float>(1.0 / std::max(1e-4, maximum));
        for (float& v : curve)
            v *= factor;
    }
    return changed;
}

// Turns the decay setting into a fall in dB per second: 0.5 gives 20 and 0.1 gives 180. A
// vanishing setting, or one that is not a number, gives an infinite fall, and a setting of 1 gives
// none, so the curve holds its maxima.
double ZeSpectrumCurveGraph::DecayPerSecond(double decay) noexcept
{
    if (!(decay > 1e-10))
        return HUGE_VAL;
    if (decay >= 1.0 - 1e-10)
        return 0.0;
    return 20.0 * (1.0 - decay) / decay;
}

// Rises follow the new spectrum at once, while falls are limited by the decay setting. Negative
// seconds or an infinite fall replace the curve outright.
void ZeSpectrumCurveGraph::TakeSpectrum(const float* spectrum, double seconds) noexcept
{
    const double fall = DecayPerSecond(links.GetThird());
    if (seconds < 0.0 || std::isinf(fall))
    {
        std::copy(spectrum, spectrum + kPoints, curve);
        return;
    }
    // The fall in dB becomes an amplitude factor for the elapsed time: 20 dB per second over half
    // a second is 10 dB, a factor of about 0.316. A fall of 0 gives a factor of 1.
    const auto factor = static_cast<float>(std::pow(10.0, -fall * seconds / 20.0));
    for (int32_t i = 0; i < kPoints; ++i)
        curve[i] = std::max(spectrum[i], curve[i] * factor);
}

// Loads the sampler that PaintCurve and PaintColorValues read, so it has to run after the display
// values are computed and before either of them. The density is curve points per pixel: zooming
// into a quarter of the axis divides it by four.
void ZeSpectrumCurveGraph::SetSourceResolution(const ZeGraphEditor& editor) noexcept
{
    const ZeRect plot = editor.plotRect;
    std::copy(display, display + kPoints, m_source.values);
    m_source.SetDensity(double(kPoints) / std::max(1, plot.x2 - plot.x1) *
                        (editor.viewXEnd.Get() - editor.viewXStart.Get()));
}

ZeColor ZeSpectrumCurveGraph::LevelColor(const uint32_t (&colors)[5], double v) noexcept
{
    const double l = std::clamp(5.0 * v, 0.0, 4.0);
    const int32_t j = std::min(static_cast<int32_t>(l), 3);
    const auto t = static_cast<uint32_t>(std::rint((l - j) * 255.0));
    // Exact stops are returned unmixed because the blend divides by 256 while its weights add up
    // to 255, which would turn a component of 255 into 254.
    if (t == 0)
        return ZeColor::FromUInt32(colors[j]);
    if (t == 255)
        return ZeColor::FromUInt32(colors[j + 1]);
    uint32_t pixel = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t low = (colors[j] >> shift) & 0xFF, high = (colors[j + 1] >> shift) & 0xFF;
        pixel |= (((255 - t) * low + t * high) / 256) << shift;
    }
    return ZeColor::FromUInt32(pixel);
}

// Colours each pixel column by the level at its frequency, either as a thin strip or as a tint
// over the plot. It reads m_source, which Paint has to load first.
void ZeSpectrumCurveGraph::PaintColorValues(ZeGraphEditor& editor, ZeDrawer& drawer, ZeColor color)
{
    if (colorValuePalette == nullptr || !colorValuesOffered)
        return;
    const ZeRect plot = editor.plotRect;
    const int32_t height = std::max(1, drawer.ScaleY(kColorValueRowHeight));
    // The strip sits its index of strip heights above the plot's bottom; the tint covers the plot
    // from its top down to the strip's bottom, at half the alpha.
    if (!showColorValuesFill && labelNumber < 0)
        return;
    // Strips stack upwards from the plot's bottom: with a height of 6, strip 2 ends 12 pixels
    // above it. A negative index, possible here only with the fill, counts as strip 0.
    const int32_t bottom = plot.y2 - std::max(0, labelNumber) * height;
    const int32_t top = showColorValuesFill ? plot.y1 : std::max(plot.y1, bottom - height + 1);
    if (bottom < plot.y1)
        return;
    uint32_t palette[5];
    std::copy(colorValuePalette, colorValuePalette + 5, palette);
    const int32_t a = showColorValuesFill ? color.a / 2 : color.a;
    const double x0 = editor.viewXStart.Get(), x1 = editor.viewXEnd.Get();
    const double step = (x1 - x0) / std::max(1, plot.x2 - plot.x1);
    for (int32_t x = plot.x1; x <= plot.x2; ++x)
    {
        const double v = std::clamp(double(m_source.Sample(std::clamp(x0 + (x - plot.x1) * step, 0.0, 1.0))), 0.0, 1.0);
        ZeColor c = LevelColor(palette, v);
        // The added 1 makes full opacity neutral: a palette alpha of 255 with a = 200 gives 256 x
        // 200 / 256 = 200.
        c.a = static_cast<uint8_t>((c.a + 1) * a / 256);
        if (c.a != 0)
            drawer.FillRectangle(ZeRect{x, top, x, bottom}, c, BlendMode::AlphaBlend);
    }
}

// The order matters: the curve is refreshed, mapped to the display scale and loaded into the
// sampler before anything draws from it. Labels and colour values go below the curve, which is
// painted last.
void ZeSpectrumCurveGraph::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    RefreshCurve();
    // The mapping divides by the floor, so a floor of zero or above is replaced by -80 dB.
    const double m = minimumLevel < 0.0 ? minimumLevel : -80.0;
    const double scale = std::isfinite(levelScale) && levelScale > 0.0f ? double(levelScale) : 1.0;
    for (int32_t i = 0; i < kPoints; ++i)
    {
        // With a floor of -80 dB, 0 dB maps to 1 and -40 dB to 0.5. Silence is held at -200 dB to
        // keep the logarithm finite and maps to -1.5; the drawing code clamps such values to 0
        // when it samples them.
        const double db = 20.0 * std::log10(std::max(double(curve[i]) * scale, 1e-10) + 1e-15);
        display[i] = static_cast<float>(1.0 + db / -m);
    }
    SetSourceResolution(editor);
    barCount = ResolveBarCount();
    const ZeColor color = GetColor(&editor, drawer);
    // Rebuilt at each paint, so it names just the labels now on screen and stays empty when bars
    // are drawn.
    labelled.clear();
    // Bars are the curve alone.
    if (barCount > 0)
    {
        PaintCurve(editor, drawer, color);
        return;
    }
    ZeGraph::Paint(editor, drawer);
    if (peakLabels)
    {
        const ZeRect plot = editor.plotRect;
        const std::vector<PeakLabel> peaks = FindPeaks(display);
        const double x0 = editor.viewXStart.Get(), x1 = editor.viewXEnd.Get();
        const double y0 = editor.viewYStart.Get(), y1 = editor.viewYEnd.Get();
        for (int32_t k = static_cast<int32_t>(peaks.size()) - 1; k >= 0; --k)
        {
            const PeakLabel& peak = peaks[size_t(k)];
            // The peak's place on the 0 to 1 frequency axis, in the same units as the view limits:
            // 200 Hz is one decade above 20 Hz, so 1/3.
            const double u = (std::log10(peak.frequency) - std::log10(20.0)) / 3.0;
            const auto x = static_cast<int32_t>(plot.x1 + (u - x0) * (plot.x2 - plot.x1) / std::max(1e-12, x1 - x0));
            const auto y =
                static_cast<int32_t>(plot.y2 - (peak.value - y0) * (plot.y2 - plot.y1) / std::max(1e-12, y1 - y0));
            // A peak scrolled or zoomed out of the plot gets no label and isn't recorded in
            // labelled.
            if (!plot.Contains(x, y))
                continue;
            labelled.push_back(peak);
            // Each lower rank loses 31 steps of opacity: with an opaque graph colour the highest
            // peak has alpha 255 and the fourth 162.
            const int32_t alpha = (color.a + 1) * (255 - 31 * k) / 256;
            PaintPeakLabel(editor, drawer, LabelText(peak.frequency), ZePoint{x, y}, color, alpha);
        }
        // Drawn smallest first, so that the largest lies on top; kept largest first.
        std::reverse(labelled.begin(), labelled.end());
    }
    if (showColorValues)
        PaintColorValues(editor, drawer, color);
    PaintCurve(editor, drawer, color);
}

void ZeSpectrumCurveGraph::PaintPeakLabel(ZeGraphEditor& editor, ZeDrawer& drawer, const ZeString& text, ZePoint point,
                                          ZeColor color, int32_t alpha)
{
    ZeColor textColor = WithAlpha(LabelTextColor(color), alpha);
    // The box takes the other shade, so that the text stands out on it.
    ZeColor boxColor = textColor;
    boxColor.MakeContrasting();
    // The box takes the text's alpha, so that both fade together with the peak's rank.
    boxColor.a = textColor.a;
    ZeFont* font = drawer.GetStyleFont(-1);
    int32_t w = 0, h = 0;
    if (font != nullptr)
        font->GetTextExtent(text, w, h);
    // The four extra pixels each way leave a margin round the text. The editor chooses the box's
    // place, so the leader line below can't assume which side of the point it lies on.
    const ZeRect box = editor.PlaceBox(point, ZeSize{w + 4, h + 4}, true, false);
    const ZePen pen{WithAlpha(color, alpha), 1, BlendMode::AlphaBlend};
    drawer.FillCircle(point, 2, pen.color, BlendMode::AlphaBlend);
    // Two segments: across to half way at the box's middle height, then on to the box's near edge.
    const int32_t edge = box.x1 >= point.x ? box.x1 : box.x2;
    const int32_t middle = (box.y1 + box.y2) / 2;
    // The elbow lies halfway between the point and the box's near edge, already at the box's
    // middle height, so the second segment runs level.
    const ZePoint elbow{(point.x + edge) / 2, middle};
    drawer.Line(point, elbow, pen);
    drawer.Line(elbow, ZePoint{edge, middle}, pen);
    editor.PaintTextBox(drawer, text, textColor, boxColor, font, box);
}

// Draws either bars or a fill with a line on top, according to barCount, from the values
// SetSourceResolution loaded.
void ZeSpectrumCurveGraph::PaintCurve(ZeGraphEditor& editor, ZeDrawer& drawer, ZeColor color)
{
    const ZeRect plot = editor.plotRect;
    const ZeRect clipRect = drawer.GetClipRect();
    // The intersection with the drawer's clip serves only to skip the work when no part of the
    // plot needs painting; the loops below cover the plot's full width.
    const ZeRect clip{std::max(plot.x1, clipRect.x1), std::max(plot.y1, clipRect.y1), std::min(plot.x2, clipRect.x2),
                      std::min(plot.y2, clipRect.y2)};
    if (clip.IsEmpty())
        return;
    const double x0 = editor.viewXStart.Get(), x1 = editor.viewXEnd.Get();
    const double y0 = editor.viewYStart.Get(), y1 = editor.viewYEnd.Get();
    // The lower bound of 1e-12 keeps a view collapsed to a single position from dividing by zero.
    auto pixelX = [&](double u) { return plot.x1 + (u - x0) * (plot.x2 - plot.x1) / std::max(1e-12, x1 - x0); };
    auto pixelY = [&](double v) { return plot.y2 - (v - y0) * (plot.y2 - plot.y1) / std::max(1e-12, y1 - y0); };
    // The value source reads the display curve at the plot's resolution, so that a narrow peak
    // keeps its height however many points a pixel covers.
    auto valueAt = [&](double u) { return std::clamp(double(m_source.Sample(std::clamp(u, 0.0, 1.0))), 0.0, 1.0); };
    // The pixel row of level 0, where bars and fills end. In a vertically zoomed view it can lie
    // outside the plot.
    const auto base = static_cast<int32_t>(std::rint(pixelY(0.0)));
    if (barCount > 0)
    {
        double left = pixelX(0.0);
        for (int32_t i = 1; i <= barCount; ++i)
        {
            // A bar shows the level at the middle of its band: with ten bars, the first one
            // samples the axis at 0.05.
            const double v = valueAt((i - 0.5) / barCount);
            const double right = pixelX(double(i) / barCount);
            const ZeRect bar{static_cast<int32_t>(left), static_cast<int32_t>(pixelY(v)), static_cast<int32_t>(right),
                             base};
            ZeColor c = WithAlpha(color, (color.a + 1) * 100 / 256);
            if (rainbow)
            {
                // The colour is taken at the bar's left end, so the first bar has the first stop's
                // colour, and the last of ten sits at 0.9, just short of the graph colour.
                c = GradientColor(double(i - 1) / barCount, color);
                const int32_t a = std::clamp(static_cast<int32_t>(c.a * rainbowOpacity), 0, 255);
                c.a = static_cast<uint8_t>((a + 1) * 100 / 256);
            }
            drawer.FillRectangleGradient(bar, c, c, 0, BlendMode::AlphaBlend);
            // Two pixels of gap before the next bar. Right edges are computed from the bar's
            // number alone, so the gaps don't add up along the axis.
            left = right + 2;
        }
        return;
    }
    m_points.Clear();
    const double step = (x1 - x0) / std::max(1, plot.x2 - plot.x1);
    // One point per pixel column, both ends included; the fill and the line share these points.
    for (int32_t x = plot.x1; x <= plot.x2; ++x)
        m_points.Add(ZePointD{double(x), pixelY(valueAt(x0 + (x - plot.x1) * step))});
    if (fillOpacity > 1e-10f)
    {
        if (rainbow)
        {
            // The bitmap drawer fills a graph in one colour: the gradient runs along the frequency
            // axis, so it is filled column by column.
            const double scale = double(rainbowOpacity) * opacity;
            for (int32_t k = 0; k < m_points.Count(); ++k)
            {
                const ZePointD& p = m_points[k];
                const auto top = static_cast<int32_t>(std::rint(p.y));
                // The colour depends on the frequency and not on the column, so it stays with its
                // frequency when the view is zoomed.
                ZeColor c = GradientColor(x0 + k * step, color);
                c.a = ZeGraphColorPair::ScaledAlpha(c.a, scale);
                if (top < base)
                    drawer.FillRectangle(ZeRect{static_cast<int32_t>(p.x), top, static_cast<int32_t>(p.x), base}, c,
                                         BlendMode::AlphaBlend);
            }
        }
        else
        {
            // WithAlpha clamps the product, so an opacity above 1 gives a fully opaque fill.
            const ZeColor fill = WithAlpha(color, static_cast<int32_t>(color.a * fillOpacity));
            ZeGraphColorPair colors(fill, fill);
            drawer.PaintHorizontalGraph(m_points, base, colors, BlendMode::AlphaBlend, ZePoint{0, 0});
        }
    }
    if (lineOpacity > 1e-10f)
    {
        // Widths of 2 and more grow with the drawer's scale, while thinner lines are passed on
        // unscaled.
        const ZePen pen{WithAlpha(color, static_cast<int32_t>(color.a * lineOpacity)),
                        lineWidth >= 2 ? drawer.ScaleX(lineWidth) : lineWidth, BlendMode::AlphaBlend};
        drawer.PaintHorizontalPolyLine(m_points, pen, ZePoint{0, 0});
    }
}

// [SECTION] sonogram --------------------------------------------------------------------------------

void ZeSpectrumSampler::SetDensity(double d) noexcept
{
    // Chooses how Sample reads: up to one point per pixel it interpolates, up to three it takes
    // the larger of two neighbours, and above that the maximum of a window. A density of 7.5 gives
    // a half width of 3, a window of seven points. A density that is not a number interpolates.
    if (!(d > 1.0))
        m_halfWidth = -1;
    else if (d <= 3.0)
        m_halfWidth = 0;
    else
        m_halfWidth = static_cast<int32_t>(std::min(std::floor(d), double(kPoints))) / 2;
}

float ZeSpectrumSampler::Sample(double x) const noexcept
{
    const double at = x * (kPoints - 1);
    // Held to the last but one point so that j + 1 can be read; at x = 1 the interpolation weight
    // is then 1 and gives the last value.
    const auto j = static_cast<int32_t>(std::clamp(std::trunc(at), 0.0, double(kPoints - 2)));
    if (m_halfWidth < 0)
        return static_cast<float>(values[j] + (at - j) * (values[j + 1] - values[j]));
    if (m_halfWidth == 0)
        return std::max(values[j], values[j + 1]);
    // The window is cut at the ends of the curve, so it covers fewer points there.
    const int32_t first = std::max(0, j - m_halfWidth);
    const int32_t last = std::min(j + m_halfWidth, kPoints - 1);
    return *std::max_element(values + first, values + last + 1);
}

// The sonogram's level-to-colour step on raw pixels. As in LevelColor, the last colour is reached
// at level 0.8: there t is 4, a is held at 3 and the weight is 255, which returns colors[4]
// directly.
uint32_t SonogramGradientColor(const uint32_t (&colors)[5], double level) noexcept
{
    const double t = std::clamp(5.0 * level, 0.0, 4.0);
    const int32_t a = std::min(static_cast<int32_t>(t), 3);
    const auto w = static_cast<uint32_t>(std::lround((t - a) * 255.0));
    if (w == 0)
        return colors[a];
    if (w == 255)
        return colors[a + 1];
    uint32_t pixel = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // The four bytes, alpha included, are mixed separately; each result fits its byte, so
        // nothing carries into the next.
        const uint32_t low = (colors[a] >> shift) & 0xFF, high = (colors[a + 1] >> shift) & 0xFF;
        pixel |= ((low * (255 - w) + high * w) >> 8) << shift;
    }
    return pixel;
}

Sonogram::Sonogram()
{
    flags = static_cast<uint8_t>(flags & ~kInteractive);
}

Sonogram::~Sonogram()
{
    // No source may tell of a frame while the buffers go.
    LeaveSources();
}

// Writes straight into the pending slot while TakeFrame holds the lock. False means there is no
// source or it had no spectrum to give, and the slot is then not counted.
bool Sonogram::FillFrame(float* frame, int32_t /*position*/) noexcept
{
    ZeSpectrumAnalyzer* source = GetSource(0);
    return source != nullptr && source->GetFrameDisplaySpectrum(listenedChannel, frame, 0);
}

// Queues one spectrum for the next Paint: a given one is copied, while null asks FillFrame to
// fetch it from the source.
void Sonogram::TakeFrame(const float* spectrum) noexcept
{
    // The audio thread only tries the lock: a paint holding it makes this frame wait for nothing.
    if (!m_lock.Lock(false, 1, false))
        return;
    // Frames are dropped until the first Paint has made the history, and again whenever
    // kMaxPending of them are already waiting.
    if (m_historyLength > 0 && m_pending && m_pendingCount < kMaxPending)
    {
        float* frame = m_pending.get() + size_t(m_pendingCount) * kPoints;
        bool filled = true;
        if (spectrum != nullptr)
            std::copy(spectrum, spectrum + kPoints, frame);
        else
            filled = FillFrame(frame, m_pendingCount);
        // The count advances only after a successful fill, so the next frame reuses a slot that
        // was left unfilled.
        if (filled)
            ++m_pendingCount;
    }
    m_lock.Unlock(1);
}

void Sonogram::AddFrame() noexcept
{
    TakeFrame(nullptr);
}

void Sonogram::AddSpectrum(const float* spectrum) noexcept
{
    // Null is stopped here because TakeFrame would take it as a request to fetch from the source.
    if (spectrum != nullptr)
        TakeFrame(spectrum);
}

// Releases the buffers under the lock. With the history length at 0, TakeFrame drops new frames
// until the next Paint finds a different height and calls MakeHistory.
void Sonogram::Clear()
{
    ZeLockGuard guard(m_lock, true, 1);
    m_pending.reset();
    m_pendingCount = 0;
    m_tiles.clear();
    m_tiles.shrink_to_fit();
    m_history.clear();
    m_history.shrink_to_fit();
    m_historyLength = 0;
    m_write = 0;
    m_read = 0;
    m_wraps = 0;
    m_width = 0;
}

void Sonogram::MakeHistory(int32_t rows)
{
    // Made before they replace the old ones: a failed allocation leaves the sonogram as it was.
    std::vector<std::unique_ptr<float[]>> history(static_cast<size_t>(rows));
    // make_unique clears each row to zero, so rows not yet written show as silence.
    for (auto& frame : history)
        frame = std::make_unique<float[]>(kPoints);
    // Rounded up, so a remainder of rows gets a tile of its own.
    std::vector<std::unique_ptr<ZeBitmap>> tiles(static_cast<size_t>((rows + kTileRows - 1) / kTileRows));
    for (auto& tile : tiles)
        tile = std::make_unique<ZeBitmap>();
    // An existing pending buffer is kept together with its waiting frames, which then become the
    // first rows of the new history.
    std::unique_ptr<float[]> pending = m_pending ? nullptr : std::make_unique<float[]>(size_t(kMaxPending) * kPoints);
    ZeLockGuard guard(m_lock, true, 1);
    m_history = std::move(history);
    m_tiles = std::move(tiles);
    if (pending)
        m_pending = std::move(pending);
    m_historyLength = rows;
    m_write = 0;
    m_read = 0;
    m_wraps = 0;
    // The new tiles are drawn whole at this paint.
    m_width = 0;
}

// The factor is 20 / ln 10, which turns a natural logarithm into decibels: 0.1 gives -20. The
// bound of 1e-10 holds silence at -200 dB.
void Sonogram::SpectrumToDecibels(float* values) noexcept
{
    for (int32_t i = 0; i < kPoints; ++i)
        values[i] = static_cast<float>(8.685889638065037 * std::log(std::max(double(values[i]), 1e-10)));
}

// Maps the floor to 0 and 0 dB to 1, clamping outside: with a floor of -100, -40 dB gives 0.6. The
// floor must be below zero, as it is also the divisor.
void Sonogram::NormalizeDecibels(float* values, double floor) noexcept
{
    offsetScaleClampFloat(values, values, kPoints, static_cast<float>(-floor), static_cast<float>(1.0 / -floor), 0.0f,
                          1.0f);
}

// Renders one history row into its line of the tile. It reads the view limits and look from the
// members Paint saves, so those have to be up to date before the call.
void Sonogram::CreateBitmap(ZeGraphEditor& view, int32_t index)
{
    if (index < 0 || index >= m_historyLength)
        return;
    const ZeRect& plot = view.plotRect;
    const int32_t w = plot.x2 - plot.x1 + 1;
    ZeBitmap& tile = *m_tiles[size_t(index / kTileRows)];
    tile.SetSize(w, kTileRows);
    if (tile.GetPixels() == nullptr)
        return;
    uint32_t* out = tile.GetRow(index % kTileRows);
    // The row's post-processing: tilt, gain and smoothing, as the curves have it.
    std::copy(m_history[size_t(index)].get(), m_history[size_t(index)].get() + kPoints, m_work);
    // Shaping works on the copy in m_work; the history keeps the spectrum as received, so Paint
    // can render old rows again when a setting changes.
    ZeDisplayShaping shaping;
    shaping.slope = links.first;
    if (links.GetFlag() == 0)
        shaping.gain = links.second;
    shaping.smoothingHalfWidth = smoothingHalfWidth;
    ZeSpectrumAnalyzer::ShapeDisplayCurve(m_work, shaping);
    if (smoother != nullptr)
    {
        ZeSpectrumSmootherBank::Arguments arguments;
        arguments.smoothers = &smoother->GetSmoothers();
        smoother->ProcessGaussian(m_work, m_work, kPoints, arguments);
    }
    // The decibel conversion comes after shaping and smoothing, which therefore work on the linear
    // values.
    std::copy(m_work, m_work + kPoints, m_sampler.values);
    SpectrumToDecibels(m_sampler.values);
    NormalizeDecibels(m_sampler.values, m_lastMinimum < -1e-10 ? m_lastMinimum : -100.0);
    const double x0 = m_viewStart;
    const double span = m_viewEnd - m_viewStart;
    m_sampler.SetDensity(span * kPoints / w);
    // The first pixel shows the view's start and the last its end.
    const double step = plot.x2 > plot.x1 ? span / (plot.x2 - plot.x1) : 0.0;
    // An exponent of 0.25 gives a power of 3, which darkens a level of 0.5 to 0.125. An exponent
    // of 0 changes nothing, and a negative one marks that no setting is present.
    const double power = m_lastExponent >= 0.0 ? 1.0 + 8.0 * m_lastExponent : 1.0;
    for (int32_t i = 0; i < w; ++i)
    {
        double level = m_sampler.Sample(x0 + i * step);
        if (m_lastExponent >= 0.0)
            level = std::pow(level, power);
        out[i] =
            m_lastSingleMode ? SingleColorPixel(m_lastColor, level) : SonogramGradientColor(m_lastLevelColors, level);
    }
}

// The row is a storage index in the circular history, not a line on screen. Indexes out of range
// or a tile without pixels give 0.
uint32_t Sonogram::GetRowPixel(int32_t row, int32_t x) const noexcept
{
    const ZeBitmap* tile = row >= 0 && row < m_historyLength ? GetTile(row / kTileRows) : nullptr;
    if (tile == nullptr || tile->GetPixels() == nullptr || x < 0 || x >= tile->GetWidth())
        return 0;
    return tile->GetPixels()[size_t(row % kTileRows) * size_t(tile->GetWidth()) + size_t(x)];
}

// The level scales only the alpha; the colour bytes stay. An opaque colour at level 0.5 gives k =
// 127 and an alpha of 127.
uint32_t Sonogram::SingleColorPixel(uint32_t color, double level) noexcept
{
    const auto k = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(level * 255.0), 0, 255));
    const uint32_t alpha = (((color >> 24) + 1) * k) >> 8;
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

uint32_t Sonogram::ResolveSingleColor(ZeGraphEditor& editor) const
{
    // A colour with a zero alpha byte is taken as an index into the editor's colours, held in its
    // lower 24 bits.
    if ((singleColor >> 24) != 0)
        return singleColor;
    return editor.GetColor(static_cast<int32_t>(singleColor & 0x00FFFFFFu)).ToUInt32();
}

// Turns the waiting frames into history rows, renders the rows that need it, then copies the tiles
// to the plot. Each row is one pixel high.
void Sonogram::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    ZeGraph::Paint(editor, drawer);
    const ZeRect plot = editor.plotRect;
    const int32_t h = plot.GetHeight();
    const int32_t w = plot.GetWidth();
    if (h <= 0 || w <= 0)
        return;
    // The history has as many rows as the plot has pixel lines, so a change of height starts an
    // empty one.
    if (h != m_historyLength)
        MakeHistory(h);
    // The pending frames become rows, in order.
    int32_t fresh = 0;
    {
        // Held only while the frames are copied; the slower rendering runs after its release, so
        // the audio thread loses few frames to a paint.
        ZeLockGuard guard(m_lock, true, 1);
        for (int32_t i = 0; i < m_pendingCount; ++i)
        {
            const float* frame = m_pending.get() + size_t(i) * kPoints;
            std::copy(frame, frame + kPoints, m_history[size_t(m_write)].get());
            if (++m_write == m_historyLength)
            {
                m_write = 0;
                ++m_wraps;
            }
        }
        fresh = m_pendingCount;
        m_pendingCount = 0;
    }
    const double x0 = std::clamp(editor.viewXStart.Get(), 0.0, 1.0);
    // The lower bound is x0, so the span can't become negative.
    const double x1 = std::clamp(editor.viewXEnd.Get(), x0, 1.0);
    const uint32_t color = singleColorMode ? ResolveSingleColor(editor) : 0u;
    const double setting = exponent != nullptr ? std::max(0.0, *exponent) : -1.0;
    // The width, the visible frequencies, the floor, the look or the post-processing changed:
    // every row again.
    const bool all = w != m_width || links.GetFirst() != m_lastSlope || links.GetSecond() != m_lastGain ||
                     links.GetFlag() != m_lastFlag || smoothingHalfWidth != m_lastHalfWidth ||
                     smoother != m_lastSmoother || smoothingStamp != m_lastStamp ||
                     std::fabs(minimumLevel - m_lastMinimum) >= 1e-10 || std::fabs(x0 - m_viewStart) >= 1e-10 ||
                     std::fabs(x1 - m_viewEnd) >= 1e-10 || singleColorMode != m_lastSingleMode ||
                     color != m_lastColor || std::fabs(setting - m_lastExponent) >= 1e-10 ||
                     !std::equal(std::begin(levelColors), std::end(levelColors), std::begin(m_lastLevelColors));
    if (all)
    {
        // Saved before the loop because CreateBitmap draws from these members and not from the
        // editor's or the graph's current settings.
        m_width = w;
        m_lastMinimum = minimumLevel;
        m_viewStart = x0;
        m_viewEnd = x1;
        m_lastSingleMode = singleColorMode;
        m_lastColor = color;
        m_lastExponent = setting;
        std::copy(std::begin(levelColors), std::end(levelColors), std::begin(m_lastLevelColors));
        m_lastSlope = links.GetFirst();
        m_lastGain = links.GetSecond();
        m_lastFlag = links.GetFlag();
        m_lastHalfWidth = smoothingHalfWidth;
        m_lastSmoother = smoother;
        m_lastStamp = smoothingStamp;
        for (int32_t r = 0; r < m_historyLength; ++r)
            CreateBitmap(editor, r);
        ++m_renders;
    }
    else
    {
        // Only the rows written since the last paint, from the read position on.
        for (int32_t k = 0, r = m_read; k < std::min(fresh, m_historyLength); ++k, r = (r + 1) % m_historyLength)
            CreateBitmap(editor, fresh > m_historyLength ? (m_write + k) % m_historyLength : r);
    }
    // Both positions meet after each paint, so the next partial one starts at the first row
    // written from now on.
    m_read = m_write;
    // Oldest row at the top: from the write position to the end, then the rest; a strip never
    // crosses a tile.
    const ZeColor base = customColor.a != 0 ? customColor : drawer.GetStyleColor(colorIndex);
    const int32_t level = std::clamp(static_cast<int32_t>(opacity * 255.0f), 0, 255);
    // Opacity and the colour's own alpha are multiplied: 0.5 gives a level of 127 and, with an
    // opaque colour, an alpha of 127.
    const auto alpha = static_cast<uint8_t>((level + 1) * base.a / 256);
    int32_t y = plot.y1;
    // The lambda holds y by reference, so the second call continues on the line below the first.
    auto blit = [&](int32_t from, int32_t to)
    {
        for (int32_t r = from; r <= to;)
        {
            // The last row of the current tile or of the range, whichever comes first: with 100
            // rows to a tile, a strip starting at row 150 would end at 199.
            const int32_t last = std::min(to, r / kTileRows * kTileRows + kTileRows - 1);
            drawer.BitBlt(ZeRect{plot.x1, y, plot.x2, y + last - r}, *m_tiles[size_t(r / kTileRows)],
                          ZePoint{0, r % kTileRows}, alpha, BlendMode::AlphaBlend);
            y += last - r + 1;
            r = last + 1;
        }
    };
    blit(m_write, m_historyLength - 1);
    // With the write position at 0 the range runs from 0 to -1 and nothing is drawn, as the first
    // call has already covered the whole history.
    blit(0, m_write - 1);
}
