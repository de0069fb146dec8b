// ZeSignalGenerator: "Harmonics" rendering, the spectrum analysis of a table, the harmonic generator
// with its randomiser, and the spectrum tools.
#include "synthesis/ZeSignalGenerator.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "synthesis/ZeSignalGenerator_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Turns lists of harmonic magnitudes and phases into one table period by inverse FFT, and derives
// such lists back from a table. The lists can also be generated from a few settings and a seed,
// optionally mixed with sample harmonics, then normalised and reshaped. Rendering squares the
// stored magnitudes and analysis takes their root, so the two must change together. The spectrum
// tools edit the lists directly in Harmonics mode; otherwise they transform the table, edit its
// packed spectrum and hand the result over as the custom sample.
constexpr int32_t N = ZeSignalGenerator::kLength;
constexpr int32_t H = ZeHarmonicSpectrum::kCount;
constexpr double kTwoPi = 6.283185307179586;

// The harmonic generator's own random sequence: a 64-bit linear congruential state.
struct SpectrumRandom
{
    uint64_t s;
    double Next() noexcept
    {
        // Unsigned wraparound is the modulus 2^64, so the same start state repeats the same
        // sequence.
        s = s * 214013ull + 2531011ull;
        const uint64_t v = s == ~0ull ? 0 : s;
        return static_cast<double>(v) * 5.421010862427522e-20; // 2^-64
    }
};

// A value 0 ... 1 from the framework's global random state.
double GlobalRandom() noexcept
{
    return static_cast<double>((ZeGlobalRandom::Step() >> 16) % 4294967295ull) / 4294967295.0;
}

// How consonant a semitone distance from the fundamental's pitch class sounds.
const double kConsonance[12] = {1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2};

} // namespace

void ZeSignalGenerator::RenderHarmonics(float* out, const float* magnitudes, const float* phases, bool mainTable)
{
    const int32_t count = std::clamp(harmonicsCount, 1, H);
    std::fill(out, out + N, 0.0f);
    for (int32_t k = 0; k < count; ++k)
    {
        // Stored magnitudes are square roots of the amplitude: 0.5 renders as 0.25.
        const double a = static_cast<double>(magnitudes[k]) * magnitudes[k];
        const double phi = kTwoPi * phases[k];
        // Phases count periods of a sine: phase 0 gives the pair (0, -a), phase 0.25 gives (a, 0).
        const float re = static_cast<float>(a * std::sin(phi));
        const float im = static_cast<float>(-a * std::cos(phi));
        // A harmonic whose stored magnitude or phase is no number (a damaged preset) stays silent
        // rather than spreading NaN over the whole period.
        const bool finite = std::isfinite(re) && std::isfinite(im);
        // Harmonic k + 1 occupies slots 2(k + 1) and the next one. Slots 0 and 1, the DC and
        // half-rate values, keep the zero from the fill.
        out[2 * (k + 1)] = finite ? re : 0.0f;
        out[2 * (k + 1) + 1] = finite ? im : 0.0f;
    }
    const bool feedLadder = mainTable && m_ladderBuilt;
    if (feedLadder)
    {
        // The copy must be taken before the inverse transform, which overwrites the spectrum in
        // place.
        std::memcpy(m_sourceSpectrum.data(), out, sizeof(float) * N);
        float largest = 0.0f;
        for (int32_t k = 0; k < count; ++k)
            largest = std::max(largest, magnitudes[k]);
        int32_t last = -1;
        for (int32_t k = 0; k < count; ++k)
            if (magnitudes[k] > 1e-6f * largest)
                last = k;
        // The number of the highest harmonic that counts, not how many there are: with only 1 and
        // 3 present last is 2 and the result 3. Silence gives 0.
        m_significantHarmonics = last + 1;
    }
    else if (mainTable)
    {
        // With the largest integer here, SelectBandLimitedTable never concludes that the main
        // table has few enough harmonics.
        m_significantHarmonics = 2147483647;
    }
    {
        ze::detail::GeneratorFFT fft;
        fft.Inverse(out);
    }
    // The inverse divides by N, so a lone harmonic of magnitude 1 peaks near 1/4096. Without
    // Normalize the gain is therefore 4096, but a result that would pass 1 is scaled to peak at 1:
    // a peak of 0.0001 becomes 0.4096, one of 0.001 becomes 1.
    const float p = ze::detail::PeakOf(out, N);
    float factor = 1.0f;
    if (Normalize)
        factor = p > 1e-10f ? 1.0f / p : 1.0f;
    else
        factor = p * 4096.0f > 1.0f ? 1.0f / p : 4096.0f;
    if (factor != 1.0f)
    {
        scaleConvertFloatToFloat(out, out, N, factor);
        if (feedLadder && bandLimited)
            scaleConvertFloatToFloat(m_sourceSpectrum.data(), m_sourceSpectrum.data(), N, factor);
    }
    // Comes after the ladder's spectrum is stored, because ZeBandLimitedTable::Build inverts its
    // own copies; an inverted source would be turned back.
    if (Invert)
        negateInPlaceFloat(out, N);
}

