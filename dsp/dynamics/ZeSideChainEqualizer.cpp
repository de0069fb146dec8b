// ZeSideChainEqualizer: the limits' set-up and the sections of a band with its harmonics.
#include "dsp/dynamics/ZeSideChainEqualizer.h"

#include <algorithm>
#include <cmath>

namespace
{
// Filters of a side-chain equalizer are worked out here: high-pass and low-pass limits as
// cascades, and a list of biquad sections for each band. Frequencies are stored as base-10
// logarithms and gains are in decibels. Prepare supplies the sample rate, without which
// UpdateFilters switches the limits off and the member form of AddBandSections adds nothing. When
// prefiltering, the limits are off and a band yields only the part it changes, without harmonics.
constexpr double kHighPassFrom = 21.0;
constexpr double kLowPassBelow = 19999.0;
// Share of the sample rate a limit may reach, just under half: 23952 Hz at 48 kHz.
constexpr double kNyquistGuard = 0.499;
constexpr double kGainFloor = 0.001;

// Swaps low and high pass at the same order, so a section passes what the band would cut. Other
// types, band pass included, come back unchanged.
int32_t MirroredType(int32_t type) noexcept
{
    switch (type)
    {
    case ZeBiquad::LowPass: return ZeBiquad::HighPass;
    case ZeBiquad::HighPass: return ZeBiquad::LowPass;
    case ZeBiquad::LowPass6: return ZeBiquad::HighPass6;
    case ZeBiquad::HighPass6: return ZeBiquad::LowPass6;
    default: return type;
    }
}

// Grows the list up to the index and reuses what is there. It never shrinks, so the caller's
// counter, not the list size, tells how many sections are in use. Sections are held by pointer, so
// growing does not move them.
ZeSideChainSection& SectionAt(std::vector<std::unique_ptr<ZeSideChainSection>>& sections, int32_t index)
{
    while (static_cast<int32_t>(sections.size()) <= index)
        sections.push_back(std::make_unique<ZeSideChainSection>());
    return *sections[static_cast<size_t>(index)];
}
} // namespace

ZeSideChainEqualizer::~ZeSideChainEqualizer() = default;

// Allocates one cleared state per channel and limit, and takes a negative count as 0. The filters
// keep their coefficients until UpdateFilters runs.
void ZeSideChainEqualizer::Prepare(int32_t channelCount, double rate)
{
    channels = std::max(0, channelCount);
    sampleRate = rate;
    highPassState.assign(static_cast<size_t>(channels), ZeBiquadState{});
    lowPassState.assign(static_cast<size_t>(channels), ZeBiquadState{});
    changedMark = true;
}

void ZeSideChainEqualizer::ResetState() noexcept
{
    for (ZeBiquadState& s : highPassState)
        s.Clear();
    for (ZeBiquadState& s : lowPassState)
        s.Clear();
}

// Slope 0 or less empties the cascade, 1 gives a single first-type section, and from 2 on the
// Butterworth set-up is asked for slope - 1, capped at kMaxSections: slope 3 asks for 2.
bool ZeSideChainEqualizer::SetupHighPass(ZeBiquadCascade& filter, double frequency, double rate, int32_t slope)
{
    if (slope <= 0)
    {
        filter.count = 0;
        return false;
    }
    if (slope == 1)
    {
        filter.sections[0].Setup(ZeBiquad::HighPass6, 0.0, frequency, rate, 0.7071067811865476);
        filter.count = 1;
        return true;
    }
    filter.SetupButterworth(ZeBiquad::HighPass, frequency, rate,
                            std::min(slope - 1, static_cast<int32_t>(ZeBiquadCascade::kMaxSections)));
    return filter.count > 0;
}

void ZeSideChainEqualizer::UpdateFilters()
{
    updatePending = false;
    if (!IsPrefiltering() && !prefilterSecondary && sampleRate > 0)
    {
        const double guard = kNyquistGuard * sampleRate;
        // A limit moved to its end (below 21 Hz, from 20 kHz) or past the guard switches off, so
        // that dragging it back to the end stops the filtering it did before.
        const double high = std::pow(10.0, highPassFrequency);
        // The set-up comes last in the chain, so a frequency out of range leaves the cascade
        // untouched and merely inactive.
        highPassActive =
            high >= kHighPassFrom && high <= guard && SetupHighPass(highPass, high, sampleRate, highPassSlope);
        const double low = std::pow(10.0, lowPassFrequency);
        lowPassActive = false;
        if (low <= kLowPassBelow && low <= guard && lowPassSlope > 0)
        {
            lowPass.SetupLowpass(low, sampleRate, lowPassSlope);
            lowPassActive = lowPass.count > 0;
        }
    }
    else
    {
        highPassActive = false;
        lowPassActive = false;
    }
    updatePending = true;
}

// Bends a gain on a scale where 24 dB is 1, keeping its sign; 0 and 24 dB stay put. Positive
// amounts shrink gains in between and negative ones raise them: 12 dB becomes 1.5 dB at amount 1
// and 22.5 dB at amount -1.
double ZeSideChainEqualizer::DynamicGain(double gain, double amount) noexcept
{
    if (amount == 0.0)
        return gain;
    const double y = std::abs(gain) / 24.0;
    const double t = -amount;
    const double bent =
        t >= 0 ? y + t * (3 * y - 6 * y * y + 4 * y * y * y - y * y * y * y) : y + t * (y - y * y * y * y);
    return std::copysign(24.0 * bent, gain);
}

