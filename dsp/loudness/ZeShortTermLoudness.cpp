// ZeShortTermLoudness: weighting, the moving power sum and the loudness reading.
#include "dsp/loudness/ZeShortTermLoudness.h"

#include "dsp/dynamics/ZeScratchBlock.h"
#include "kernels/ZePowerKernels.h"

#include <algorithm>
#include <cmath>

ZeShortTermLoudness::ZeShortTermLoudness()
{
    window.SetLength(1);
}

void ZeShortTermLoudness::Setup(int32_t channels, double rate, float initialWindowValue)
{
    const double d = rate * windowLength;
    samplesUntilFull = static_cast<int32_t>(d);
    sampleRate = rate;
    channelCount = channels;
    window.SetLength(d);
    window.Fill(initialWindowValue);
    window.Clear();
    if (kWeighting)
    {
        weighting.Setup(rate);
        filterStates.assign(static_cast<size_t>(std::max(0, channels)), ZeKWeightingState{});
    }
}

void ZeShortTermLoudness::Process(float* const* inputs, int32_t channels, int32_t n)
{
    if (n < 1 || channels < 1)
        return;
    ZeScratchBlock power(n);
    float* P = power.Data();
    if (kWeighting)
    {
        ZeScratchBlock filtered(n);
        float* y = filtered.Data();
        for (int32_t c = 0; c < channels; ++c)
        {
            if (c < static_cast<int32_t>(filterStates.size()))
                weighting.Process(filterStates[c], inputs[c], y, n);
            else
                std::copy(inputs[c], inputs[c] + n, y);
            if (c == 0)
                for (int32_t i = 0; i < n; ++i)
                    P[i] = y[i] * y[i];
            else if (c < 3)
                for (int32_t i = 0; i < n; ++i)
                    P[i] += y[i] * y[i];
            else
                for (int32_t i = 0; i < n; ++i)
                    P[i] += 1.41f * (y[i] * y[i]);
        }
    }
    else
    {
        sumSquaresFloat(P, inputs, channels, n);
        const float mean = 1.0f / static_cast<float>(channels);
        for (int32_t i = 0; i < n; ++i)
            P[i] *= mean;
    }
    window.Push(P, n);
    samplesUntilFull -= n;
}

void ZeShortTermLoudness::ProcessSilence(int32_t n, float)
{
    if (n < 1)
        return;
    window.PushZeros(n);
    samplesUntilFull -= n;
}

double ZeShortTermLoudness::GetLoudness() const noexcept
{
    const double m = window.sum * window.reciprocal;
    if (kWeighting)
        return 10.0 * std::log10(std::max(1e-20, std::max(0.0, m))) + 22.309;
    return std::log(std::max(0.0, m)) * 4.342944819032518;
}
