// ZeSampleHarmonicAnalyzerWindow and the partials graph.
#include "graphs/envelope/ZeSampleHarmonicAnalyzerWindow.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeKnob.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeDrawer.h"
#include "dsp/ZePitchDetector.h"
#include "dsp/spectral/ZeFFT.h"
#include "dsp/spectral/ZeSignalWindow.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeEnvelopeWindows_Internal.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
// Paints the partials graph, extracts partials from a position in a sample, and runs the window
// that joins the two. A change of a knob, a check box or the position marker leads to Analyse,
// which calls AnalysePartials, swaps the result into the list the graph points to and posts
// ChangeEvent. Loading a file clears the sample, analyses the new one and lets UpdateGraphs show
// or hide the editors. The graph works in log10 of the frequency and in decibels, and painting
// holds the graph's lock while it walks the list.
constexpr double kLowHz = 20;
constexpr double kHighHz = 20000;

// The x axis carries log10 of the frequency, so a value of 3 is shown as 1000 Hz.
void FormatFrequencyAxis(ZeString& text, ZeGraphEditor*, double value)
{
    text = FormatFrequency(std::pow(10.0, value));
}

void FormatDecibels(ZeString& text, ZeGraphEditor*, double value)
{
    text = ZeFormatter(ZeString("{+0.2} dB")).AddDouble(value).GetText();
}

// The box works on the caller's byte, which must stay valid as long as the box uses it. Analyse
// later copies these bytes into the bool settings.
ZeCheckBox* MakeBox(ZeControl* parent, const char* id, const char* caption, uint8_t* state, const char* help)
{
    auto* box = new ZeCheckBox(parent, ZeString::FromUTF8(id), ZeContentPtr(ZeString::FromUTF8(caption), 0),
                               ZeCheckStateReference::Outside(state));
    box->SetHelp(ZeString::FromUTF8(help));
    return box;
}
} // namespace

// [SECTION] Partials graph

void ZePartialsGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    // The plot spans three decades, from about 1.301 to 4.301. The window's constructor builds its
    // axes from the same limits, -80 to 0 dB included, so a change here must be made there too or
    // the labels no longer fit the points.
    minX = std::log10(kLowHz);
    maxX = std::log10(kHighHz);
    minY = -80;
    maxY = 0;
}

// Refreshes the mapping shared by Paint, the hit test and the rubber band. Call it before using
// the mapping, since the result depends on the editor passed in.
void ZePartialsGraph::UpdateTransform(ZeGraphEditor& ed)
{
    GetRange(mapping.minX, mapping.maxX, mapping.minY, mapping.maxY);
    mapping.Update(ed, flags);
}

namespace
{
/// Holds the partials graph's lock (waiting) for one paint.
class PartialsLock
{
public:
    // A null lock means nothing to hold. If the lock cannot be taken the constructor throws, and
    // the destructor then does not run, so a lock that was not acquired is not released.
    explicit PartialsLock(ZeLock* lock)
        : m_lock(lock)
    {
        if (m_lock != nullptr && !m_lock->Lock(true, 1, false))
            throw ZeException(ZeString("ZePartialsGraph"), ZeString("Could not acquire lock."));
    }
    ~PartialsLock()
    {
        if (m_lock != nullptr)
            m_lock->Unlock(1);
    }
    // A copy would release the same lock a second time.
    PartialsLock(const PartialsLock&) = delete;
    PartialsLock& operator=(const PartialsLock&) = delete;

private:
    ZeLock* m_lock;
};

// Scales alpha by factor / 256: 255 with factor 60 gives 60, 127 gives 30. The clamp matters at
// the top, as 255 with factor 256 gives 256, which would wrap to 0 in a byte.
uint8_t ScaledAlpha(uint8_t alpha, int32_t factor) noexcept
{
    return static_cast<uint8_t>(std::clamp((alpha + 1) * factor / 256, 0, 255));
}

// The index of the drawer's metric that scales the handles' alpha, and of the one that scales the
// guides' and the rubber band's.
constexpr int32_t kPointAlphaMetric = 41;
constexpr int32_t kGuideAlphaMetric = 42;
// Width of the ring around a selected handle, before scaling by the drawer.
constexpr int32_t kGlowPixels = 8;
// Factor for ScaledAlpha, applied to the handle's alpha, so the ring is fainter than the handle.
constexpr int32_t kGlowAlpha = 60;
constexpr uint8_t kCentredText = 25;
} // namespace

