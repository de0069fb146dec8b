// The loudness kinds of the plug-in meters: windows and integrators, display mapping, texts and settings.
#include "plugin/editors/meters/ZeLoudnessMeterSources.h"

#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "graphs/meters/ZeMeters.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <cmath>

namespace
{
// Process works in pieces of this size so that the filter's output fits a stack buffer: 600
// samples are taken as 256, 256 and 88.
constexpr int32_t kChunk = 256;

ZeString LUText(double lu, bool withUnit)
{
    ZeString text = ZeString::FromDouble(lu, 1);
    if (withUnit)
        text.Append(ZeString(" LU"));
    return text;
}
} // namespace

// The position in this table is the mode number, and Store writes the names into settings.
// Reordering or renaming entries changes what stored settings mean.
const char* const ZeLoudnessMeterSource::kModeNames[kModeCount] = {"Momentary", "ShortTerm", "ShortTerm max",
                                                                   "Integrated"};

// [SECTION] loudness --------------------------------------------------------------------------------

ZeLoudnessMeterSource::ZeLoudnessMeterSource() = default;

// Sizes the per-channel state that Process relies on: Process limits its channel count to
// m_states.size(), so the three vectors must stay equally long.
void ZeLoudnessMeterSource::PrepareKind()
{
    const auto n = static_cast<size_t>(channelCount);
    m_momentary.resize(n);
    m_shortTerm.resize(n);
    m_states.assign(n, ZeKWeightingState{});
    // Only the window of the mode in use is given its length; the others stay one sample long.
    for (size_t c = 0; c < n; ++c)
    {
        // At 48 kHz the momentary window is 19200 samples. Modes 1 and 2 share the 3 s window,
        // 144000 samples, and differ only in what SetLevel shows.
        m_momentary[c].SetLengthAndClear(mode == 0 ? 0.4 * sampleRate : 1.0);
        m_shortTerm[c].SetLengthAndClear(mode == 1 || mode == 2 ? 3.0 * sampleRate : 1.0);
    }
    if (mode == 3)
    {
        integrated.SetChannelCount(channelCount);
        integrated.SetSampleRate(sampleRate);
        integrated.Prepare();
    }
    m_filter.Setup(sampleRate);
}

void ZeLoudnessMeterSource::ResetKind() noexcept
{
    for (ZeDelayLine& w : m_momentary)
        w.Clear();
    for (ZeDelayLine& w : m_shortTerm)
        w.Clear();
    // The filter memories are cleared together with the windows, otherwise the tail of the old
    // signal would leak into the new measurement.
    for (ZeKWeightingState& s : m_states)
        s = ZeKWeightingState{};
    integrated.Reset();
}

void ZeLoudnessMeterSource::SetMode(int32_t newMode)
{
    // Mode and windows have to change as one step: Process picks its windows by mode, and the
    // windows of a mode that was not in use are one sample long.
    ZeLockGuard guard(owner ? owner->lock : nullptr, true, 1);
    mode = newMode;
    Prepare(channelCount, sampleRate);
    Reset();
}

