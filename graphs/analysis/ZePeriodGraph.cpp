// ZePeriodGraph, ZeStereoAngleHistogram and ZeRegionGraph.
#include "graphs/analysis/ZePeriodGraph.h"

#include "core/numeric/ZeNumericHelpers.h"
#include "core/text/format/ZeValueText.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>

namespace
{
// Holds the working parts of three graphs: capture of single signal periods, a histogram of stereo
// directions, and regions with draggable boundaries. The first two share a pattern: a feed call
// tries the lock and writes live data through its Locked twin, while PrepareDisplay holds the lock
// just long enough to copy that data, then measures or normalises the copy with the lock released.
// Setup or SetTimes has to run before the feed gives useful results. The region graph takes no
// lock and edits the owner's positions in place; its hit test, painting and dragging go through
// `mapping`, which UpdateTransform refreshes.
int32_t Round(double v) noexcept
{
    return static_cast<int32_t>(std::lround(v));
}

// The smallest power of two above 2 that holds count.
size_t PowerOfTwoAbove2(int64_t count) noexcept
{
    // Doubling starts at 4, so a zero or negative count still yields 4; 48 kHz asks for 4800
    // samples and gets 8192.
    size_t n = 4;
    while (static_cast<int64_t>(n) < count)
        n *= 2;
    return n;
}
} // namespace

ZePeriodGraph::ZePeriodGraph()
{
    detector.m_overlap.m_overlapRatio = 0.8;
    detector.m_detector.m_overlap = 0.8;
    detector.m_detector.m_stabilisationTime = 0.001;
    detector.m_detector.UpdateStabilisation();
    detector.m_detector.m_minimumLevel = 0.001;
    detector.m_detector.m_smoothing = 0.75;
    detector.m_detector.UpdateSmoothing();
}

void ZePeriodGraph::Setup(double rate)
{
    // Waits for the lock, unlike Push: clearing and reserving would otherwise pull the buffers
    // from under a running Push.
    ZeLockGuard guard(m_lock, true, 1);
    sampleRate = rate;
    if (rate >= 1.0)
        detector.SetSampleRate(rate, 4096);
    // An upward crossing needs a negative predecessor, so a positive value keeps the first sample
    // of the new stream from counting as one.
    lastSample = 1.0f;
    const size_t capacity = PowerOfTwoAbove2(static_cast<int64_t>(rate * 0.1));
    m_captureA.clear();
    m_captureB.clear();
    // Both buffers get the same capacity because PushLocked checks that of m_captureA even while
    // m_current points to the other.
    m_captureA.reserve(capacity);
    m_captureB.reserve(capacity);
    display.assign(2, 0.0f);
}

int32_t ZePeriodGraph::GetCapacity() const noexcept
{
    return static_cast<int32_t>(m_captureA.capacity());
}

void ZePeriodGraph::Push(const float* samples, int32_t count) noexcept
{
    // The feed may come from the audio thread: it only tries the lock, and while the painting side
    // holds it the block is passed over (the display keeps the period it has).
    if (!m_lock.TryLockInline())
        return;
    PushLocked(samples, count);
    m_lock.UnlockInline();
}

void ZePeriodGraph::PushLocked(const float* samples, int32_t count) noexcept
{
    detector.Process(samples, count);
    const double f = detector.m_detector.GetDetectedFrequency();
    // The shortest capture that a crossing may end, so that extra crossings within a period don't
    // cut it. 440 Hz at 48 kHz with one period gives 109 - 4 = 105; the slack of 4 admits a
    // crossing that comes slightly early. At 10 Hz or below, 0 lets any upward crossing end the
    // capture.
    const int32_t minimum = f > 10.0 ? static_cast<int32_t>(sampleRate / f) * periods - 4 : 0;
    const size_t capacity = std::max<size_t>(m_captureA.capacity(), 4);
    float previous = lastSample;
    for (int32_t i = 0; i < count; ++i)
    {
        const float s = samples[i];
        if (previous < 0.0f && s >= 0.0f && static_cast<int32_t>(m_current->size()) >= minimum)
        {
            // The closing sample goes in before the swap, so that, unless the buffer was full, its
            // last two values lie on either side of zero and PrepareDisplay can place the end
            // between them.
            if (m_current->size() < capacity)
                m_current->push_back(s);
            // Only pointers change places: the period is handed over without a copy, and clear
            // keeps the capacity of the reused buffer.
            std::swap(m_current, m_finished);
            m_current->clear();
            m_current->push_back(previous);
        }
        else if (m_current->size() < capacity)
            m_current->push_back(s);
        previous = s;
    }
    // Carried into the next call so that a crossing between two blocks is found; an empty block
    // leaves it as it was.
    if (count > 0)
        lastSample = samples[count - 1];
}

