// The level kinds of the plug-in meters: their block measurements, ballistics, readings and settings.
#include "plugin/editors/meters/ZeLevelMeterSources.h"

#include "core/text/ZeString.h"
#include "core/text/format/ZeValueText.h"
#include "dsp/dynamics/ZeScratchBlock.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <cmath>

namespace
{
// The largest absolute value of a block (a NaN is passed over).
float PeakOf(const float* x, int32_t n) noexcept
{
    // Gives a magnitude, so callers may square it or compare it with other peaks without regard to
    // sign.
    return maxAbsFloat(x, n);
}
} // namespace

// [SECTION] peak and true peak ----------------------------------------------------------------------

ZePeakMeterSource::ZePeakMeterSource()
{
    m_channelRecords = true;
    // The constructor sets the kind's fixed properties; whatever depends on the sample rate waits
    // for PrepareKind.
    fixedRange = 80.0;
}

void ZePeakMeterSource::PrepareKind()
{
    decay.Prepare(0.02, sampleRate);
}

void ZePeakMeterSource::Process(const float* const* data, int32_t count, int32_t n) noexcept
{
    // Both hold times are renewed at each block, before SetLevel uses them, so a changed
    // samplesPerPixel takes effect at once. A value of 100 holds for 400 samples.
    own.holdLength = 4 * samplesPerPixel;
    decay.holdLimit = own.holdLength;
    double level = 0.0;
    for (int32_t c = 0; c < n; ++c)
    {
        const double x = MeasureBlock(c, data ? data[c] : nullptr, count);
        UpdateChannel(c, x, count);
        level = std::max(level, x);
    }
    // The loudest channel becomes the overall level. With no channels this passes 0, so the decay
    // still advances by the length of the block.
    SetLevel(level, count);
}

// The decay works on squares: a level of 0.5 enters as 0.25, and GetLevel takes the root again.
// The maximum only rises here.
void ZePeakMeterSource::SetLevel(double level, int32_t n) noexcept
{
    decay.Update(level * level, n);
    own.meanSquare = decay.heldSquare;
    own.peak = level;
    maximum = std::max(maximum, level);
    own.Hold(level, n);
}

double ZePeakMeterSource::GetLevel() const noexcept
{
    return std::sqrt(std::max(0.0, decay.heldSquare));
}

// Takes the largest channel peak, and falls back to the overall record when there are no channel
// records.
double ZePeakMeterSource::GetPeakLevel() const noexcept
{
    double peak = 0.0;
    for (const ZeMeterValueBuffer& r : channels)
        peak = std::max(peak, r.peak);
    return channels.empty() ? own.peak : peak;
}

void ZeTruePeakMeterSource::PrepareKind()
{
    // The base step sets up the decay that the inherited SetLevel uses; the detector is then sized
    // for the current channels.
    ZePeakMeterSource::PrepareKind();
    m_detector.Prepare(channelCount, sampleRate);
}

void ZeTruePeakMeterSource::ResetKind() noexcept
{
    ZePeakMeterSource::ResetKind();
    m_detector.Reset();
}

float ZeTruePeakMeterSource::MeasureBlock(int32_t channel, const float* samples, int32_t count) noexcept
{
    // A missing channel yields the fill value and leaves the detector untouched.
    if (!samples)
        return fillValue;
    return m_detector.Process(channel, samples, count);
}

// [SECTION] waveform --------------------------------------------------------------------------------

void ZeWaveformMeterSource::Process(const float* const* data, int32_t count, int32_t n) noexcept
{
    float lo = 0.0f, hi = 0.0f;
    bool first = true;
    for (int32_t c = 0; c < n; ++c)
    {
        const float* x = data ? data[c] : nullptr;
        float a = 0.0f, b = 0.0f;
        if (x && count > 0)
            minMaxFloat(x, count, &a, &b);
        // The first channel seeds the range, so a signal wholly above zero is not stretched down
        // to 0: ranges 0.2 to 0.6 and 0.3 to 0.7 combine to 0.2 to 0.7. A null channel counts as 0
        // to 0.
        lo = first ? a : std::min(lo, a);
        hi = first ? b : std::max(hi, b);
        first = false;
    }
    SetLevelRange(lo, hi, count);
}