// The fundamental's colour takes precedence over the octave colour, as its own ratio is normally
// near 1 and would match as well.
ZeColor ZePartialsGraph::PartialColor(const ZePartial& p, ZeColor graphColor) noexcept
{
    if (p.fundamental)
        return ZeColor::FromUInt32(kMarkedColor);
    if (p.ratio > 0)
    {
        const double octaves = std::log2(p.ratio);
        // A whole number of octaves means a ratio that is a power of two, within 0.01 octave.
        // Ratio 4 gives 2 and matches, 2.01 gives about 1.007 and still matches, 3 gives about
        // 1.585 and keeps the graph's colour.
        if (std::abs(octaves - std::nearbyint(octaves)) < 0.01)
            return ZeColor::FromUInt32(kOctaveColor);
    }
    return graphColor;
}

void ZePartialsGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    if (partials == nullptr || partials->empty())
        return;
    const ZeRect clip = drawer.GetClipRect();
    const ZeRect& plot = ed.plotRect;
    // Nothing is drawn and no lock is taken if the area to repaint misses the plot.
    if (std::max(clip.x1, plot.x1) > std::min(clip.x2, plot.x2) ||
        std::max(clip.y1, plot.y1) > std::min(clip.y2, plot.y2))
        return;
    UpdateTransform(ed);
    const ZeColor color = GetColor(&ed, drawer);
    // Combines the style's metric with the graph colour's own alpha; both at 255 give 255, which
    // leaves an opaque colour nearly unchanged in ScaledAlpha.
    const int32_t pointFactor = (drawer.GetStyleMetric(kPointAlphaMetric) + 1) * color.a / 256;
    ZeColor guideColor = color;
    guideColor.a =
        static_cast<uint8_t>(std::clamp(drawer.GetStyleMetric(kGuideAlphaMetric) * (color.a + 1) / 256, 0, 255));
    // Weighted brightness in 16-bit fixed point, used to pick readable text. Pure red gives 76 and
    // so white numbers, pure green gives 149 and so black ones. It is taken from the graph's
    // colour, not from the colour of the single partial.
    const int32_t luminance = (color.r * 19595 + color.g * 38469 + color.b * 7471) >> 16;
    const ZeColor textColor = luminance < 128 ? ZeColor::FromRGBA(255, 255, 255) : ZeColor::FromRGBA(0, 0, 0);
    const int32_t radius = pointRadius;
    ZeFont* font = drawer.GetStyleFont(0);

    // Held until Paint returns, because the hint code at the end still refers into the list.
    PartialsLock held(lock);
    // Takes hertz, not the logarithm. Callers must skip frequencies of zero or less first.
    const auto px = [&](double f) { return static_cast<int32_t>(std::lround(mapping.PixelX(std::log10(f)))); };
    const auto py = [&](double level)
    { return static_cast<int32_t>(std::lround(mapping.PixelY(20 * std::log10(std::max(1e-10, level))))); };
    // Runs from the last to the first, so index 0 ends up on top, in line with HitTestPoint. With
    // the order by level that is the strongest partial.
    for (int32_t i = static_cast<int32_t>(partials->size()) - 1; i >= 0; --i)
    {
        const ZePartial& p = (*partials)[static_cast<size_t>(i)];
        if (p.frequency <= 0)
            continue;
        const ZePoint at{px(p.frequency), py(p.level)};
        ZeColor pc = PartialColor(p, color);
        pc.a = ScaledAlpha(pc.a, pointFactor);
        // Drawn before the check for handles, so the guides also appear on a graph without
        // handles.
        PaintGuides(drawer, plot, at, pc);
        if (!handles)
            continue;
        if (p.selected)
        {
            const int32_t glow = drawer.ScaleX(kGlowPixels) + radius;
            // The mask is kept between paints and rebuilt when the glow radius changes, for
            // instance with another drawer scale.
            if (glow != m_glowRadius)
            {
                // A ring: the disc of the glow radius less the handle's own disc.
                m_glow.SetSize(2 * glow + 1, 2 * glow + 1);
                m_glow.Fill(0);
                for (int32_t y = 0; y <= 2 * glow; ++y)
                {
                    uint8_t* row = m_glow.GetRow(y);
                    for (int32_t x = 0; x <= 2 * glow; ++x)
                    {
                        const int32_t d = (x - glow) * (x - glow) + (y - glow) * (y - glow);
                        // Compares squared distances. With a radius of 5 and a glow of 13 the mask
                        // is 27 pixels wide, and squares from 26 to 169 are filled, leaving the
                        // handle itself uncovered.
                        row[x] = d <= glow * glow && d > radius * radius ? 255 : 0;
                    }
                }
                m_glowRadius = glow;
            }
            ZeColor gc = pc;
            gc.a = ScaledAlpha(pc.a, kGlowAlpha);
            drawer.AlphaMask(ZeRect{at.x - glow, at.y - glow, at.x + glow, at.y + glow}, m_glow, ZePoint{0, 0}, gc,
                             BlendMode::AlphaBlend);
        }
        drawer.FillCircle(at, radius, pc, BlendMode::AlphaBlend);
        if (font != nullptr)
            drawer.AlignedTextOut(*font, ZeRect{at.x - radius, at.y - radius, at.x + radius, at.y + radius},
                                  ZeString::FromInteger(i + 1), kCentredText, textColor, BlendMode::AlphaBlend);
    }
    // Of all pointers, just the first one's band is painted.
    const PointerState& band = m_pointers[0];
    if (band.band)
    {
        const auto bx = [&](double v) { return static_cast<int32_t>(std::lround(mapping.PixelX(v))); };
        const auto by = [&](double v) { return static_cast<int32_t>(std::lround(mapping.PixelY(v))); };
        // The band can be dragged in any direction, so the corners are put in order after
        // conversion to pixels.
        drawer.Rectangle(ZeRect{std::min(bx(band.bandX1), bx(band.bandX2)), std::min(by(band.bandY1), by(band.bandY2)),
                                std::max(bx(band.bandX1), bx(band.bandX2)), std::max(by(band.bandY1), by(band.bandY2))},
                         guideColor, BlendMode::AlphaBlend);
    }
    const int32_t count = static_cast<int32_t>(partials->size());
    // The partial under the mouse goes first, then the two highlighted ones. The first usable
    // index sets the hint and ends the loop.
    for (int32_t index : {mousePoint, highlighted[0], highlighted[1]})
    {
        // These indices are stored apart from the list and may point past its end once a shorter
        // list has replaced it; -1 means none.
        if (index < 0 || index >= count)
            continue;
        const ZePartial& p = (*partials)[static_cast<size_t>(index)];
        if (p.frequency <= 0)
            continue;
        const ZeString hint =
            hintSource
                ? hintSource(p)
                : ed.GetReadoutText(ZePointD{std::log10(p.frequency), 20 * std::log10(std::max(1e-10, p.level))});
        ed.SetHintText(hint, ZeColor{});
        // Offset by the radius so that the hint starts at the handle's corner, not its centre.
        ed.SetHintPosition(ZePoint{px(p.frequency) + radius, py(p.level) + radius});
        break;
    }
}