void ZePeriodGraph::PrepareDisplay()
{
    {
        ZeLockGuard guard(m_lock, true, 1);
        display = *m_finished;
    }
    const size_t n = display.size();
    if (n < 2)
    {
        // Before the first complete period the finished buffer is empty; two zeros give ValueAt a
        // segment to read, a flat line.
        display.assign(2, 0.0f);
        startFraction = 0.0f;
        periodLength = 0.0f;
        return;
    }
    float peak = 0.0f;
    for (float v : display)
        peak = std::max(peak, std::fabs(v));
    // A peak of 4 is scaled to 1 under either flag, a peak of 0.5 only with normalizeAny; the tiny
    // limit keeps silence from being divided by zero.
    if ((normalizeAbove1 && peak > 1.0f) || (normalizeAny && peak > 0.00000001f))
        for (float& v : display)
            v /= peak;
    // Gain follows normalisation, so a gain of 2 takes a normalised peak to 2.
    if (std::fabs(gain - 1.0) >= 1e-10)
        for (float& v : display)
            v = static_cast<float>(v * gain);
    const float d0 = display[0], d1 = display[1];
    const float e0 = display[n - 2], e1 = display[n - 1];
    startFraction = std::clamp(-d0 / std::max(d1 - d0, 1e-10f), 0.0f, 1.0f);
    // Linear interpolation of the zero between two samples: -0.2 and 0.6 cross at 0.2 / 0.8 =
    // 0.25. The lower bound on the difference avoids a division by zero for equal samples.
    const float endFraction = std::clamp(-e0 / std::max(e1 - e0, 1e-10f), 0.0f, 1.0f);
    // Measured in sample steps: 101 samples with fractions 0.5 at the start and 0.25 at the end
    // give 99 + 0.25 - 0.5 = 98.75, so x = 1 in ValueAt lands on 99.25, inside the last segment.
    periodLength = static_cast<float>(n - 2) + endFraction - startFraction;
}

float ZePeriodGraph::ValueAt(double x) const noexcept
{
    const int32_t n = static_cast<int32_t>(display.size());
    const float t = static_cast<float>(x * periodLength + startFraction);
    // Held to the last segment so that k + 1 stays a valid index; with fewer than two samples k
    // turns negative and the result is 0.
    const int32_t k = std::min(static_cast<int32_t>(std::floor(t)), n - 2);
    if (k < 0)
        return 0.0f;
    return display[k] + (t - k) * (display[k + 1] - display[k]);
}

ZeString ZePeriodGraph::GetLabel() const
{
    const double f = GetDetectedFrequency();
    // The negated comparison also turns away a NaN.
    if (!(f > 0))
        return ZeString();
    ZeString text = FormatFrequency(f);
    text.AppendChar(u'\n');
    text.Append(FormatFrequencyAsNote(f));
    return text;
}

void ZePeriodGraph::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    const ZeString text = GetLabel();
    if (!text.IsEmpty())
        if (ZeFont* font = drawer.GetStyleFont(0))
            drawer.AlignedTextOut(*font, editor.plotRect, text, 1, GetColor(&editor, drawer), BlendMode::AlphaBlend);
    PrepareDisplay();
}

ZeStereoAngleHistogram::ZeStereoAngleHistogram()
    : m_values(2 * kBins, 0.0f)
{
}

