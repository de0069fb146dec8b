// ZeOversampler, zero-stuffing, the linear upsampler, the IIR decimator and the IIR rate converter.
#include "dsp/ZeOversampler.h"

#include "core/ZeNumericHelpers.h"
#include "dsp/ZeArrayResampling.h"
#include "kernels/ZeBiquadKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The host-rate share of the Butterworth cutoff: 20 kHz at 44.1 kHz.
constexpr double kIIRCutoffRatio = 0.45351473922902497;

void RunPaired(ZeBiquadCascade& bank, ZeBiquadState& state, float* buffer, int32_t n) noexcept
{
    filterBiquadCascadeFloat(bank.sections, state.sections, bank.count, buffer, buffer, n, 1);
}

} // namespace

ZeOversampler::ZeOversampler()
{
    bank.count = ZeBiquadCascade::kMaxSections;
}

bool ZeOversampler::SetRate(double rate, int32_t newFactor, bool linearPhase)
{
    if (std::abs(rate - sampleRate) < 1e-10 && newFactor == factor && linearPhase == IsLinearPhase())
        return false;
    sampleRate = rate;
    factor = newFactor;
    flags = static_cast<uint8_t>(linearPhase ? (flags | kLinearPhase) : (flags & ~kLinearPhase));
    Design();
    return true;
}

void ZeOversampler::Design()
{
    if (factor < 2)
        return;
    const double highRate = factor * sampleRate;
    if (IsLinearPhase())
    {
        const int32_t length = ScaleBlockSizeToSampleRate(256, highRate);
        fir.DesignLowPass(0.49 * sampleRate, highRate, length, -1.0, true);
        fir.Prepare();
        return;
    }
    bank.SetupButterworth(ZeBiquad::LowPass, kIIRCutoffRatio * sampleRate, highRate, ZeBiquadCascade::kMaxSections);
    bank.sections[0].pairwise = 1;
}

void ZeOversampler::ResetState(ZeOversamplerState& state) const noexcept
{
    if (factor <= 1)
        return;
    if (IsLinearPhase())
    {
        state.upFilter.Reset();
        state.downFilter.Reset();
        return;
    }
    state.upBank.Clear();
    state.downBank.Clear();
}

int32_t ZeOversampler::GetLatency() const noexcept
{
    if (factor <= 1 || !IsLinearPhase())
        return 0;
    const int32_t kernelLength = static_cast<int32_t>(fir.Kernel().size());
    return 2 * ((kernelLength + fir.GetFFTLength()) / 2) / factor;
}

int32_t ZeOversampler::GetTail() const noexcept
{
    if (factor <= 1)
        return 0;
    if (!IsLinearPhase())
        return 1024;
    return static_cast<int32_t>(fir.Kernel().size()) / factor;
}

void ZeOversampler::Upsample(ZeOversamplerState& state, const float* source, int32_t n)
{
    const size_t total = static_cast<size_t>(std::max(n, 0)) * static_cast<size_t>(std::max(factor, 1));
    state.upsampled.resize(total);
    state.processing.resize(total);
    UpsampleZeroStuff(source, n, state.upsampled.data(), factor);
    if (source != nullptr && total > 0)
    {
        const int32_t count = static_cast<int32_t>(total);
        if (IsLinearPhase())
            fir.Process(state.upFilter, state.upsampled.data(), state.upsampled.data(), count);
        else
            RunPaired(bank, state.upBank, state.upsampled.data(), count);
    }
    std::fill(state.processing.begin(), state.processing.end(), 0.0f);
}

void ZeOversampler::PrepareBuffer(ZeOversamplerState& state, int32_t n)
{
    state.processing.assign(static_cast<size_t>(std::max(n, 0)) * static_cast<size_t>(std::max(factor, 1)), 0.0f);
}

void ZeOversampler::Downsample(ZeOversamplerState& state, float* destination, int32_t n, bool add)
{
    const int32_t k = std::max(factor, 1);
    const int32_t total = std::min(static_cast<int32_t>(state.processing.size()), std::max(n, 0) * k);
    float* block = state.processing.data();
    if (IsLinearPhase())
        fir.Process(state.downFilter, block, block, total);
    else if ((flags & kLowPassBeforeDecimating) != 0)
        RunPaired(bank, state.downBank, block, total);
    const int32_t kept = total / k;
    if (add)
        for (int32_t i = 0; i < kept; ++i)
            destination[i] += block[i * k];
    else
        for (int32_t i = 0; i < kept; ++i)
            destination[i] = block[i * k];
}

