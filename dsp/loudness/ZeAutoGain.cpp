// ZeAutoGain: power measurement of input and output and the ramped compensation gain.
#include "dsp/loudness/ZeAutoGain.h"

#include "dsp/dynamics/ZeScratchBlock.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZePowerKernels.h"

#include <algorithm>
#include <cmath>

ZeAutoGain::ZeAutoGain()
{
    inputWindow.Free();
    inputWindow.SetLength(1);
    outputWindow.Free();
    outputWindow.SetLength(1);
}

void ZeAutoGain::Setup(int32_t channels, double rate, float initialInputValue)
{
    channelCount = channels;
    sampleRate = rate;
    inputWindow.SetLength(rate * windowLength);
    inputWindow.Fill(initialInputValue);
    inputWindow.Clear();
    outputWindow.SetLength(rate * windowLength);
    outputWindow.Clear();
    if (kWeighting)
    {
        weighting.Setup(rate);
        inputStates.assign(static_cast<size_t>(std::max(0, channels)), ZeKWeightingState{});
        outputStates.assign(static_cast<size_t>(std::max(0, channels)), ZeKWeightingState{});
    }
    if (inputDelay > 0)
    {
        inputDelays.resize(static_cast<size_t>(std::max(0, channels)));
        for (ZeBlockDelay& d : inputDelays)
        {
            d.SetLength(inputDelay);
            d.Clear();
        }
    }
    warmUp = static_cast<int32_t>(2.0 * rate);
    previousGain = 0;
}

namespace
{
constexpr int32_t kPiece = ZeScratchBlock::kStackFloats;
constexpr int32_t kMaxPieceChannels = 64;
} // namespace

void ZeAutoGain::BlockPower(float* power, float* const* blocks, int32_t offset, int32_t n, int32_t channels,
                            std::vector<ZeKWeightingState>& states, bool delayed)
{
    if (!kWeighting && !delayed)
    {
        const float scale = 1.0f / static_cast<float>(channels);
        const bool every = std::find(blocks, blocks + channels, nullptr) == blocks + channels;
        if (every && offset == 0)
        {
            sumSquaresScaledFloat(power, blocks, channels, n, scale);
        }
        else if (every && channels <= kMaxPieceChannels)
        {
            const float* shifted[kMaxPieceChannels];
            for (int32_t c = 0; c < channels; ++c)
                shifted[c] = blocks[c] + offset;
            sumSquaresScaledFloat(power, shifted, channels, n, scale);
        }
        else
        {
            // More channels than the stack's pointers, or a missing one (silent): the sum one
            // channel after another.
            std::fill(power, power + n, 0.0f);
            for (int32_t c = 0; c < channels; ++c)
                for (int32_t i = 0; i < n && blocks[c] != nullptr; ++i)
                    power[i] += blocks[c][offset + i] * blocks[c][offset + i];
            for (int32_t i = 0; i < n; ++i)
                power[i] *= scale;
        }
        return;
    }
    alignas(32) float scratch[kPiece];
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* x = blocks[c] != nullptr ? blocks[c] + offset : nullptr;
        if (x == nullptr)
        {
            // A missing channel is silent; its delay and filter run on through the silence.
            std::fill(scratch, scratch + n, 0.0f);
            x = scratch;
        }
        if (delayed && c < static_cast<int32_t>(inputDelays.size()))
        {
            inputDelays[c].Process(x, scratch, n);
            x = scratch;
        }
        if (kWeighting && c < static_cast<int32_t>(states.size()))
        {
            weighting.Process(states[c], x, scratch, n);
            x = scratch;
        }
        if (c == 0)
            for (int32_t i = 0; i < n; ++i)
                power[i] = x[i] * x[i];
        else
            for (int32_t i = 0; i < n; ++i)
                power[i] += x[i] * x[i];
    }
    const float mean = 1.0f / static_cast<float>(channels);
    for (int32_t i = 0; i < n; ++i)
        power[i] *= mean;
}

void ZeAutoGain::PushPower(ZeDelayLine& window, float* const* blocks, int32_t n, int32_t channels,
                           std::vector<ZeKWeightingState>& states, bool delayed)
{
    // The power goes through stack scratch a piece at a time; the delays and filters run on across
    // the pieces, and the window takes them as it takes the whole block.
    alignas(32) float power[kPiece];
    for (int32_t offset = 0; offset < n; offset += kPiece)
    {
        const int32_t m = std::min(kPiece, n - offset);
        BlockPower(power, blocks, offset, m, channels, states, delayed);
        window.PushPiece(power, m, offset, n);
    }
}

void ZeAutoGain::MeasureInput(float* const* inputs, int32_t n, int32_t channels)
{
    if (n < 1 || channels < 1)
        return;
    PushPower(inputWindow, inputs, n, channels, inputStates, inputDelay > 0);
}

void ZeAutoGain::RestartMeasurement() noexcept
{
    // A sample that is not a number (or a power beyond float) would stay in a running sum and in
    // the filters for good. Both sides measure again from silence, as after a set-up, so their
    // ratio stays honest while the windows fill; the gain goes on from where it was, and for the
    // warm-up only attenuates, as the windows' first samples are not yet a whole window's mean.
    inputWindow.Clear();
    outputWindow.Clear();
    std::fill(inputStates.begin(), inputStates.end(), ZeKWeightingState{});
    std::fill(outputStates.begin(), outputStates.end(), ZeKWeightingState{});
    for (ZeBlockDelay& d : inputDelays)
        d.Clear();
    warmUp = static_cast<int32_t>(2.0 * sampleRate);
}

void ZeAutoGain::ApplyToOutput(float* const* outputs, int32_t n, int32_t channels)
{
    if (n < 1 || channels < 1)
        return;
    PushPower(outputWindow, outputs, n, channels, outputStates, false);
    if (!std::isfinite(inputWindow.sum) || !std::isfinite(outputWindow.sum))
        RestartMeasurement();
    const double in = std::max(0.0, inputWindow.sum * inputWindow.reciprocal);
    const double out = std::max(0.0, outputWindow.sum * outputWindow.reciprocal);
    double g = out >= 1e-10 ? std::sqrt(in / out) : 1.0;
    g = std::clamp(g, 0.01, 100.0);
    if (warmUp > 0)
    {
        warmUp -= n;
        g = std::min(g, 1.0);
    }
    const float step = static_cast<float>((g - previousGain) / n);
    const float start = static_cast<float>(previousGain);
    for (int32_t c = 0; c < channels; ++c)
    {
        float* x = outputs[c];
        if (x == nullptr)
            continue;
        if (std::abs(step) >= 1e-10f)
            applyGainRampFloat(x, x, n, start, step);
        else if (std::abs(previousGain - 1.0) >= 1e-10)
            for (int32_t i = 0; i < n; ++i)
                x[i] *= start;
    }
    previousGain = g;
}