void ZeStereoAngleHistogram::SetTimes(double rate, double weightTime, double decayTime)
{
    sampleRate = rate;
    // Per-sample factor that falls to 1/e after `time` seconds; a product near zero gives 0
    // instead of a division by zero.
    const auto coefficient = [rate](double time)
    { return std::fabs(rate * time) < 1e-10 ? 0.0f : static_cast<float>(std::exp(-1.0 / (rate * time))); };
    weight = coefficient(weightTime);
    decay = coefficient(decayTime);
}

void ZeStereoAngleHistogram::Accumulate(const float* left, const float* right, int32_t count) noexcept
{
    // As the period graph's feed: only tried, and a block is passed over while the lock is held.
    if (!m_lock.TryLockInline())
        return;
    AccumulateLocked(left, right, count);
    m_lock.UnlockInline();
}

void ZeStereoAngleHistogram::AccumulateLocked(const float* left, const float* right, int32_t count) noexcept
{
    // Fades the bins once for the whole block: a 0.01 s decay at 48 kHz over 480 samples leaves
    // about 0.37 of the old content.
    const float fade = std::pow(decay, static_cast<float>(count));
    for (int32_t b = 0; b < kBins; ++b)
        m_values[static_cast<size_t>(b)] *= fade;
    for (int32_t i = 0; i < count; ++i)
    {
        const float l = left[i], r = right[i];
        const float e = l * l + r * r;
        // A pair that is no number or infinite would poison every later display: it is left out.
        if (!(e >= threshold) || !std::isfinite(e))
            continue;
        const float mid = l + r;
        const float side = l - r;
        // Flipping the side with a negative mid makes a pair and its polarity-inverted twin fall
        // into the same bin.
        const float s = mid < 0 ? -side : side;
        const double angle = std::atan2(std::fabs(static_cast<double>(mid)), static_cast<double>(s));
        // The factor is 513 / pi. Left only gives pi / 4, thus 128.25 and bin 128; an angle of pi
        // would give 513, which the clamp brings back to 512.
        const int32_t bin = std::clamp(static_cast<int32_t>(std::nearbyint(angle * 163.29297161228462)), 0, kBins - 1);
        m_values[static_cast<size_t>(bin)] += e * weight;
    }
}

void ZeStereoAngleHistogram::PrepareDisplay()
{
    {
        ZeLockGuard guard(m_lock, true, 1);
        std::copy(m_values.begin(), m_values.begin() + kBins, m_values.begin() + kBins);
    }
    float largest = 0.0f;
    for (int32_t b = kBins; b < 2 * kBins; ++b)
        largest = std::max(largest, m_values[static_cast<size_t>(b)]);
    // The floor lets a fading signal sink in the display instead of being blown up to full height:
    // a largest bin of 0.000001 shows as 0.1.
    const float divisor = std::max(largest, 0.00001f);
    for (int32_t b = kBins; b < 2 * kBins; ++b)
        m_values[static_cast<size_t>(b)] /= divisor;
}

void ZeRegionGraph::UpdateTransform(ZeGraphEditor& editor)
{
    mapping.Update(editor, flags);
}

int32_t ZeRegionGraph::MarkerAt(ZeGraphEditor& editor, int32_t x)
{
    const int32_t tolerance = editor.ScaleWidth(5);
    // Where boundaries lie within reach of each other, the lower index wins.
    for (int32_t i = 0; i < count; ++i)
        if (std::abs(Round(mapping.PixelX(regions[i])) - x) <= tolerance)
            return i;
    return -1;
}