// Turns a signed range into its smallest and largest magnitude. A range of -0.5 to 0.3 crosses
// zero and gives 0 and 0.5; -0.8 to -0.2 gives 0.2 and 0.8; 0.2 to 0.6 stays as it is.
void ZeWaveformMeterSource::SetLevelRange(double minimumValue, double maximumValue, int32_t n) noexcept
{
    double first, secondLevel;
    if (maximumValue >= 0.0)
    {
        first = std::max(minimumValue, 0.0);
        secondLevel = std::max(-minimumValue, maximumValue);
    }
    else
    {
        first = -maximumValue;
        secondLevel = -minimumValue;
    }
    SetLevel(first, n);
    SetSecondLevel(secondLevel);
    maximum = std::max(maximum, secondLevel);
}

double ZeWaveformMeterSource::GetPeakLevel() const noexcept
{
    return std::sqrt(std::max(0.0, second.meanSquare));
}

// [SECTION] mid and side ----------------------------------------------------------------------------

void ZeMidSideMeterSource::PrepareKind()
{
    decay.Prepare(0.005, sampleRate);
    heldPeak.Prepare(0.02, sampleRate);
}

void ZeMidSideMeterSource::Process(const float* const* data, int32_t count, int32_t n) noexcept
{
    own.holdLength = 4 * samplesPerPixel;
    decay.holdLimit = heldPeak.holdLimit = own.holdLength;
    if (n < 2 || !data || !data[0] || !data[1])
    {
        // Without two usable channels a level of 0 is still sent, so the held values go on falling
        // instead of freezing.
        SetLevel(0.0, count);
        return;
    }
    const float* l = data[0];
    const float* r = data[1];
    float peak = 0.0f;
    for (int32_t done = 0; done < count;)
    {
        // Working in pieces of at most 256 samples keeps the buffers on the stack, whatever the
        // block length.
        alignas(32) float mid[256];
        alignas(32) float side[256];
        const int32_t k = std::min(256, count - done);
        sumDifferenceFloat(mid, side, l + done, r + done, k);
        peak = std::max(peak, PeakOf(m_side ? side : mid, k));
        done += k;
    }
    SetLevel(0.5 * peak, count);
}

void ZeMidSideMeterSource::SetLevel(double level, int32_t n) noexcept
{
    const double square = level * level;
    // The old square falls by the coefficient once per sample, done in one step with pow, so the
    // decay does not depend on how the audio is cut into blocks. If the factor comes to 0.5, a
    // held 0.64 becomes 0.32 and still wins over a new level of 0.5, whose square is 0.25.
    decay.heldSquare = std::max(square, std::pow(decay.coefficient, n) * decay.heldSquare);
    own.meanSquare = decay.heldSquare;
    own.peak = level;
    maximum = std::max(maximum, level);
    own.Hold(level, n);
    heldPeak.Update(square, n);
}

// [SECTION] width -----------------------------------------------------------------------------------

void ZeWidthMeterSource::PrepareKind()
{
    // The window covers 0.4 seconds, which is 19200 samples at 48000 Hz. The filter states are
    // cleared with it, one for mid and one for side.
    window.SetLengthAndClear(0.4 * sampleRate);
    m_filter.Setup(sampleRate);
    m_states[0] = m_states[1] = ZeKWeightingState{};
}

void ZeWidthMeterSource::ResetKind() noexcept
{
    window.Clear();
}

// Maps the balance of mid and side to 0..1, with both divided by the larger one. Side silent gives
// 0, m = 1 with s = 0.5 gives 0.375, equal peaks give 0.75, and mid silent gives 1. Below the
// threshold the result is 0, which also avoids dividing by zero.
double ZeWidthMeterSource::WidthOf(double m, double s) noexcept
{
    const double l = std::max(m, s);
    if (!(l > 9.999999747378752e-05))
        return 0.0;
    const double a = m / l;
    const double b = s / l;
    return a >= b ? 0.75 * b : 0.75 + 0.25 * (b - a);
}