// Draws up to two lines through the point, each ending at the point on a side whose flag is not
// set. One rectangle covers both sides, so a translucent colour is not blended twice where they
// meet.
void ZePartialsGraph::PaintGuides(ZeDrawer& drawer, const ZeRect& plot, ZePoint at, ZeColor color)
{
    const uint32_t horizontal = guideFlags & (kGuideLeft | kGuideRight);
    if (horizontal != 0)
        drawer.FillRectangle(
            ZeRect{(horizontal & kGuideLeft) ? plot.x1 : at.x, at.y, (horizontal & kGuideRight) ? plot.x2 : at.x, at.y},
            color, BlendMode::AlphaBlend);
    const uint32_t vertical = guideFlags & (kGuideTop | kGuideBottom);
    if (vertical != 0)
        drawer.FillRectangle(
            ZeRect{at.x, (vertical & kGuideTop) ? plot.y1 : at.y, at.x, (vertical & kGuideBottom) ? plot.y2 : at.y},
            color, BlendMode::AlphaBlend);
}

// [SECTION] Analysis

void ZeSampleHarmonicAnalyzerWindow::AnalysePartials(const ZeSampleBuffer& source, double at,
                                                     const ZeHarmonicAnalysisSettings& s, double& fundamentalHz,
                                                     std::vector<ZePartial>& out)
{
    const int32_t length = source.GetLength();
    const float* data = source.GetChannelCount() > 0 ? source.GetChannel(0) : nullptr;
    // An empty source or one with 16-bit data returns before out or fundamentalHz is touched. Just
    // the first channel is analysed.
    if (length < 1 || data == nullptr || source.Is16Bit())
        return;
    // Converts decibels to a linear level: the factor is ln(10) / 20, so -20 dB becomes 0.1 and
    // -80 dB becomes 0.0001.
    const double thresholdLevel = std::exp(s.threshold * 0.11512925464970228);
    // The same limits as the FFT size knob; they give blocks of 256 to 16384 samples.
    const int32_t order = std::clamp(s.fftOrder, 8, 14);
    const int32_t n = 1 << order;
    const int32_t half = n / 2;
    std::vector<float> block(static_cast<size_t>(n), 0.0f);
    std::vector<float> spectrum(static_cast<size_t>(half), 0.0f);
    ZePitchDetector detector;
    detector.Setup(0.875, source.GetSampleRate(), n);
    ZeSignalWindow window;
    window.Set(n, 2, false);
    ZeFFT fft;
    fft.SetSize(n);

    // The position is a fraction of the length. At 1 the product equals the length, one past the
    // last sample, hence the clamp.
    int64_t start = std::clamp<int64_t>(static_cast<int64_t>(length * at), 0, length - 1);
    const int32_t iterations = std::clamp(s.iterations, 1, 32);
    for (int32_t i = 0; i < iterations; ++i)
    {
        const int64_t count = std::min<int64_t>(n, length - start);
        // The first block may be short and is padded with zeros, later ones must be full. With
        // 10000 samples, position 0.5 and n = 4096, blocks start at 5000 and 5512; the third, at
        // 6024, has just 3976 samples left and ends the loop.
        if (i > 0 && count < n)
            break;
        // The transform works in place, so the block still holds the previous spectrum, which a
        // short copy would not fully overwrite.
        std::fill(block.begin(), block.end(), 0.0f);
        std::copy(data + start, data + start + count, block.begin());
        // Fades the block's ends before the transform, which limits the leakage of a partial into
        // neighbouring bins.
        multiplyScaledFloat(block.data(), block.data(), window.GetTable(), n, 1.0f);
        fft.ForwardInPlace(block.data());
        detector.AnalyseSpectrum(block.data(), 1, half);
        // Skipped for inharmonic sounds, where the first strong peak is used in place of a
        // detected pitch.
        if (!s.expectInharmonic)
            detector.Detect();
        detector.FindPeaks(half);
        // Sums the magnitudes of all blocks. The division by the largest sum further down makes
        // the number of blocks irrelevant.
        addToFloat(spectrum.data(), detector.GetMagnitudes(), half);
        // Successive blocks overlap by seven eighths; 4096 samples move on by 512.
        start += n / 8;
    }
    // Bin 0 holds the constant offset of the signal, which must not become the maximum that the
    // levels are scaled to.
    spectrum[0] = 0;
    const float largest = *std::max_element(spectrum.begin(), spectrum.end());
    // The floor avoids a division by zero for silence, whose levels then stay 0. Otherwise the
    // strongest bin becomes 1, or 0 dB, so the threshold is relative to it: sums of 6 and 3 become
    // 1 and 0.5.
    const double divisor = std::max(1e-10, static_cast<double>(largest));
    for (float& v : spectrum)
        v = static_cast<float>(v / divisor);

    const double* frequencies = detector.GetBinFrequencies();
    // Matches no bin, so no partial is marked as the fundamental unless one is found below.
    int32_t fundamentalBin = -1;
    if (s.expectInharmonic)
    {
        for (int32_t p = 0; p < detector.GetPeakCount(); ++p)
        {
            const int32_t bin = detector.GetPeakBin(p);
            // Takes the first peak, in the detector's order, above 1 percent of the strongest bin,
            // which is -40 dB. If none qualifies, fundamentalHz keeps the value the caller passed
            // in.
            if (bin > 0 && bin < half && spectrum[static_cast<size_t>(bin)] > 0.01)
            {
                fundamentalHz = frequencies[bin];
                fundamentalBin = bin;
                break;
            }
        }
    }
    else
    {
        fundamentalHz = detector.GetDetectedFrequency();
        fundamentalBin = detector.GetDetectedBin();
    }

    out.clear();
    // Without a usable fundamental the list stays empty; the check also keeps the ratios below
    // from dividing by zero.
    if (fundamentalHz >= 1)
    {
        for (int32_t p = 0; p < detector.GetPeakCount(); ++p)
        {
            const int32_t bin = detector.GetPeakBin(p);
            if (bin <= 0 || bin >= half)
                continue;
            const double f = frequencies[bin];
            const double level = spectrum[static_cast<size_t>(bin)];
            const bool isFundamental = bin == fundamentalBin;
            // The fundamental is kept even outside 20 Hz to 20 kHz or below the threshold; other
            // peaks must meet both conditions.
            if (!isFundamental && !(f >= kLowHz && f <= kHighHz && level >= thresholdLevel))
                continue;
            out.push_back(ZePartial{f, f / fundamentalHz, level, isFundamental});
        }
        double smallest = 1e300;
        for (const ZePartial& p : out)
            smallest = std::min(smallest, p.ratio);
        // All ratios lie above 1 if the fundamental itself is not among the peaks. They are then
        // rescaled so that the lowest becomes 1: 2, 3 and 4 turn into 1, 1.5 and 2. fundamentalHz
        // is not changed by this.
        if (!out.empty() && smallest > 1.0001)
            for (ZePartial& p : out)
                p.ratio /= smallest;
    }
    // Ordering by ratio is ordering by frequency, since all ratios share one positive divisor. The
    // other branch puts the loudest first. The order also decides the numbers on the handles.
    if (s.sortByFrequency)
        std::stable_sort(out.begin(), out.end(),
                         [](const ZePartial& a, const ZePartial& b) { return a.ratio < b.ratio - 1e-10; });
    else
        std::stable_sort(out.begin(), out.end(),
                         [](const ZePartial& a, const ZePartial& b) { return a.level > b.level + 1e-10; });
}