void ZeSignalGenerator::AnalyzeHarmonics(const float* table, float* magnitudes, float* phases)
{
    ze::detail::PooledFloats block(N);
    float* spectrum = block.Data();
    std::copy(table, table + N, spectrum);
    {
        ZeLockGuard guard(*lock, true, 1);
        ze::detail::GeneratorFFT fft;
        fft.Get().ForwardInPlace(spectrum);
    }
    double m[H];
    double angle[H];
    for (int32_t k = 0; k < H; ++k)
    {
        const double re = spectrum[2 * (k + 1)];
        const double im = spectrum[2 * (k + 1) + 1];
        m[k] = std::hypot(re, im);
        angle[k] = std::atan2(im, re);
    }
    // With Normalize the smallest magnitude maps to 0 and the largest to 1: for 2, 6 and 10 the
    // results are 0, 0.5 and 1 before the root. The range test avoids dividing by almost nothing.
    const auto [lo, hi] = std::minmax_element(m, m + H);
    const double minimum = *lo;
    const double range = *hi - minimum;
    for (int32_t k = 0; k < H; ++k)
    {
        if (Normalize)
        {
            if (range >= 1e-10)
                m[k] = (m[k] - minimum) / range;
        }
        else
        {
            // A full-scale sine transforms to a magnitude of N / 2 = 4096, so this factor undoes
            // the gain used in RenderHarmonics.
            m[k] = std::clamp(m[k] * (1.0 / 4096.0), 0.0, 1.0);
        }
        m[k] = std::sqrt(m[k]);
    }
    for (int32_t k = 0; k < H; ++k)
    {
        magnitudes[k] = static_cast<float>(m[k]);
        double x = 0.0;
        // The angle of an almost silent harmonic is mostly rounding noise, so its phase is stored
        // as 0.
        if (m[k] > 0.001)
        {
            // The cosine angle turned into the phase of a sine, in periods.
            x = std::fmod(angle[k] + 7.853981633974483, kTwoPi) / kTwoPi;
            // A phase just under one whole period is the same as 0 and is stored that way.
            if (x >= 0.99999)
                x = 0.0;
        }
        phases[k] = static_cast<float>(x);
    }
    Mode = Harmonics;
    // All H entries were just filled; a smaller count would make RenderHarmonics drop the upper
    // ones.
    harmonicsCount = H;
    ApplySettings();
    Update();
}

void ZeSignalGenerator::ConvertTableToHarmonics(const float* table)
{
    // The table may be the generator's own, which the update rewrites: analyse a copy.
    ze::detail::PooledFloats copy(N);
    std::copy(table, table + N, copy.Data());
    AnalyzeHarmonics(copy.Data(), editedSpectrum.magnitudes, editedSpectrum.phases);
}