void ZeWidthMeterSource::Process(const float* const* data, int32_t count, int32_t n) noexcept
{
    // Returning here pushes nothing into the window, so the previous reading stays.
    if (n < 2 || !data || !data[0] || !data[1])
        return;
    double m = 0.0, s = 0.0;
    for (int32_t done = 0; done < count;)
    {
        alignas(32) float mid[256];
        alignas(32) float side[256];
        const int32_t k = std::min(256, count - done);
        sumDifferenceFloat(mid, side, data[0] + done, data[1] + done, k);
        if (prefiltering)
        {
            // Each signal has its own filter state, carried from piece to piece and block to
            // block; sharing one would mix the histories of mid and side.
            m_filter.Process(m_states[0], mid, mid, k);
            m_filter.Process(m_states[1], side, side, k);
        }
        m = std::max(m, double(PeakOf(mid, k)));
        s = std::max(s, double(PeakOf(side, k)));
        done += k;
    }
    SetLevel(WidthOf(m, s), count);
}

void ZeWidthMeterSource::SetLevel(double level, int32_t n) noexcept
{
    window.PushSquaredConstant(static_cast<float>(level), n);
    // Multiplying the window's sum by its reciprocal gives the mean; the clamp keeps a slightly
    // negative running sum from reaching a square root.
    own.meanSquare = std::max(0.0, window.sum * window.reciprocal);
    own.peak = level;
    maximum = std::max(maximum, level);
    own.Hold(level, n);
}

ZeString ZeWidthMeterSource::GetValueText(double value, bool) const
{
    if (value < 0.001)
        return ZeString("mono");
    if (value > 0.75)
        return ZeString("inv");
    // The scale reaches 100% at 0.75, hence the factor of 4/3: 0.375 reads as 50%. Larger values
    // have already returned as inverted.
    return FormatRatioAsPercent(value * 1.3333333333333333);
}

bool ZeWidthMeterSource::HasSettings(const ZeStoreContext&) const
{
    return true;
}

void ZeWidthMeterSource::Store(ZeStoreContext& context)
{
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("Prefiltering"), prefiltering, true);
}

// [SECTION] reciprocal kinds ------------------------------------------------------------------------

ZeReciprocalMeterSource::ZeReciprocalMeterSource()
{
    m_channelRecords = true;
    fixedRange = 40.0;
    // A missing channel counts as a gain of 1, meaning no reduction; a fill of 0 would read as the
    // strongest reduction.
    fillValue = 1.0f;
    channelUpdate = ChannelUpdate::Reduction;
}

double ZeReciprocalMeterSource::MapToDisplay(double level) const noexcept
{
    // The reduction bars keep their own fixed scale whatever the panel's level range.
    return ClampToDisplay(MapFixed(level));
}

void ZeReciprocalMeterSource::Process(const float* const* data, int32_t count, int32_t n) noexcept
{
    // The lowest gain wins, so the search starts from a huge value. With no channels it starts at
    // 1, so SetLevel gets unity gain rather than 1e300.
    double level = n > 0 ? 1e300 : 1.0;
    for (int32_t c = 0; c < n; ++c)
    {
        const double x = MeasureBlock(c, data ? data[c] : nullptr, count);
        UpdateChannel(c, x, count);
        level = std::min(level, x);
    }
    SetLevel(level, count);
}

// Stores the converted reduction, not the gain, so that larger means more in the records and the
// maximum. The getters turn it back with Inverse.
void ZeReciprocalMeterSource::SetLevel(double level, int32_t n) noexcept
{
    const double x = Reduction(level);
    own.meanSquare = x * x;
    own.peak = x;
    maximum = std::max(maximum, x);
    if (m_hold)
        own.Hold(x, n);
    else
        own.heldValue = std::max(own.heldValue, x);
}