// [SECTION] Window

ZeSampleHarmonicAnalyzerWindow::ZeSampleHarmonicAnalyzerWindow(ZeControl* window, ZeControl* owner)
    : ZeControl(ze::detail::DialogRootFor(owner ? owner : window), ZeString("SampleHarmonicAnalyzer"))
{
    ZeControl* ownerWindow = owner != nullptr && !owner->IsWindow() ? owner->window : nullptr;
    if (window)
        module = window->module;
    controlType = 2;
    InitializeAsWindow(ownerWindow, ZeString("Analyse harmonics from a sample"));
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());

    auto* load = new ZeButton(this, ZeString("File"), ZeContentPtr(ZeString("Load file"), 0));
    load->SetHelp(ZeString("<name>Load file</name> button lets you select a sample file to analyse."));
    load->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLoadFile(); });
    (new ZeSideLayout(this, 2))->AddControl(load);

    new ZeLayoutGrid(this, 6);
    // The knobs work directly on the fields of settings, so Analyse finds their values there
    // without copying. Thresholds below -80 dB let in partials that lie under the range the graph
    // shows.
    auto* threshold = new ZeValueBindingDouble(ZeValueRef<double>(&settings.threshold), -120, 0, -80);
    threshold->SetFormat(ZeString("{+0.2} dB"));
    ZeKnob* knobs[3] = {
        ZeControlBuilder::AddKnobToGrid(this, ZeContentPtr(ZeString("Threshold"), 0), ZeString("Threshold"), threshold,
                                        true),
        ZeControlBuilder::AddKnobToGrid(this, ZeContentPtr(ZeString("FFT size"), 0), ZeString("FFTSize"),
                                        new ZeValueBinding_PowerOfTwo(ZeValueRef<int32_t>(&settings.fftOrder), 8, 14),
                                        true),
        ZeControlBuilder::AddKnobToGrid(this, ZeContentPtr(ZeString("Iterations"), 0), ZeString("Iterations"),
                                        new ZeValueBindingInt(ZeValueRef<int32_t>(&settings.iterations), 1, 32), true),
    };
    knobs[0]->SetHelp(ZeString("<name>Threshold</name> defines the minimal level for partials to be used. Since most "
                               "signals contain extreme amount of very low level partials, it is quite essential to "
                               "use this to limit the the number of frequencies and represent only the relevant "
                               "frequencies."));
    knobs[1]->SetHelp(ZeString("<name>FFT size</name> controls the FFT block size used for the partial detection. "
                               "Higher value provides higher accuracy but can also lead to more smearing if the sound "
                               "is evolving in time."));
    knobs[2]->SetHelp(ZeString("<name>Iterations</name> controls the number of successive FFT blocks to be used for "
                               "averaging. Averaging is essential to remove temporary noisy partials, but can cause "
                               "problems when the sound is evolving in time."));
    // Each change runs the whole analysis again; before a sample is loaded Analyse returns at
    // once.
    for (ZeKnob* knob : knobs)
        knob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Analyse(); });

    auto* boxes = new ZeSideLayout(this, 2);
    ZeCheckBox* sortBox = MakeBox(
        this, "SortByFrequency", "Sort by frequency", &sortByFrequencyState,
        "<name>Sort by frequency</name> sorts the analyzed partials by frequencies instead of level. Since the number "
        "of frequencies to reproduce by the module is limited, this will lead to a slightly different set of partials "
        "in most cases.");
    ZeCheckBox* inharmonicBox = MakeBox(
        this, "ExpectInharmonic", "Expect inharmonic", &expectInharmonicState,
        "<name>Expect inharmonic</name> disables the default pitch detector used to determine the fundamental "
        "frequency from which the harmonics are constructed, and instead chooses a reasonable lowest partial. This is "
        "usable for inharmonic sounds such as bells, which don't have a solid fundamental and the results could be "
        "missing the fundamental altogether.");
    for (ZeCheckBox* box : {sortBox, inharmonicBox})
    {
        boxes->AddControl(box);
        box->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Analyse(); });
    }

    auto* line = new ZeLineLayout(this, 0);
    sampleEditor = new ZeGraphEditor(this, ZeString("Sample"));
    sampleEditor->SetCaption(ZeString("Sample"), 1);
    sampleEditor->minimalClientSize = ZeSize{250, 150};
    sampleEditor->SetHelp(ZeString(
        "<name>Sample graph</name> shows the analyzed sample and contains a position mark which shows the position in "
        "the sample which is analyzed and from which the harmonics are extracted. You can drag this vertical line to "
        "change this position."));
    percentAxis.AddPercentLines(0, 100, 20);
    // The editor gets the address of a member, as with the graphs and the other axes. The
    // destructor has to detach them.
    sampleEditor->firstAxis = &percentAxis;
    marker.name = ZeString("Start");
    // The marker shares the position field with Analyse, so a dragged marker needs no copying
    // before the handler runs.
    marker.value = &position;
    waveform.buffer = &sample;
    sampleEditor->AddGraph(&marker, true);
    sampleEditor->AddGraph(&waveform, false);
    marker.ChangedEvent.AddHandler(this, [this](ZeValueGraph*&) { Analyse(); });

    spectrumEditor = new ZeGraphEditor(this, ZeString("Spectrum"));
    spectrumEditor->SetCaption(ZeString("Spectrum"), 1);
    spectrumEditor->minimalClientSize = ZeSize{250, 150};
    spectrumEditor->SetHelp(
        ZeString("<name>Spectrum graph</name> displays the partials (frequencies) detected at current position."));
    frequencyAxis = ZeGraphAxis::ZeGraphAxis_Frequency(static_cast<int32_t>(kLowHz), static_cast<int32_t>(kHighHz));
    levelAxis.Build(-80, 0, 10, ZeString("dB"));
    spectrumEditor->xAxis = frequencyAxis.get();
    spectrumEditor->firstAxis = &levelAxis;
    // The graph's values are logarithms; the formatter turns them back into hertz for display.
    spectrumEditor->SetXValueFormatter(&FormatFrequencyAxis);
    spectrumEditor->SetYValueFormatter(&FormatDecibels);
    // The graph keeps pointing at this vector. Analyse swaps the contents, so the address stays
    // valid.
    partialsGraph.partials = &partials;
    spectrumEditor->AddGraph(&partialsGraph, true);
    line->AddControl(sampleEditor);
    line->AddControl(spectrumEditor);
    // Sets the editors' visibility for the initial state, in which they stay hidden as long as
    // there is no sample.
    UpdateGraphs();
}