void ZeSignalGenerator::ConvertToHarmonics()
{
    // In Harmonics mode nothing happens, since analysing the table would overwrite the edited
    // spectrum it was rendered from.
    if (Mode == Normal)
        ConvertTableToHarmonics(m_table);
}

void ZeSignalGenerator::GenerateHarmonics(ZeHarmonicSpectrum& target)
{
    ZeLockGuard guard(*lock, true, 1);
    double b = 1.0;
    if (sampleAvailable)
    {
        std::copy(std::begin(sampleMagnitudes), std::end(sampleMagnitudes), target.magnitudes);
        std::copy(std::begin(samplePhases), std::end(samplePhases), target.phases);
        // b is the generated share. Without a sample it is 1; with SampleRatio 1 it is 0, and the
        // sample's harmonics go straight to normalising and reshaping.
        b = 1.0 - target.SampleRatio;
    }
    const uint64_t s0 = seed;
    SpectrumRandom random{s0 * (s0 + 1) * 0xABCDEF12ull};
    float* mags = target.magnitudes;
    float* phases = target.phases;
    if (std::fabs(b) >= 1e-10)
    {
        const double c = target.Harmonicity;
        const double g = target.Slope;
        const double d = target.Fullness;
        const double u = target.FundamentalMinimum;
        // Fullness decides how many harmonics survive the clamp of f0 + random x w0. At 1 the
        // range is 0 ... 1 and nearly all sound; at 0.5 it is about -0.98 ... 1.2, silencing some
        // 45 percent; at 0 it is -1000 ... 201, silencing about 83 percent.
        const double emptiness = std::pow(1.0 - d, 10.0);
        const double f0 = -1000.0 * emptiness;
        const double w0 = 1.0 + 1200.0 * emptiness;
        double generated[H];
        generated[0] = u + random.Next() * (1.0 - u);
        phases[0] = static_cast<float>(phases[0] * (1.0 - b));
        for (int32_t i = 1; i < H; ++i)
        {
            // Each harmonic draws its phase first and its level second. Changing the order or
            // number of draws changes the spectrum that a stored seed produces.
            phases[i] = static_cast<float>(phases[i] * (1.0 - b) + random.Next() * b);
            // Harmonic i + 1 lies z semitones above the fundamental. Harmonic 3 gives 19.02, class
            // 7, weight about 0.8; harmonic 7 gives 33.69, rounded to 34, class 10, and the
            // detuning penalty cuts 0.45 to about 0.06.
            const double z = 12.0 * std::log2(i + 1.0);
            const double semis = std::nearbyint(z);
            const double e = 2.0 * (z - semis);
            const double w = std::max(0.0, kConsonance[static_cast<int64_t>(semis) % 12] - e * e);
            // The four branches join without a jump: o is w at 0.5, 1 at 0 and 1 - w at -0.5. At
            // the ends the exponent reaches 5, favouring consonant harmonics at 1 and dissonant
            // ones at -1.
            double o;
            if (c >= 0.5)
                o = std::pow(w, 1.0 + 8.0 * (c - 0.5));
            else if (c >= 0.0)
                o = w * 2.0 * c + (1.0 - 2.0 * c);
            else if (c > -0.5)
                o = 1.0 + 2.0 * c * w;
            else
                o = std::pow(1.0 - w, -8.0 * c - 3.0);
            const double f = std::clamp(f0 + random.Next() * w0, 0.0, 1.0);
            // A positive slope favours high harmonics, a negative one low ones, and 0 gives a flat
            // 1. For example, g = -0.5 at i = 128 gives 0.5^2.5, about 0.18.
            const double x = g >= 0.0 ? i / 256.0 : 1.0 - i / 256.0;
            const double l = std::pow(x, 10.0 * g * g);
            generated[i] = l * f * o;
        }
        if (std::fabs(b - 1.0) >= 1e-10)
            for (int32_t i = 0; i < H; ++i)
                mags[i] = static_cast<float>(mags[i] * (1.0 - b) + generated[i] * b);
        else
            for (int32_t i = 0; i < H; ++i)
                mags[i] = static_cast<float>(generated[i]);
    }
    // The loudest harmonic becomes 1 before reshaping, so the thresholds below are relative to it;
    // a silent spectrum is not divided.
    const float largest = *std::max_element(mags, mags + H);
    if (largest > 1e-10f)
        for (int32_t i = 0; i < H; ++i)
            mags[i] /= largest;

    bool processed = false;
    if (std::fabs(target.Sharpen) >= 1e-10)
    {
        // Exponents run from 1/4 at -1 to 4 at 1. A Sharpen of 0.5 squares, so 0.5 becomes 0.25
        // while the peak stays 1.
        const double e = std::pow(4.0, target.Sharpen);
        for (int32_t i = 0; i < H; ++i)
            mags[i] = static_cast<float>(std::pow(static_cast<double>(mags[i]), e));
        processed = true;
    }
    if (target.Noise > 0.00001)
    {
        for (int32_t i = 1; i < H; ++i)
            mags[i] = static_cast<float>(std::clamp(mags[i] + target.Noise * (2.0 * random.Next() - 1.0), 0.0, 1.0));
        processed = true;
    }
    if (target.Clean > 0.00001)
    {
        // Below 0.9a a harmonic is removed, and from there to a it ramps back to its own level.
        // With a = 0.5, 0.45 gives 0, 0.475 gives 0.25 and 0.5 stays.
        const double a = target.Clean;
        for (int32_t i = 0; i < H; ++i)
        {
            const double m = mags[i];
            if (m < 0.9 * a)
                mags[i] = 0.0f;
            else if (m < a)
                mags[i] = static_cast<float>(10.0 * (m - 0.9 * a));
        }
        processed = true;
    }
    if (target.Compress > 0.00001)
    {
        // Two straight lines meet at (k, 1 - k) and end at (1, 1), lifting quiet harmonics. At
        // full Compress k is still 0.001, which keeps the division defined.
        const double k = 0.5 - 0.499 * target.Compress;
        for (int32_t i = 0; i < H; ++i)
        {
            const double m = mags[i];
            mags[i] = static_cast<float>(m < k ? m * (1.0 - k) / k : (1.0 - k) + (m - k) * k / (1.0 - k));
        }
        processed = true;
    }
    if (target.Harmonize > 0.00001)
    {
        // Higher harmonics first, so that what spreads into an octave does not spread again.
        for (int32_t h = H / 2; h >= 1; --h)
        {
            // With Harmonize 0.5, harmonic 3 at 0.8 adds 0.4 to harmonic 6, 0.2 to 12 and 0.1 to
            // 24.
            double v = mags[h - 1];
            for (int32_t t = 2 * h; t <= H && v >= 0.00001; t *= 2)
            {
                v *= target.Harmonize;
                mags[t - 1] = static_cast<float>(mags[t - 1] + v);
            }
        }
        processed = true;
    }
    if (processed)
        for (int32_t i = 0; i < H; ++i)
            mags[i] = std::clamp(mags[i], 0.0f, 1.0f);
}