void ZeRegionGraph::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    ZeDrawerStateGuard guard(drawer, editor.plotRect);
    if (guard.IsEmpty())
        return;
    const ZeRect plot = editor.plotRect;
    const ZeColor color = GetColor(&editor, drawer);
    ZeString countText = ZeString::FromInteger(count / 2);
    countText.Append(ZeString(" samples"));
    // The count is written in the editor's own font (index -1), the numbers in numberFont.
    if (ZeFont* font = drawer.GetStyleFont(-1))
        drawer.AlignedTextOut(*font, plot, countText, 0, color, BlendMode::AlphaBlend);
    for (int32_t i = 0; i + 1 < count; i += 2)
    {
        int32_t a = Round(mapping.PixelX(regions[i]));
        int32_t b = Round(mapping.PixelX(regions[i + 1]));
        // A start dragged past its end still paints as a region; only the pixels are exchanged,
        // not the stored positions.
        if (a > b)
            std::swap(a, b);
        ZeColor fill;
        // The hue steps by 47 modulo 256, giving 255, 208, 161 for the first regions; as 47 is
        // odd, no hue repeats within 256 regions.
        fill.SetHSV(static_cast<uint8_t>(((i / 2) * 47) ^ 255), 128, 128);
        fill.a = color.a;
        drawer.FillRectangle(ZeRect{a, plot.y1, b, plot.y2}, fill, BlendMode::AlphaBlend);
        drawer.FillRectangle(ZeRect{a, plot.y1, a, plot.y2}, color, BlendMode::AlphaBlend);
        drawer.FillRectangle(ZeRect{b, plot.y1, b, plot.y2}, color, BlendMode::AlphaBlend);
        if (regionFlags & 1)
            if (ZeFont* font = drawer.GetStyleFont(numberFont))
                drawer.AlignedTextOut(*font, ZeRect{a + 8, plot.y1 + 8, b - 8, plot.y2 - 8},
                                      ZeString::FromInteger(i / 2 + 1), 4, color, BlendMode::AlphaBlend);
    }
}

int32_t ZeRegionGraph::OnMessage(ZeGraphEditor& editor, ZeControlMessage& message)
{
    if (!regions || count < 2)
        return 0;
    switch (message.code)
    {
    case ZeControlMessage::LeftDown: dragMarker = MarkerAt(editor, message.x); return dragMarker >= 0 ? 1 : 0;
    case ZeControlMessage::MouseMove:
        if (dragMarker < 0)
            return 0;
        // Stored before the event runs, so that a handler reads the new position.
        regions[dragMarker] = mapping.DataX(message.x);
        OnMarkerMove.ExecuteImmediately(dragMarker);
        editor.Invalidate();
        return 1;
    case ZeControlMessage::LeftUp:
    case ZeControlMessage::FocusLost: dragMarker = -1; return 0;
    case ZeControlMessage::KeyDown:
    {
        if (message.key != VK_LEFT && message.key != VK_RIGHT)
            return 0;
        const int32_t last = count / 2 - 1;
        // Stepping past either end stays on the end region; count is at least 2 here, so `last` is
        // never negative.
        currentRegion = std::clamp(currentRegion + (message.key == VK_LEFT ? -1 : 1), 0, last);
        // The view reaches from the previous region's end to the next one's start, showing the
        // gaps around the region: region 1 of 3 spans regions[1] to regions[4]. The outer regions
        // use 0 and 1 instead.
        const double start = currentRegion > 0 ? regions[2 * currentRegion - 1] : 0.0;
        const double end = currentRegion < last ? regions[2 * currentRegion + 2] : 1.0;
        const double viewStart = (ValueToView(start) - viewOffset) * viewScale;
        const double viewEnd = (ValueToView(end) - viewOffset) * viewScale;
        editor.SetViewX(viewStart, viewEnd);
        editor.OnViewChanged();
        return 1;
    }
    case ZeControlMessage::KeyUp: return message.key == VK_LEFT || message.key == VK_RIGHT ? 1 : 0;
    default: return 0;
    }
}

int32_t ZeRegionGraph::GetCursor(ZeGraphEditor& editor, ZePoint point)
{
    if (!regions || count < 2)
        return -1;
    if (dragMarker > 0)
        return (editor.GetModifierKeys() & kModifierControl) ? 13 : 12;
    // The same test as for a press, so this cursor appears where a press would start a drag.
    return MarkerAt(editor, point.x) >= 0 ? 12 : -1;
}