void ZeLoudnessMeterSource::Process(const float* const* data, int32_t count, int32_t n) noexcept
{
    double power = 0.0;
    n = std::min(n, static_cast<int32_t>(m_states.size()));
    if (mode >= 0 && mode <= 2)
    {
        std::vector<ZeDelayLine>& windows = mode == 0 ? m_momentary : m_shortTerm;
        for (int32_t c = 0; c < n; ++c)
        {
            const auto at = static_cast<size_t>(c);
            // A missing channel is pushed as zeros, so its window still moves on and old signal
            // runs out of it.
            const float* x = data ? data[c] : nullptr;
            alignas(32) float block[kChunk];
            for (int32_t done = 0; done < count;)
            {
                const int32_t k = std::min(kChunk, count - done);
                if (!x)
                    std::fill(block, block + k, 0.0f);
                else if (prefiltering)
                    m_filter.Process(m_states[at], x + done, block, k);
                else
                    std::copy(x + done, x + done + k, block);
                windows[at].PushSquares(block, k);
                done += k;
            }
            // A negative product is raised to zero so that it cannot take power away from the
            // other channels.
            const double p = std::max(0.0, windows[at].sum * windows[at].reciprocal);
            // The first three channels count with weight 1 and later ones with 1.41, the surround
            // weight of ITU-R BS.1770.
            power += c < 3 ? p : 1.41 * p;
        }
    }
    else if (mode == 3)
    {
        // The flag is handed over on every block, so a toggle from the menu takes effect with the
        // next one. The measurement takes the channel count before the sample count, the reverse
        // of this method.
        integrated.prefiltering = prefiltering;
        integrated.Process(data, n, count);
        power = integrated.GetIntegratedPower();
    }
    // Loudness is 10 log10(power) - 0.691, and the target is subtracted from it. With power 0.01
    // and target -23 this gives -20 + 22.309 = 2.309 LU. The 1e-20 floor keeps silence finite.
    m_relative = 10.0 * std::log10(std::max(1e-20, power)) - (target + 0.691);
    // The level is a linear position on the display, not an amplitude: 0 LU becomes 36 / 54 =
    // 0.667. Values above the display exceed 1 here and are clamped only in MapToDisplay.
    SetLevel(std::max(0.0, (m_relative - displayMinimum) / (displayMaximum - displayMinimum)), count);
}

void ZeLoudnessMeterSource::SetLevel(double level, int32_t n) noexcept
{
    // The maximum is tracked in every mode but shown only in mode 2.
    maximum = std::max(maximum, level);
    const double shown = mode == 2 ? maximum : level;
    own.meanSquare = shown * shown;
    own.peak = shown;
    own.Hold(shown, n);
}

double ZeLoudnessMeterSource::MapToDisplay(double level) const noexcept
{
    return ClampToDisplay(level);
}

ZeString ZeLoudnessMeterSource::GetValueText(double value, bool withUnit) const
{
    // The negated test also catches a value that is not a number. Process yields 0 for anything at
    // or below displayMinimum, so that too reads as silence.
    if (!(value > 1e-10))
        return ZeString("silence");
    return LUText(displayMinimum + value * (displayMaximum - displayMinimum), withUnit);
}

bool ZeLoudnessMeterSource::HasSettings(const ZeStoreContext&) const
{
    return true;
}

bool ZeLoudnessMeterSource::OffersMaximumItem(int32_t) const
{
    constexpr int32_t kIntegrated = 3;
    return modeSelectable || mode != kIntegrated;
}

void ZeLoudnessMeterSource::Store(ZeStoreContext& context)
{
    if (modeSelectable && context.element)
    {
        const ZeHashedString key(ZeString("Mode"));
        if (context.IsSaving())
            context.element->SetAttribute(
                key, ZeVariant(ZeString::FromLatin1(kModeNames[std::clamp(mode, 0, kModeCount - 1)])));
        else if (context.element->HasAttribute(key))
        {
            // A name is read through the shared mode table (any case); a missing key or a name the
            // table does not hold keeps the current mode.
            const ZeString name = context.element->GetAttribute().ToString();
            // A result of 0 is ambiguous, so it is accepted only when the text really is the first
            // name. "Integrated" gives 3 and is taken at once.
            const int32_t found = NameToLoudnessMode(name);
            if (found != 0 || name.EqualsNoCase(ZeString::FromLatin1(kModeNames[0])))
                mode = found;
        }
    }
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("Prefiltering"), prefiltering, true);
    ZeValueParameter::StoreAttribute_Double(context, ZeString("Target"), target, -23.0, -100.0, 100.0);
}

// [SECTION] loudness range --------------------------------------------------------------------------