void ZeSignalGenerator::RandomizeHarmonicGenerator(double amount)
{
    ZeHarmonicSpectrum& s = editedSpectrum;
    if (amount >= 0.9999999999)
    {
        // The root and square skew the draws: about three quarters of the harmonicities are
        // positive, and about 71 percent of the slopes negative.
        s.Harmonicity = 2.0 * std::sqrt(GlobalRandom()) - 1.0;
        const double slope = GlobalRandom();
        s.Slope = 2.0 * slope * slope - 1.0;
        s.Fullness = GlobalRandom();
        s.FundamentalMinimum = std::sqrt(GlobalRandom());
        seed = static_cast<uint32_t>((ZeGlobalRandom::Step() >> 16) % 4294967295ull);
        double* amounts[6] = {&s.Sharpen, &s.Noise, &s.Clean, &s.Compress, &s.Harmonize, &s.SampleRatio};
        for (int32_t i = 0; i < 6; ++i)
        {
            const double r = GlobalRandom() > 0.5 ? 0.0 : GlobalRandom();
            *amounts[i] = i == 0 ? 2.0 * r - 1.0 : r;
        }
        return;
    }
    struct Move
    {
        double* value;
        double low;
    };
    // A partial amount moves each setting by at most that amount either way and leaves the seed
    // alone.
    const Move moves[10] = {
        {&s.Harmonicity, -1.0}, {&s.Slope, -1.0},     {&s.Fullness, 0.0}, {&s.FundamentalMinimum, 0.0},
        {&s.Sharpen, -1.0},     {&s.Noise, 0.0},      {&s.Clean, 0.0},    {&s.Compress, 0.0},
        {&s.Harmonize, 0.0},    {&s.SampleRatio, 0.0}};
    for (const Move& move : moves)
        *move.value = std::clamp(*move.value + amount * (2.0 * GlobalRandom() - 1.0), move.low, 1.0);
}