double ZeReciprocalMeterSource::GetLevel() const noexcept
{
    return Inverse(std::sqrt(std::max(0.0, own.meanSquare)));
}

double ZeReciprocalMeterSource::GetPeakLevel() const noexcept
{
    double peak = 0.0;
    for (const ZeMeterValueBuffer& r : channels)
        peak = std::max(peak, r.peak);
    return Inverse(channels.empty() ? own.peak : peak);
}

double ZeReciprocalMeterSource::GetHoldValue() const noexcept
{
    return Inverse(own.heldValue);
}

double ZeReciprocalMeterSource::GetChannelLevel(int32_t channel) const noexcept
{
    const double v = ZePluginMeterSource::GetChannelLevel(channel);
    // A negative result from the base class is passed on as it is, since it is not a reduction
    // that could be inverted.
    return v < 0.0 ? v : Inverse(v);
}

float ZeGainReductionMeterSource::MeasureBlock(int32_t, const float* samples, int32_t count) noexcept
{
    if (!samples)
        return fillValue;
    if (count <= 0)
        return 1.0f;
    float lowest = 0.0f, highest = 0.0f;
    minMaxFloat(samples, count, &lowest, &highest);
    // The smallest gain in the block is its deepest reduction: gains between 0.4 and 0.9 report
    // 0.4.
    return lowest;
}

float ZeSaturationMeterSource::MeasureBlock(int32_t, const float* samples, int32_t count) noexcept
{
    if (!samples)
        return fillValue;
    // Peaks up to 1 give 1, and higher ones give the gain that would bring them back to 1: a peak
    // of 2 reports 0.5.
    return 1.0f / std::max(1.0f, PeakOf(samples, count));
}

// [SECTION] crest -----------------------------------------------------------------------------------

ZeCrestMeterSource::ZeCrestMeterSource()
{
    m_hold = true;
}

void ZeCrestMeterSource::PrepareKind()
{
    m_filter.Setup(sampleRate);
    const auto n = static_cast<size_t>(channelCount);
    m_windows.resize(n);
    m_decays.resize(n);
    m_states.assign(n, ZeKWeightingState{});
    for (size_t c = 0; c < n; ++c)
    {
        // The length is a whole number of samples and at least 1: 0.1 seconds at 48000 Hz gives
        // 4800. This is where rmsLength reaches the windows, so a new value needs another
        // PrepareKind.
        m_windows[c].SetLengthAndClear(std::max(1.0, std::trunc(sampleRate * rmsLength)));
        m_decays[c] = ZeMeterDecay{};
        m_decays[c].Prepare(0.1, sampleRate);
        m_decays[c].holdLimit = own.holdLength;
    }
}

void ZeCrestMeterSource::ResetKind() noexcept
{
    for (ZeDelayLine& w : m_windows)
        w.Clear();
    for (ZeMeterDecay& d : m_decays)
        d.heldSquare = 0.0, d.holdCounter = 0;
}

// Returns RMS divided by held peak, so lower values mean a higher crest. A steady sine gives about
// 0.707, or just under 1 with plus3dB. Silence, or an RMS not below the peak, gives 1.
float ZeCrestMeterSource::MeasureBlock(int32_t channel, const float* samples, int32_t count) noexcept
{
    if (!samples)
        return fillValue;
    if (channel < 0 || static_cast<size_t>(channel) >= m_windows.size() || count <= 0)
        return 1.0f;
    const auto at = static_cast<size_t>(channel);
    ZeDelayLine& w = m_windows[at];
    float q = 0.0f;
    for (int32_t done = 0; done < count;)
    {
        alignas(32) float filtered[256];
        const int32_t k = std::min(256, count - done);
        const float* x = samples + done;
        if (prefiltering)
        {
            m_filter.Process(m_states[at], x, filtered, k);
            x = filtered;
        }
        // The window and the peak must read the same signal, filtered or not, or their ratio would
        // compare different things.
        w.PushSquares(x, k);
        q = std::max(q, PeakOf(x, k));
        done += k;
    }
    const double r = std::sqrt(std::max(0.0, w.sum * w.reciprocal));
    ZeMeterDecay& decayRecord = m_decays[at];
    // The decay is updated before the comparison, so it also advances in blocks that end up
    // returning 1.
    decayRecord.Update(double(q) * q, count);
    const double d = std::sqrt(decayRecord.heldSquare);
    if (r < d && d > 1e-5)
        return static_cast<float>(plus3dB ? r / d * 1.4125375446227544 : r / d);
    return 1.0f;
}