void UpsampleZeroStuff(const float* source, int32_t n, float* destination, int32_t k) noexcept
{
    if (n <= 0 || k <= 0)
        return;
    std::memset(destination, 0, sizeof(float) * static_cast<size_t>(n) * static_cast<size_t>(k));
    if (source == nullptr)
        return;
    const float gain = static_cast<float>(k);
    for (int32_t i = 0; i < n; ++i)
        destination[static_cast<size_t>(i) * k] = gain * source[i];
}

void ZeLinearUpsampler::Process(const float* source, float* destination, int32_t n) noexcept
{
    if (n <= 0)
        return;
    if (factor <= 1)
    {
        std::memmove(destination, source, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    const float first = source[0];
    for (int32_t k = 0; k < factor - 1; ++k)
        destination[k] = last + static_cast<float>(k + 1) / static_cast<float>(factor) * (first - last);
    last = source[n - 1];
    ResampleLinear(destination + factor - 1, factor * (n - 1) + 1, source, n);
}

bool ZeIIRDecimator::Setup(double newRate, int32_t newFactor, int32_t order)
{
    rate = newRate;
    factor = newFactor;
    if (factor <= 1)
        return false;
    bank.SetupLowpass(20000.0, factor * rate, order);
    return true;
}

void ZeIIRDecimator::Process(ZeBiquadState& state, float* oversampled, float* destination, int32_t n) noexcept
{
    if (n <= 0)
        return;
    if (factor <= 1)
    {
        std::memmove(destination, oversampled, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    bank.Process(state, oversampled, oversampled, n * factor);
    for (int32_t i = 0; i < n; ++i)
        destination[i] = oversampled[factor - 1 + i * factor];
}

bool ZeIIRRateConverter::SetRate(double newRate, int32_t newFactor)
{
    if (std::abs(newRate - rate) < 1e-10 && newFactor == factor)
        return false;
    rate = newRate;
    factor = newFactor;
    if (factor <= 1)
        return false;
    downBank.SetupButterworth(ZeBiquad::LowPass, 20000.0, factor * rate, ZeBiquadCascade::kMaxSections);
    upBank.SetupButterworth(ZeBiquad::LowPass, 20000.0, factor * rate, ZeBiquadCascade::kMaxSections);
    // The up direction makes up for the energy the inserted zeros take away.
    ZeBiquad& s = upBank.sections[0];
    s.SetCoefficients(s.b0 * factor, s.c1, s.b1 * factor, s.c2, s.b2 * factor);
    return true;
}

int32_t ZeIIRRateConverter::Decimate(ZeIIRRateConverterState& state, const float* source, float* destination,
                                     int32_t n) noexcept
{
    if (factor <= 1)
    {
        if (n > 0 && source != destination)
            std::memmove(destination, source, sizeof(float) * static_cast<size_t>(n));
        return n;
    }
    if (n <= 0)
        return 0;
    downBank.Process(state.downBank, source, destination, n);
    const int32_t p = state.downPhase;
    const int32_t kept = std::max(0, (factor + n - p - 1) / factor);
    for (int32_t i = 0; i < kept; ++i)
        destination[i] = destination[p + i * factor];
    // The next block starts where this one's next kept sample would have been.
    state.downPhase = p + kept * factor - n;
    return kept;
}

void ZeIIRRateConverter::Upsample(ZeIIRRateConverterState& state, float* buffer, int32_t length, int32_t m) noexcept
{
    if (factor < 2 || length <= 0)
        return;
    const int32_t p = state.upPhase;
    for (int32_t i = m - 1; i >= 0; --i)
    {
        const float v = buffer[i];
        buffer[i] = 0.0f;
        buffer[p + i * factor] = v;
    }
    // Only the input positions may hold values: everything between and after them is zero.
    for (int32_t j = 0; j < length; ++j)
    {
        const int32_t offset = j - p;
        if (offset < 0 || offset % factor != 0 || offset / factor >= m)
            buffer[j] = 0.0f;
    }
    upBank.Process(state.upBank, buffer, buffer, length);
    state.upPhase = factor * m - length + p;
}