void ZeSignalGenerator::PostProcess()
{
    if (Mode != Harmonics)
        return;
    // Settings and seed are drawn first because GenerateHarmonics reads them.
    RandomizeHarmonicGenerator(1.0);
    GenerateHarmonics(editedSpectrum);
    ApplySettings();
}

template <class Edit> void ZeSignalGenerator::ProcessTableSpectrum(Edit edit)
{
    ze::detail::PooledFloats block(N);
    float* work = block.Data();
    std::copy(m_table, m_table + N, work);
    // Measured before the in-place transform destroys the period, so that the edited result can be
    // brought back to the same peak.
    const float peak = ze::detail::PeakOf(work, N);
    {
        ze::detail::GeneratorFFT fft;
        fft.Get().ForwardInPlace(work);
        edit(work);
        fft.Inverse(work);
    }
    const float resultPeak = ze::detail::PeakOf(work, N);
    if (resultPeak > 1e-10f)
        for (int32_t i = 0; i < N; ++i)
            work[i] *= peak / resultPeak;
    LoadCustomSample(work, N, true);
}

void ZeSignalGenerator::RemoveFundamental()
{
    if (Mode == Harmonics)
        editedSpectrum.magnitudes[0] = 0.0f;
    else
        ProcessTableSpectrum(
            [](float* spectrum)
            {
                // Slots 2 and 3 hold the first harmonic; clearing slot 0 also removes the constant
                // offset.
                spectrum[0] = 0.0f;
                spectrum[2] = 0.0f;
                spectrum[3] = 0.0f;
            });
    ApplySettings();
    Update();
}

void ZeSignalGenerator::AlignFundamentalPhase()
{
    if (Mode == Harmonics)
        editedSpectrum.phases[0] = 0.0f;
    else
        ProcessTableSpectrum(
            [](float* spectrum)
            {
                spectrum[0] = 0.0f;
                const float magnitude = std::hypot(spectrum[2], spectrum[3]);
                spectrum[2] = 0.0f;
                spectrum[3] = magnitude;
            });
    ApplySettings();
    Update();
}

void ZeSignalGenerator::SetAllPhases(double phase)
{
    if (Mode == Harmonics)
        std::fill(std::begin(editedSpectrum.phases), std::end(editedSpectrum.phases), static_cast<float>(phase));
    else
        ProcessTableSpectrum(
            [](float* spectrum)
            {
                // Starts at 1 because slots 0 and 1 are two separate real values, not a pair with
                // a phase.
                for (int32_t k = 1; k < N / 2; ++k)
                {
                    const float magnitude = std::hypot(spectrum[2 * k], spectrum[2 * k + 1]);
                    spectrum[2 * k] = 0.0f;
                    spectrum[2 * k + 1] = magnitude;
                }
            });
    ApplySettings();
    Update();
}