bool ZeCrestMeterSource::HasSettings(const ZeStoreContext&) const
{
    return true;
}

void ZeCrestMeterSource::Store(ZeStoreContext& context)
{
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("Prefiltering"), prefiltering, true);
    ZeValueParameter::StoreAttribute_Double(context, ZeString("RMSLength"), rmsLength, 0.1, 0.001, 10.0);
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("Plus3dB"), plus3dB, false);
}

// [SECTION] gain and level detector -----------------------------------------------------------------

ZeGainMeterSource::ZeGainMeterSource()
{
    m_channelRecords = true;
    fillValue = 1.0f;
}

void ZeGainMeterSource::Process(const float* const* data, int32_t count, int32_t n) noexcept
{
    double level = 0.0;
    for (int32_t c = 0; c < n; ++c)
    {
        const double x = MeasureBlock(c, data ? data[c] : nullptr, count);
        // The records are indexed without a check, so n must not exceed the number of channel
        // records.
        ZeMeterValueBuffer& r = channels[static_cast<size_t>(c)];
        r.meanSquare = x * x;
        r.peak = x;
        r.Hold(x, count);
        level = std::max(level, x);
    }
    SetLevel(level, count);
}

void ZeGainMeterSource::SetLevel(double level, int32_t n) noexcept
{
    own.meanSquare = level * level;
    own.peak = level;
    // This kind's maximum follows the latest level instead of keeping the highest one.
    maximum = level;
    own.Hold(level, n);
}

double ZeGainMeterSource::GetPeakLevel() const noexcept
{
    double peak = 0.0;
    for (const ZeMeterValueBuffer& r : channels)
        peak = std::max(peak, r.peak);
    return channels.empty() ? own.peak : peak;
}

double ZeGainMeterSource::MapToDisplay(double level) const noexcept
{
    return ClampToDisplay(MapToRange(level));
}

double ZeGainMeterSource::MapToRange(double level) const noexcept
{
    const double span = maximumDecibels - minimumDecibels;
    // Written as a negated comparison so that a NaN span is caught along with zero and negative
    // ones.
    if (!(span > 0.0))
        return 0.0;
    // Gives the linear position in the decibel range: with limits of -36 and 18, a level of 0 dB
    // lands at 36 / 54, about 0.67. Clamping is left to MapToDisplay.
    return (ToDecibels(level) - minimumDecibels) / span;
}

void ZeLevelDetectorMeterSource::Process(const float* const* data, int32_t count, int32_t n) noexcept
{
    double level = 0.0;
    for (int32_t c = 0; c < n; ++c)
        level = std::max(level, double(MeasureBlock(c, data ? data[c] : nullptr, count)));
    SetLevel(level, count);
}

float ZeLevelDetectorMeterSource::MeasureBlock(int32_t, const float* samples, int32_t count) noexcept
{
    if (!samples)
        return fillValue;
    float lowest = 0.0f, highest = 0.0f;
    minMaxFloat(samples, count, &lowest, &highest);
    // Uses the highest signed sample, not the magnitude: a block from -0.9 to 0.3 reads 0.3, and a
    // wholly negative one reads 0.
    return std::max(0.0f, highest);
}

double ZeModulatorValueMeterSource::MapToDisplay(double level) const noexcept
{
    // The value is taken as a display position already, so it is clamped without any decibel
    // mapping.
    return ClampToDisplay(level);
}