void ZeSideChainEqualizer::SetupBandSection(ZeSideChainSection& section, int32_t band, int32_t type, double gain,
                                            double frequency, double rate, double q, bool evenChannels,
                                            bool oddChannels)
{
    section.ownerBand = band;
    section.section.Setup(type, gain, frequency, rate, q);
    section.evenChannels = evenChannels;
    section.oddChannels = oddChannels;
}

void ZeSideChainEqualizer::AddBandSections(int32_t index, std::vector<std::unique_ptr<ZeSideChainSection>>& sections,
                                           int32_t& counter, double gainScale) const
{
    if (index < 0 || index >= static_cast<int32_t>(bands.size()))
        return;
    AddBandSections(bands[static_cast<size_t>(index)], index, sampleRate, sections, counter, gainScale);
}

void ZeSideChainEqualizer::AddBandSections(const ZeSideChainEqualizerBand& b, int32_t index, double sampleRate,
                                           std::vector<std::unique_ptr<ZeSideChainSection>>& sections, int32_t& counter,
                                           double gainScale) const
{
    // Written as a negation so that a NaN rate is refused too.
    if (!(sampleRate >= 1.0))
        return;
    // Width 0 gives a q of 20 and width 1 gives 0.05. The fourth root makes small widths count
    // strongly: 0.0625 already gives 10.025.
    const double q0 = 20.0 - 19.95 * std::pow(std::max(0.0, b.width), 0.25);
    const double f0 = std::max(20.0, std::min(std::pow(10.0, b.frequency) * frequencyFactor, sampleRate / 2 - 1));
    double g = DynamicGain(b.gain, dynamicAmount) * gainScale;
    // The range tests on types rely on the order of the ZeBiquad constants.
    const bool harmonic = b.type >= ZeBiquad::Peak && b.type <= ZeBiquad::HighShelf;
    const int32_t n =
        harmonic ? std::min(b.harmonics, ZeSideChainEqualizerBand::kMaxHarmonics) + 1 : std::max(0, b.order) + 1;

    if (IsPrefiltering())
    {
        if (b.type >= ZeBiquad::LowPass && b.type <= ZeBiquad::BandPass)
        {
            for (int32_t j = 0; j < n; ++j)
                SetupBandSection(SectionAt(sections, counter++), index, MirroredType(b.type), std::abs(g), f0,
                                 sampleRate, q0, b.evenChannels, b.oddChannels);
            return;
        }
        // One section turned into H - 1: only what the band adds to the signal.
        ZeSideChainSection& s = SectionAt(sections, counter++);
        // The gain is raised by 1 in linear terms, which the subtraction below takes away again:
        // at g = 0 dB the section is set up for a factor of 2 and ends at 1.
        SetupBandSection(s, index, b.type, std::abs(20.0 * std::log10(std::pow(10.0, g / 20.0) + 1.0)), f0, sampleRate,
                         q0, b.evenChannels, b.oddChannels);
        ZeBiquad& h = s.section;
        // H - 1 has the numerator B - A over the same denominator. c1 and c2 act as the negated
        // denominator terms, hence the additions.
        h.SetCoefficients(h.b0 - 1.0, h.c1, h.b1 + h.c1, h.c2, h.b2 + h.c2);
        return;
    }

    const double spacing = b.harmonicSpacing;
    const bool octaves = std::abs(spacing - 12.0) < 1e-10;
    const bool fold = foldHarmonics && foldMode != 0;
    double r = f0;
    double q = q0;
    for (int32_t j = 0; j < n; ++j)
    {
        // A disabled harmonic takes no section, but gain, frequency and q still advance past it.
        if (j == 0 || !harmonic || b.harmonicEnabled[j])
            SetupBandSection(SectionAt(sections, counter++), index, b.type, g, r, sampleRate, q, b.evenChannels,
                             b.oddChannels);
        // Other types repeat the same section n times, which steepens the slope.
        if (!harmonic)
            continue;
        g *= b.harmonicGain;
        if (std::abs(g) < kGainFloor)
            break;
        if (b.harmonicSeries)
        {
            // Multiples of f0: 2, 3, 4 and so on at a spacing of 12, where the exponent is 1; a
            // spacing of 24 gives exponent 2, so 4, 9, 16. Without the series, each frequency is
            // instead derived from the previous one.
            r = octaves ? f0 * (j + 2) : f0 * std::pow(j + 2.0, std::pow(2.0, spacing / 12.0) / 2.0);
            q += (20.0 - q) * 0.1;
        }
        else
            r = octaves ? 2 * r : r * std::pow(2.0, spacing / 12.0);
        if (fold)
        {
            // Folding keeps the position within the octave and moves it to 32 to 64 Hz: 40000 Hz
            // becomes about 39 Hz.
            if (r >= 22050.0)
            {
                const double l = std::log2(r);
                r = std::pow(2.0, l - std::floor(l) + 5.0);
            }
            // Ends the run once a harmonic lands within 10 Hz of the fundamental.
            if (std::abs(r - f0) < 10.0)
                break;
        }
        else if (r >= sampleRate / 2)
            break;
    }
}