// Members are destroyed before the ZeControl base. The editors are detached first, so that they
// are not left with pointers to graphs and axes that no longer exist.
ZeSampleHarmonicAnalyzerWindow::~ZeSampleHarmonicAnalyzerWindow()
{
    for (ZeGraphEditor* e : {sampleEditor, spectrumEditor})
    {
        e->RemoveAllGraphs(true, false);
        e->xAxis = nullptr;
        e->firstAxis = nullptr;
    }
}

void ZeSampleHarmonicAnalyzerWindow::Analyse()
{
    // Without a sample the previous partials and fundamental stay, and no event is sent.
    if (sample.GetChannelCount() < 1 || sample.GetLength() < 1)
        return;
    // The check boxes write bytes and the analysis reads bools, so they are brought up to date
    // before each run.
    settings.sortByFrequency = sortByFrequencyState != 0;
    settings.expectInharmonic = expectInharmonicState != 0;
    std::vector<ZePartial> result;
    // Starts from the current value because AnalysePartials may leave it untouched. The partials
    // go into a local list first, so the list shown is replaced in one step.
    double f = fundamental;
    AnalysePartials(sample, position, settings, f, result);
    fundamental = f;
    partials.swap(result);
    Invalidate();
    // Sent after both the fundamental and the partials are in place, so a handler sees results
    // that belong together.
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
}

void ZeSampleHarmonicAnalyzerWindow::OnLoadFile()
{
    // The old sample goes before the question, also when it is cancelled.
    sample.Clear();
    // If no file is loaded, Analyse is skipped and the partials of the last analysis remain.
    if (ze::detail::LoadAnalysedSample(this, sample, ZeString("Analyse harmonics from a sample"),
                                       ZeString("AudioFileAnalysis"), fileName))
        Analyse();
    // Runs in either case, because the sample cleared above must also hide the editors after a
    // cancelled selection.
    UpdateGraphs();
}

void ZeSampleHarmonicAnalyzerWindow::UpdateGraphs()
{
    // The same condition as in Analyse, so the editors are visible just when there is something to
    // analyse.
    const bool shown = sample.GetChannelCount() > 0 && sample.GetLength() > 0;
    sampleEditor->SetVisible(shown);
    spectrumEditor->SetVisible(shown);
    if (shown)
        sampleEditor->Invalidate();
    // Showing or hiding the editors changes the room the window needs, so this comes after
    // SetVisible.
    ComputeMinimalSize();
    Invalidate();
}
