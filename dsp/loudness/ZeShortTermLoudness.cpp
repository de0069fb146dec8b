// ZeShortTermLoudness: weighting, the moving power sum and the loudness reading.
#include "dsp/loudness/ZeShortTermLoudness.h"

#include "dsp/dynamics/ZeScratchBlock.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZePowerKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>

// Turns blocks of channel samples into one power value per sample, pushes those into a moving
// window and reads the window's mean as a level in decibels. Setup comes first, since it sizes the
// window and, with K-weighting on, the filter states that Process carries from call to call.
// Process and ProcessSilence both feed the window and count down samplesUntilFull, while
// GetLoudness only reads.
ZeShortTermLoudness::ZeShortTermLoudness()
{
    window.SetLength(1);
}

void ZeShortTermLoudness::Setup(int32_t channels, double rate, float initialWindowValue)
{
    const double d = rate * windowLength;
    // The fraction is dropped here, though the window receives the unrounded length: 44100 Hz
    // times 3 s gives 132300. The count runs on below zero once that many samples have passed.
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
    // The power goes through stack scratch a piece at a time: the filter states run on across the
    // pieces, and the window takes them as it takes the whole block.
    constexpr int32_t kPiece = ZeScratchBlock::kStackFloats;
    alignas(32) float P[kPiece];
    alignas(32) float y[kPiece];
    constexpr int32_t kMaxPieceChannels = 64;
    const float* shifted[kMaxPieceChannels];
    for (int32_t offset = 0; offset < n; offset += kPiece)
    {
        const int32_t m = std::min(kPiece, n - offset);
        if (kWeighting)
        {
            for (int32_t c = 0; c < channels; ++c)
            {
                // A channel beyond the states made by Setup is still measured, but without the
                // filter.
                if (c < static_cast<int32_t>(filterStates.size()))
                    weighting.Process(filterStates[c], inputs[c] + offset, y, m);
                else
                    std::copy(inputs[c] + offset, inputs[c] + offset + m, y);
                // Channel 0 assigns rather than adds, which is what initialises P for each piece;
                // the early return guarantees that this channel exists.
                if (c == 0)
                    for (int32_t i = 0; i < m; ++i)
                        P[i] = y[i] * y[i];
                else if (c < 3)
                    for (int32_t i = 0; i < m; ++i)
                        P[i] += y[i] * y[i];
                else
                {
                    // The surround channels weigh 1.41: squared in place, then added through the
                    // multiply-add kernel.
                    for (int32_t i = 0; i < m; ++i)
                        y[i] *= y[i];
                    addScaledFloat(P, y, m, 1.41f);
                }
            }
        }
        else
        {
            // A block this short is a single piece at offset 0, so the caller's pointers serve
            // unshifted.
            if (n <= kPiece)
            {
                sumSquaresFloat(P, inputs, channels, m);
            }
            else if (channels <= kMaxPieceChannels)
            {
                for (int32_t c = 0; c < channels; ++c)
                    shifted[c] = inputs[c] + offset;
                sumSquaresFloat(P, shifted, channels, m);
            }
            else
            {
                // More channels than the stack's pointers: the sum one channel after another.
                std::fill(P, P + m, 0.0f);
                for (int32_t c = 0; c < channels; ++c)
                    for (int32_t i = 0; i < m; ++i)
                        P[i] += inputs[c][offset + i] * inputs[c][offset + i];
            }
            // Unlike the K-weighted sum, this is an average over channels: powers 0.2 and 0.4 give
            // 0.3.
            scaleConvertFloatToFloat(P, P, m, 1.0f / static_cast<float>(channels));
        }
        window.PushPiece(P, m, offset, n);
    }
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
    // The offset is -0.691 + 23, making -23 LUFS read as 0. The floor of 1e-20 keeps silence
    // finite, at -200 + 22.309 = -177.691.
    if (kWeighting)
        return 10.0 * std::log10(std::max(1e-20, std::max(0.0, m))) + 22.309;
    // The factor is 10 / ln 10, so this is 10 log10 of the mean; a zero mean gives minus infinity
    // here.
    return std::log(std::max(0.0, m)) * 4.342944819032518;
}
