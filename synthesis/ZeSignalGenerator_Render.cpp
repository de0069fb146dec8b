// ZeSignalGenerator: "Normal" rendering: the four sources mixed by depth, then the chain of
// operations that reshape the period.
#include "synthesis/ZeSignalGenerator.h"

#include "core/ZeException.h"
#include "dsp/ZeArrayResampling.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "synthesis/ZeSignalGenerator_Internal.h"
#include "synthesis/ZeSignalShapeTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr int32_t N = ZeSignalGenerator::kLength;

bool IsOn(double depth) noexcept
{
    return depth >= 0.00001;
}
bool IsFull(double depth) noexcept
{
    return depth >= 0.99999;
}
bool IsSet(double amount) noexcept
{
    return std::fabs(amount) >= 1e-10;
}

// A linear read of one period at a real position, wrapping both neighbours into the period.
float ReadLinear(const float* s, double p) noexcept
{
    // Positions from stored settings may be anything: keep them where the index arithmetic holds.
    if (!(std::fabs(p) < 1e15))
        p = 0.0;
    const double fl = std::floor(p);
    const int32_t i = static_cast<int32_t>(static_cast<int64_t>(fl) & (N - 1));
    const int32_t j = (i + 1) & (N - 1);
    return static_cast<float>(s[i] + (p - fl) * (s[j] - s[i]));
}

// An envelope evaluated over one period at positions i x step.
void RenderEnvelope(const ZeEnvelope& envelope, float* out, double step)
{
    ZeEnvelopeFunction function;
    function.Build(envelope, false, true);
    function.Render(out, 0.0, step, N);
}

} // namespace

void ZeSignalGenerator::RenderSteps(const ZeSignalShapeSettings& settings, float* out, double depth) const noexcept
{
    const int32_t count = std::clamp(stepCount, 0, kMaxSteps);
    if (count == 0)
    {
        std::fill(out, out + N, 0.0f);
        return;
    }
    int32_t start = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t end = static_cast<int32_t>(static_cast<int64_t>(N) * (i + 1) / count);
        const int32_t length = end - start;
        const double d = depth * settings.stepValues[i];
        const int32_t type = std::clamp(stepTypes[i], 0, ZeSignalShapeTables::kStepCount - 1);
        if (type == 0)
        {
            std::fill(out + start, out + end, static_cast<float>(d));
        }
        else
        {
            const float* shape = ZeSignalShapeTables::GetStepTable(type);
            for (int32_t k = 0; k < length; ++k)
            {
                const double g = shape[static_cast<int64_t>(k) * ZeSignalShapeTables::kStepLength / length];
                out[start + k] = static_cast<float>(StepBaseLowest ? g * (1.0 + d) - 1.0 : g * d);
            }
        }
        start = end;
    }
}