void ZeLoudnessRangeMeterSource::PrepareKind()
{
    measurement.SetChannelCount(channelCount);
    measurement.SetSampleRate(sampleRate);
    measurement.Prepare();
}

void ZeLoudnessRangeMeterSource::ResetKind() noexcept
{
    measurement.Reset();
    range = 0.0;
}

void ZeLoudnessRangeMeterSource::Process(const float* const* data, int32_t count, int32_t n) noexcept
{
    measurement.Process(data, n, count);
    double low = 0.0, high = 0.0;
    measurement.GetRangePowers(low, high);
    const double f = 10.0 * std::log10(std::max(1e-20, low)) - (0.691 + target);
    const double g = 10.0 * std::log10(std::max(1e-20, high)) - (0.691 + target);
    // The target cancels out here, so the range does not depend on it. Powers 0.001 and 0.01 give
    // -7.7 and 2.3 LU, a range of 10, and levels of about 0.52 and 0.71.
    range = g - f;
    const double span = displayMaximum - displayMinimum;
    SetLevel(std::max(0.0, (f - displayMinimum) / span), count);
    SetSecondLevel(std::max(0.0, (g - displayMinimum) / span));
}

double ZeLoudnessRangeMeterSource::GetPeakLevel() const noexcept
{
    return std::sqrt(std::max(0.0, second.meanSquare));
}

double ZeLoudnessRangeMeterSource::MapToDisplay(double level) const noexcept
{
    return ClampToDisplay(level);
}

// Unlike in ZeLoudnessMeterSource, the value is already in LU and is not converted back from a
// display position.
ZeString ZeLoudnessRangeMeterSource::GetValueText(double value, bool withUnit) const
{
    // A range at the floor is a signal that never got loud enough to measure, as with the loudness.
    if (!(value > 1e-10))
        return ZeString("silence");
    return LUText(value, withUnit);
}

// [SECTION] PLR -------------------------------------------------------------------------------------

void ZePLRMeterSource::PrepareKind()
{
    m_detector.Prepare(channelCount, sampleRate);
    measurement.SetChannelCount(channelCount);
    measurement.SetSampleRate(sampleRate);
    measurement.Prepare();
}

// Peak and loudness are reset together because their ratio is meaningful only over the same
// stretch of signal.
void ZePLRMeterSource::ResetKind() noexcept
{
    truePeak = 0.0f;
    m_detector.Reset();
    measurement.Reset();
}

double ZePLRMeterSource::Ratio(double peak, double power) noexcept
{
    // The factor is 20 / ln 10, which makes the first term 20 log10(peak). Peak 1 with power 0.01
    // gives 0 - (-20 - 0.691) = 20.691 dB.
    return 8.685889638065037 * std::log(std::max(1e-10, peak)) - (10.0 * std::log10(std::max(1e-20, power)) - 0.691);
}

void ZePLRMeterSource::Process(const float* const* data, int32_t count, int32_t n) noexcept
{
    for (int32_t c = 0; c < n; ++c)
        if (data && data[c])
            truePeak = std::max(truePeak, m_detector.Process(c, data[c], count));
    measurement.Process(data, n, count);
    const double power = measurement.GetIntegratedPower();
    // Silence has no ratio: a ratio needs a measured loudness.
    const double plr = power > 0.0 ? Ratio(truePeak, power) : 0.0;
    // 20 dB fills the display: 14 dB is stored as 0.7, and GetValueText multiplies by 20 again. A
    // negative ratio reads 0.
    SetLevel(std::max(0.0, plr) * 0.05, count);
}

void ZePLRMeterSource::SetLevel(double level, int32_t n) noexcept
{
    own.meanSquare = level * level;
    own.peak = level;
    // The maximum follows the current level instead of running upwards, so it falls when growing
    // loudness lowers the ratio.
    maximum = level;
    own.Hold(level, n);
}

ZeString ZePLRMeterSource::GetValueText(double value, bool) const
{
    return ZeString::FromDouble(20.0 * value, 1);
}