void ZeSignalGenerator::RenderShapes(float* out, ZeSignalShapeSettings& settings, bool mainTable)
{
    settings.value = std::clamp(settings.value, 0.0, 15.0);
    if (!m_customSampleFlag)
        settings.Depth = 0.0;
    int32_t index = 0;
    double fraction = 0.0;
    ZeSignalShapeTables::SplitPosition(settings.value, index, fraction);
    morphFraction = fraction;
    const auto morphTable = [this](int32_t i)
    { return bandLimited && i == 11 ? ZeSignalShapeTables::GetHardSquare() : ZeSignalShapeTables::GetMorphTable(i); };
    const float* a = morphTable(index);
    const float* b = morphTable(index + 1);
    const auto renderMorph = [&](float* work)
    {
        const float fa = static_cast<float>(1.0 - fraction);
        const float fb = static_cast<float>(fraction);
        for (int32_t i = 0; i < N; ++i)
            work[i] = a[i] * fa + b[i] * fb;
    };

    ze::detail::PooledFloats scratch(3 * N);
    float* work = scratch.Data();
    float* source = work + N;
    float* aux = source + N;
    const double m = settings.EnvelopeDepth;
    const double f = settings.StepDepth;
    const double n = settings.Depth;
    const double envelopeStep = 1.0 / N;

    if (IsFull(n))
    {
        std::memcpy(work, m_customSample.data(), sizeof(float) * N);
    }
    else
    {
        if (IsOn(f))
            RenderSteps(settings, IsFull(f) && !IsOn(n) ? work : aux, f);
        if (IsFull(f) && !IsOn(n))
        {
            // work holds the steps
        }
        else if (IsFull(m) && !IsOn(f) && !IsOn(n))
        {
            RenderEnvelope(customShape, work, envelopeStep);
        }
        else if (IsFull(m) && IsOn(f) && !IsOn(n))
        {
            RenderEnvelope(customShape, work, envelopeStep);
            for (int32_t i = 0; i < N; ++i)
                work[i] = static_cast<float>(aux[i] * f + work[i] * (1.0 - f));
        }
        else if (!IsOn(m) && !IsOn(f) && !IsOn(n))
        {
            renderMorph(work);
        }
        else
        {
            if (!IsFull(m) && !IsFull(f))
                renderMorph(work);
            else
                std::fill(work, work + N, 0.0f);
            // Each source is crossfaded into work by its depth d: work x (1 - d) + source x d.
            const auto crossfade = [work](const float* from, double d)
            { mixFloat(work, work, from, N, static_cast<float>(1.0 - d), static_cast<float>(d)); };
            if (IsOn(m) && !IsFull(f))
            {
                RenderEnvelope(customShape, source, envelopeStep);
                crossfade(source, m);
            }
            if (IsOn(f))
                crossfade(aux, f);
            if (IsOn(n))
                crossfade(m_customSample.data(), n);
        }
    }

    // 1. Phase: rotate the period right by t samples.
    if (IsSet(settings.Phase) && std::fabs(settings.Phase) < 2.0)
    {
        int32_t t = static_cast<int32_t>(std::rint(settings.Phase * N));
        if (t < 0)
            t += N;
        if (t >= 1 && t <= N - 1)
        {
            std::memcpy(source, work, sizeof(float) * N);
            std::memcpy(work + t, source, sizeof(float) * static_cast<size_t>(N - t));
            std::memcpy(work, source + N - t, sizeof(float) * static_cast<size_t>(t));
        }
    }
    // 2. Skew: a cubic through (0, 0) and (1, 1) with slope E at both ends.
    if (IsSet(settings.Skew))
    {
        const double e = std::pow(3.0, settings.Skew);
        std::memcpy(source, work, sizeof(float) * N);
        for (int32_t i = 0; i < N; ++i)
        {
            const double x = i / 8191.0;
            // The cubic with y(0) = 0, y(1) = 1 and slope E at both ends.
            const double y = (2.0 * e - 2.0) * x * x * x + (3.0 - 3.0 * e) * x * x + e * x;
            work[i] = ReadLinear(source, static_cast<float>(y) * 8191.0);
        }
    }
    // 3. Full skew.
    if (IsSet(settings.FullSkew))
    {
        const double v = settings.FullSkew;
        const double u = std::pow(10.0, std::fabs(v));
        std::memcpy(source, work, sizeof(float) * N);
        for (int32_t i = 0; i < N; ++i)
        {
            const double x = i / 8191.0;
            const double p = v > 0 ? std::pow(x, u) * 8191.0 : (1.0 - std::pow(1.0 - x, u)) * 8191.0;
            work[i] = ReadLinear(source, p);
        }
    }
    // 4. Halve: the two halves resampled to new lengths.
    if (IsSet(settings.Halve))
    {
        // Beyond -1 ... 1 a half would need more than the whole period: the amount is limited.
        const double halve = std::isfinite(settings.Halve) ? std::clamp(settings.Halve, -1.0, 1.0) : 0.0;
        const int32_t t = static_cast<int32_t>(halve * -4094.0);
        if (t != 0)
        {
            std::memcpy(source, work, sizeof(float) * N);
            ResampleLinear(work, N / 2 - t, source, N / 2);
            ResampleLinear(work + N / 2 - t, N / 2 + t, source + N / 2, N / 2);
        }
    }
    // 5. Added harmonics 2 ... 8.
    bool anyHarmonic = false;
    for (double level : settings.harmonicLevels)
        anyHarmonic = anyHarmonic || IsSet(level);
    if (anyHarmonic)
    {
        std::memcpy(source, work, sizeof(float) * N);
        if (std::fabs(fundamentalLevel - 1.0) >= 1e-10)
            for (int32_t i = 0; i < N; ++i)
                work[i] = static_cast<float>(source[i] * fundamentalLevel);
        for (int32_t h = 2; h <= 8; ++h)
        {
            const double level = settings.harmonicLevels[h - 2];
            if (!IsSet(level))
                continue;
            const double u = std::fmod(settings.harmonicPhases[h - 2], 1.0) * N;
            for (int32_t i = 0; i < N; ++i)
                work[i] = static_cast<float>(work[i] + level * ReadLinear(source, static_cast<double>(h) * i + u));
        }
    }
    // 6. Transform: the output phase read through the transform envelope.
    if (TransformEnable)
    {
        std::memcpy(source, work, sizeof(float) * N);
        RenderEnvelope(transform, aux, 1.0 / 8191.0);
        for (int32_t i = 0; i < N; ++i)
            work[i] = ReadLinear(source, std::clamp(aux[i], 0.0f, 1.0f) * static_cast<double>(N));
    }
    // 7. Smoothing, periodic.
    if (settings.Smoothness > 1e-10)
    {
        ZeLockGuard guard(m_smootherLock, true, 1);
        const double width = std::clamp(settings.Smoothness * 256.0, 1.0, 256.0);
        m_smoother.SetWidth(width, 0.0);
        m_smoother.ProcessPeriodic(work, work, N, true);
    }
    // 8. Normalisation.
    if (Normalize)
    {
        const float scale = 1.0f / std::max(ze::detail::PeakOf(work, N), 0.1f);
        scaleConvertFloatToFloat(out, work, N, scale);
    }
    else
    {
        std::memcpy(out, work, sizeof(float) * N);
    }
    // 9. Amplitude transform.
    if (AmplitudeTransformEnable)
    {
        ZeEnvelopeFunction function;
        function.Build(amplitudeTransform, false, true);
        function.ProcessBuffer(out, out, N);
    }
    // 10. Post scaling with wrap or clip.
    if (settings.PostEnable)
    {
        const double s = settings.PostScale;
        const double add = settings.PostAdd;
        for (int32_t i = 0; i < N; ++i)
        {
            double v = out[i] * s + add * s + add;
            v = settings.PostWrap ? v - 2.0 * std::nearbyint(v / 2.0) : std::clamp(v, -1.0, 1.0);
            out[i] = static_cast<float>(v);
        }
    }
    // Settings beyond what a period can carry (an infinite step depth or harmonic level, a NaN post
    // scale from a damaged preset) leave values that are not numbers; those samples stay silent
    // rather than reaching every oscillator and filter that reads the table.
    for (int32_t i = 0; i < N; ++i)
        if (!std::isfinite(out[i]))
            out[i] = 0.0f;
    // 11. The spectrum of the main table for the band-limited ladder.
    if (mainTable)
    {
        if (m_ladderBuilt)
            FillSourceSpectrum(out);
        else
            m_significantHarmonics = 2147483647;
    }
    // 12. Invert (after the spectrum: the band-limited builds invert their copies themselves).
    if (Invert)
        negateInPlaceFloat(out, N);
}

void ZeSignalGenerator::FillSourceSpectrum(const float* out)
{
    float* spectrum = m_sourceSpectrum.data();
    std::memcpy(spectrum, out, sizeof(float) * N);
    {
        ze::detail::GeneratorFFT fft;
        fft.Get().ForwardInPlace(spectrum);
    }
    // Magnitudes of the first 4096 complex values: the DC (with the half-rate value as its
    // imaginary slot in packed order) and harmonics 1 ... 4095.
    std::vector<float> magnitudes(N / 2);
    magnitudesOfPairsFloat(magnitudes.data(), spectrum, N / 2);
    const double largest = maxAbsFloat(magnitudes.data(), N / 2);
    int32_t last = -1;
    for (int32_t k = 0; k < N / 2; ++k)
        if (magnitudes[static_cast<size_t>(k)] > 1e-6 * largest)
            last = k;
    m_significantHarmonics = last + 1;
}
